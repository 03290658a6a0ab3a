// The tentacles' segments: outward faces, the size their spec gives, suckers on the inner
// side only.

#include "MeshChecks.h"

#include "content/Tentacles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sm::test {
namespace {

// Segments are built one by one, so each is measured against the taper at its own place: with the
// origin at its upper joint it hangs down along -y.
TEST(TentacleModel, EverySegmentIsAnOutwardRoundEndedTubeOfItsTaperedSize) {
    const TentacleSpec spec;
    const float pi = 3.14159265f;
    for (int k = 0; k < spec.segments; ++k) {
        SCOPED_TRACE(k);
        auto mesh = MakeTentacleSegment(spec, k);
        EXPECT_EQ(mesh->Validate(), "");
        ExpectWindingMatchesNormals(*mesh);
        const float l = spec.SegmentLength();
        // The radius is asked for by the fraction of the whole length, so segment k ends with the
        // radius that segment k + 1 starts with and the joints meet without a step.
        const float r0 = spec.RadiusAt(float(k) / float(spec.segments));
        const float r1 = spec.RadiusAt(float(k + 1) / float(spec.segments));
        // A frustum with a half ball at either end, on a 14-sided section.
        const float round =
            pi * l * (r0 * r0 + r0 * r1 + r1 * r1) / 3 + 2 * pi * (r0 * r0 * r0 + r1 * r1 * r1) / 3;
        // A 14-sided polygon inscribed in a circle covers about 0.967 of it, so the volume falls a
        // little short of the round one. A mesh wound inwards would give a negative ratio.
        EXPECT_NEAR(SignedVolume(*mesh) / round, 0.96, 0.05) << "closed and facing outwards";
        float top = -1e9f, bottom = 1e9f;
        for (const Vec3& p : mesh->Positions()) {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
        EXPECT_NEAR(top, r0, 1e-4f) << "round over the joint it hangs from";
        // With a length of 2 and radii 0.5 and 0.4, the segment spans y from 0.5 down to -2.4.
        EXPECT_NEAR(bottom, -l - r1, 1e-4f) << "round under the joint of the next";
    }
}

TEST(TentacleModel, SuckersStandOnTheInnerSideInTheUndersideColour) {
    const TentacleSpec spec;
    auto mesh = MakeTentacleSegment(spec, 2);
    const float r = spec.RadiusAt(0.3f);
    int out = 0, in = 0;
    for (size_t i = 0; i < mesh->VertexCount(); ++i) {
        const Vec3& p = mesh->Positions()[i];
        // Only the stretch between the joints counts, and the 2% margin keeps the tube's own
        // surface from being taken for a sucker.
        if (std::hypot(p.x, p.z) > r * 1.02f && p.y < 0 && p.y > -spec.SegmentLength()) {
            ++out;
            in += p.x < 0;
            const Color& c = mesh->Colors()[i];
            EXPECT_GT(c.r, c.g) << "pale, not the green skin";
        }
    }
    // Without this the next check would pass on a bare tube, as 0 equals 0.
    EXPECT_GT(out, 0) << "something stands out of the tube";
    EXPECT_EQ(in, out) << "only on the side facing the bundle";
}

TEST(TentacleModel, ASpecWithAFaultMakesNoSegment) {
    TentacleSpec fat;
    // A radius as large as the segment is long is already refused.
    fat.radius = fat.SegmentLength();
    EXPECT_THROW(MakeTentacleSegment(fat, 0), std::invalid_argument);
    EXPECT_THROW(MakeTentacleSegment(TentacleSpec{}, 8), std::invalid_argument) << "no ninth";
}

} // namespace
} // namespace sm::test
