// The held beams in the game's own cities, chosen by their buttons and held the way a player
// holds them: a press, the pointer swept across the street, a release.

#include "app/Run.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSystem.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/Layers.h"
#include "game/weapons/GravityBeam.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <fstream>

namespace sm::test {
namespace {

app::Options CityRun(int city, int64_t frames) {
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.frames = frames;
    o.city = city;
    return o;
}

/// Script events holding `weapon` from `from` to `to` (world points) between `t0` and `t1`,
/// a move every tenth of a second, after pressing its button at `t0` - 0.4.
Json Sweep(const std::string& weapon, Vec3 from, Vec3 to, double t0, double t1, bool release) {
    auto world = [](Vec3 p) { return Json::array({p.x, p.y, p.z}); };
    Json events = Json::array();
    events.push_back({{"t", t0 - 0.4}, {"do", "press"}, {"name", weapon}});
    events.push_back({{"t", t0}, {"do", "down"}, {"world", world(from)}});
    const int moves = int((t1 - t0) * 10);
    for (int i = 1; i < moves; ++i)
        events.push_back({{"t", t0 + i * 0.1},
                          {"do", "move"},
                          {"world", world(from + (to - from) * (float(i) / float(moves)))}});
    if (release)
        events.push_back({{"t", t1}, {"do", "up"}, {"world", world(to)}});
    return events;
}

/// A storey in the middle of `city` as the run's seed builds it.
Vec3 MiddleStorey(int city) {
    app::HeadlessRun look(CityRun(city, 2));
    look.Run();
    auto blocks = look.GetEngine().CurrentScene()->FindObjectsOfType<BuildingBlock>();
    return blocks.empty() ? Vec3(0) : blocks[blocks.size() / 2]->GetTransform().Position();
}

struct Scripted {
    TempDir dir;
    app::Options options;
    Scripted(int city, int64_t frames, const Json& events) : options(CityRun(city, frames)) {
        std::ofstream(dir / "script.json") << events.dump();
        options.scriptFile = dir / "script.json";
    }
};

TEST(HeldBeamRuns, TheParticleBeamIsOfferedEverywhereTheGravityBeamSideOnOnly) {
    for (int city : {0, 3, 6, 9}) {
        SCOPED_TRACE(city);
        app::HeadlessRun run(CityRun(city, 2));
        run.Run();
        UiSystem& ui = *run.GetEngine().CurrentScene()->System<UiSystem>();
        EXPECT_TRUE(ui.Locate("ParticleBeam"));
        EXPECT_EQ(ui.Locate("GravityBeam").has_value(), city < 9) << "the grid city is 3D";
    }
}

TEST(HeldBeamRuns, ASweepOfTheParticleBeamBreaksStoreysSideOnAndInTheGrid) {
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        const Vec3 storey = MiddleStorey(city);
        Scripted s(
            city, 240,
            Sweep("ParticleBeam", storey - Vec3(5, 0, 0), storey + Vec3(5, 0, 0), 0.8, 3.2, true));
        Json r = app::HeadlessRun(s.options).Run();
        EXPECT_EQ(r["weaponsFired"]["ParticleBeam"], 1) << r.dump(2);
        EXPECT_GE(r["blocksShattered"].get<int>(), 2);
        // Held for 2.4 s at 60 frames a second: a hit every frame after the first 0.2 s.
        EXPECT_GE(r["particleBeamHits"].get<int>(), 120);
        EXPECT_EQ(r["audio"]["byClip"]["particle_beam"], 1) << "its hum looped once";
    }
}

TEST(HeldBeamRuns, TheGravityBeamGathersTheRubbleWhereItIsHeld) {
    const Vec3 storey = MiddleStorey(0);
    Json events =
        Sweep("ParticleBeam", storey - Vec3(4, 0, 0), storey + Vec3(4, 0, 0), 0.8, 2.4, true);
    // Held still just above the rubble, without a release.
    const Vec3 hold = storey + Vec3(0, 2.5f, 0);
    for (const Json& e : Sweep("GravityBeam", hold, hold, 3.4, 5.4, false))
        events.push_back(e);
    Scripted s(0, 330, events);
    app::HeadlessRun run(s.options);
    Json r = run.Run();
    EXPECT_EQ(r["weaponsFired"]["GravityBeam"], 1) << r.dump(2);
    EXPECT_GE(r["gravityBeamPulls"].get<int>(), 60);

    const GravityBeam& beam = *GravityBeam::Instance;
    ASSERT_TRUE(beam.IsActive());
    const Vec3 p = beam.GetTransform().Position();
    int gathered = 0;
    for (Rigidbody* body : run.GetEngine().CurrentScene()->FindObjectsOfType<Rigidbody>()) {
        const Vec3 at = body->GetTransform().Position();
        if (body->GetGameObject().Layer() == layers::kPieces && glm::distance(at, p) < 2.5f &&
            glm::length(body->Velocity()) > 1)
            ++gathered;
    }
    EXPECT_GE(gathered, 5) << "pieces drawn in round the beam";
}

} // namespace
} // namespace sm::test
