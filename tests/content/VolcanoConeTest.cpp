// The volcano's cone: its faces look out of the surface, its texture coordinates carry the
// lava's way from the crater to the foot, and drawn with the lava shader its streams glow as
// far down as "_FlowPos" says.

#include "LookScenes.h"
#include "content/Volcano.h"

#include "tests/render/Headless.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace sm::test {
namespace {

// The cone is checked triangle by triangle: the winding gives the direction a face looks, and the
// stored normals must then lie on the same side of it.
TEST(VolcanoCone, FacesLookOutOfTheSurfaceAndItsNormalsAgree) {
    VolcanoConeSpec spec;
    auto mesh = MakeVolcanoCone(spec);
    const auto& p = mesh->Positions();
    const auto& n = mesh->Normals();
    const auto& idx = mesh->Indices();
    ASSERT_FALSE(idx.empty());
    int flank = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
        const Vec3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
        const Vec3 facing = glm::cross(b - a, c - a);
        // A triangle without area has no direction to test.
        if (glm::length(facing) < 1e-6f)
            continue;
        // Flanks, lip and crater all look at the sky; the flanks also away from the axis.
        EXPECT_GT(facing.y, 0) << "triangle " << i / 3;
        const Vec3 mid = (a + b + c) / 3.0f;
        // Inside the crater the surface slopes towards the axis, so the outward test would fail
        // there. The extra tenth keeps triangles around the lip out of it as well.
        if (std::hypot(mid.x, mid.z) > spec.crater * 1.1f) {
            ++flank;
            EXPECT_GT(glm::dot(facing, Vec3(mid.x, 0, mid.z)), 0) << "triangle " << i / 3;
        }
        for (uint32_t v : {idx[i], idx[i + 1], idx[i + 2]})
            EXPECT_GT(glm::dot(n[v], facing), 0) << "vertex " << v;
    }
    // Guards against a test that skipped the flanks: with 10 segments and 5 rings, more than 40
    // triangles must have been checked as flank.
    EXPECT_GT(flank, spec.segments * (spec.rings - 1));
}

TEST(VolcanoCone, ItsVRunsFromTheFootThroughTheRimIntoTheCrater) {
    struct Case {
        float flowLength, radius, height;
    };
    // The first flow length is greater than the straight slope from axis to foot, about 10.8 for
    // radius 9 and height 6; the second is less than its cone's height. V must therefore be scaled
    // to the flow length and not simply measured on the mesh.
    for (Case c : {Case{14, 9, 6}, Case{3, 4, 5}}) {
        SCOPED_TRACE(c.flowLength);
        VolcanoConeSpec spec;
        spec.flowLength = c.flowLength;
        spec.radius = c.radius;
        spec.height = c.height;
        auto mesh = MakeVolcanoCone(spec);
        const auto& p = mesh->Positions();
        const auto& uv = mesh->Uvs();
        for (size_t i = 0; i < p.size(); ++i) {
            // Compared exactly, so the foot's vertices are expected at precisely zero height.
            if (p[i].y == 0) {
                EXPECT_NEAR(uv[i].y, -c.flowLength, 1e-3f) << "the foot";
            } else if (std::abs(p[i].y - spec.height) < 1e-5f) {
                EXPECT_NEAR(uv[i].y, 0, 1e-5f) << "the rim";
            } else if (p[i].y < spec.height && std::hypot(p[i].x, p[i].z) < spec.crater * 0.9f) {
                // V keeps rising past the rim, so it is negative on the flanks, zero at the rim
                // and positive inside.
                EXPECT_GT(uv[i].y, 0) << "in the crater";
            }
            EXPECT_GE(uv[i].x, 0);
            EXPECT_LE(uv[i].x, 1);
        }
    }
}

// Counts the pixels of a hot orange: (1, 0.5, 0.1) counts, white fails on its blue and pure red on
// its green.
int Glowing(const Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Color c = image.At(x, y);
            n += c.r > 0.85f && c.g > 0.25f && c.b < 0.45f && c.r > c.b + 0.4f;
        }
    return n;
}

TEST(VolcanoCone, TheLavaGlowsFromTheCraterAsFarDownAsTheFlowHasRun) {
    Headless h({320, 180});
    h.renderer->RegisterShader("Lava", LavaShader());
    auto cone = MakeVolcanoCone({});
    auto lava = std::make_shared<Material>("Lava");
    CameraView camera = PerspectiveCamera(h.Size(), 50);
    // Pitched 30 degrees down from 14 up and 18 back, the view's centre line crosses the axis at a
    // height of about 3.6, which brings crater and near flank into the picture.
    camera.position = {0, 14, -18};
    camera.rotation = math::Euler(30, 0, 0);
    std::vector<DrawItem> items;
    Place(items, cone, lava, At({0, 0, 0}));
    int glowing[3];
    // Given in the units of V: at 0 the flow stops at the rim, and lower values let it run further
    // down the flank.
    const float flows[] = {0, -6, -13};
    for (int i = 0; i < 3; ++i) {
        // The items are placed once and share this material, so only the flow differs between the
        // three frames.
        lava->SetVector("_FlowPos", Vec4(0, flows[i], 0, 0));
        glowing[i] = Glowing(h.Draw(camera, items, CityDay(), "volcano_flow_" + std::to_string(i)));
    }
    EXPECT_GT(glowing[0], 300) << "the crater";
    // Measured against the frame before, because the pixel counts depend on the view: 400 glowing
    // pixels in the crater ask for more than 480 here.
    EXPECT_GT(glowing[1], glowing[0] * 1.2f) << "streams below it";
    EXPECT_GT(glowing[2], glowing[1] * 1.5f) << "further down";
}

} // namespace
} // namespace sm::test
