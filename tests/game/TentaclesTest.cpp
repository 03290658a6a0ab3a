// The tentacles in a small scene: the input on an orthographic camera, the pool, the piece
// registry, and tentacles with a small bundle of two arms of three segments each; storeys
// are placed by each test. Then the tentacles pressed by name in the main scene.

#include "GameFixture.h"

#include "content/Tentacles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/Animator.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"
#include "game/weapons/Tentacles.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace sm::test {
namespace {

constexpr float kDt = 1.0f / 60;

/// A small bundle: two arms of three segments; `changes` replace or add arguments.
std::string Bundle(const std::string& changes = "{}") {
    Json bundle = Json::parse(R"({"generator": "tentacles", "material": "Skin", "arms": 2,
        "segments": 3, "length": 9, "radius": 0.6, "spread": 1, "splay": 0, "curl": 0,
        "sway": 10, "period": 2})");
    bundle.update(Json::parse(changes));
    return bundle.dump();
}

constexpr const char* kSideOn =
    R"({"name": "Main Camera", "position": [0, 30, -40], "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 25},
        {"type": "InputProcess"}]})";
/// Looking 20 degrees down at a ground of 200 by 200: the middle of the screen sees it, the top
/// edge sees only sky.
constexpr const char* kPerspective =
    R"({"name": "Main Camera", "position": [0, 30, -40], "rotation": [20, 0, 0], "components": [
        {"type": "Camera"}, {"type": "InputProcess"}]},
       {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [200, 1, 200]}]})";

std::string TentacleScene(const std::string& bundle = Bundle(),
                          const std::string& camera = kSideOn) {
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks", "12": "Ground"}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}},
        "Skin": {"kind": "material", "generator": "material", "shader": "Lit"}},
      "templates": {
        "Fx": {"name": "Fx", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [4, 1.5, 4], "center": [0, 0.75, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered", "_collapse": false,
             "_damagedPSPrefab": "@Fx"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           FourPieces("0.5") + R"(]}]},
        "Bundle": )" +
           bundle + R"(,
        "Tentacles": {"name": "Tentacles",
          "components": [{"type": "Tentacles", "_sound": "Boom"}],
          "children": [{"name": "Bundle", "instance": "@Bundle"}]}},
      "objects": [)" +
           camera + R"(,
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 1}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

struct TentacleFixture : GameFixture {
    TentacleFixture() {
        ResetShared();
        Load(TentacleScene());
        Frames(1, kDt);
    }
    ~TentacleFixture() override { ResetShared(); }
    static void ResetShared() {
        ShakeManager::_shakeIntensity = 0;
        CombineShatterMesh::_pieceRigidbodies.clear();
    }

    /// Taken from the pool and fired side-on at world x `x` (the camera shows 50 units over
    /// 720 pixels, x = 0 in the middle).
    Tentacles& Fire(float x) { return FireAt({640 + 14.4f * x, 360}); }
    /// Taken from the pool, which puts it at `at`, and fired with the pointer at `pointer`.
    Tentacles& FireAt(Vec2 pointer, Vec3 at = Vec3(0)) {
        engine.GetPointer().Move(pointer);
        Frames(1, kDt);
        auto* prototype = S().Template("Tentacles")->GetComponent<Tentacles>();
        Tentacles* made = PoolManager::Instance->NewObject(prototype, at, math::Identity());
        if (!made)
            throw std::runtime_error("the pool gave no tentacles");
        made->FireWeapon(*Get("Main Camera").GetComponent<InputProcess>());
        return *made;
    }
    int InUse() {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find("Tentacles");
        return it == stats.end() ? 0 : it->second.inUse;
    }
    static Vec3 At(const Tentacles& t) { return t.GetTransform().Position(); }
    /// Frames until the tentacles hang (or `limit` frames); how many it took.
    static int UntilHanging(GameFixture& f, const Tentacles& t, int limit = 2000) {
        int n = 0;
        while (n < limit && glm::distance(At(t), t.targetPos) > Tentacles::kArrived) {
            f.Frames(1, kDt);
            ++n;
        }
        return n;
    }
};

TEST_F(TentacleFixture, TheyComeDownOverTheTappedPointSlowingAsTheyNearTheLowPoint) {
    Tentacles& t = Fire(6);
    EXPECT_NEAR(At(t).x, 6, 0.05f);
    EXPECT_EQ(At(t).y, Tentacles::kTopHeight);
    EXPECT_EQ(At(t).z, 0) << "side-on they always come down at depth 0";
    EXPECT_EQ(t.startPos, At(t));
    EXPECT_EQ(t.targetPos, Vec3(At(t).x, Tentacles::kLowHeight, 0));
    // Each frame closes half a frame's time of what is left: 16 units fall as 16 q^n.
    const double q = 1 - kDt * 0.5;
    const int samples[] = {1, 60, 180, 300, 400}; // frames since firing
    int done = 0;
    for (int frames : samples) {
        SCOPED_TRACE(frames);
        Frames(frames - done, kDt);
        done = frames;
        EXPECT_NEAR(At(t).y, 31 + 16 * std::pow(q, frames), 1e-3);
        EXPECT_EQ(t.wait, Tentacles::kHangTime) << "the hang has not begun";
        EXPECT_NEAR(ShakeManager::_shakeIntensity, frames * kDt / 1.95f, 1e-4f);
    }
    // Within half a unit after ln(1/32) / ln(q) frames: about seven seconds.
    const int arrival = int(std::ceil(std::log(0.5 / 16) / std::log(q)));
    EXPECT_EQ(done + UntilHanging(*this, t), arrival);
    EXPECT_NEAR(arrival * kDt, 6.9f, 0.1f);
}

TEST_F(TentacleFixture, In3DTheyComeDownOverTheGroundTappedOrWhereThePoolPutThem) {
    Load(TentacleScene(Bundle(), kPerspective));
    Frames(1, kDt);
    const Vec3 pooled(5, 2, 7);
    Tentacles& hit = FireAt({640, 360}, pooled);
    EXPECT_EQ(At(hit).y, Tentacles::kTopHeight);
    EXPECT_NEAR(At(hit).x, 0, 0.01f);
    EXPECT_NEAR(At(hit).z, -40 + 30 / std::tan(glm::radians(20.0f)), 0.05f)
        << "over the point the ray met, at its depth";
    // A ray into the sky leaves them where the pool put them: they rise from there to the
    // low point's height and come back to it.
    Tentacles& missed = FireAt({640, 715}, pooled);
    ASSERT_NE(&missed, &hit);
    EXPECT_EQ(missed.startPos, pooled);
    EXPECT_EQ(missed.targetPos, Vec3(5, Tentacles::kLowHeight, 7));
    float highest = 0;
    int frames = 0;
    while (!missed.InPool() && frames++ < 2400) {
        Frames(1, kDt);
        highest = std::max(highest, At(missed).y);
    }
    EXPECT_GT(highest, Tentacles::kLowHeight - Tentacles::kArrived);
    EXPECT_TRUE(missed.InPool());
    EXPECT_LT(glm::distance(At(missed), pooled), Tentacles::kArrived);
}

TEST_F(TentacleFixture, TheyTurnHalfADegreeEveryFrameWhateverItsLength) {
    Tentacles& t = Fire(0);
    const Quat start = t.GetTransform().Rotation();
    Frames(30, kDt);
    Frames(30, kDt / 4);
    EXPECT_NEAR(math::Angle(start, t.GetTransform().Rotation()), 30, 0.01f);
}

TEST_F(TentacleFixture, TheHangCountsOnlyNearTheLowPoint) {
    Tentacles& t = Fire(-4);
    UntilHanging(*this, t);
    const Vec3 low = At(t);
    Frames(60, kDt);
    EXPECT_NEAR(t.wait, Tentacles::kHangTime - 1, 1e-3f) << "a second of hanging";
    EXPECT_EQ(At(t), low) << "hanging, they stay put";
    // Pushed two units up, they come down again and the hang waits for them.
    t.GetTransform().SetPosition(low + Vec3(0, 2, 0));
    const float left = t.wait;
    const int back = UntilHanging(*this, t);
    EXPECT_GT(back, 60);
    EXPECT_NEAR(t.wait, left, 1e-6f) << "no hanging counted on the way down";
    Frames(1, kDt);
    EXPECT_NEAR(t.wait, left - kDt, 1e-5f);
    // The rest of the hang, then they begin to rise.
    Frames(int(std::ceil(t.wait / kDt)), kDt);
    EXPECT_LE(t.wait, 0);
    Frames(1, kDt);
    EXPECT_GT(At(t).y, low.y) << "rising";
}

TEST_F(TentacleFixture, TheWayBackSwingsAboutTheOriginFasterAndFasterAndEndsWhereItStarted) {
    Tentacles& t = Fire(12);
    const Vec3 start = t.startPos;
    UntilHanging(*this, t);
    Frames(int(std::ceil(Tentacles::kHangTime / kDt)) + 1, kDt);
    ASSERT_LE(t.wait, 0);
    // The share of the way left that a frame closes grows every frame.
    float widest = 0, lastShare = 0, lastLength = glm::length(At(t));
    bool faster = true, outwards = true;
    int frames = 0;
    while (InUse() == 1 && frames < 1200) {
        const float left = glm::distance(At(t), start);
        Frames(1, kDt);
        ++frames;
        if (InUse() == 0)
            break;
        const float share = 1 - glm::distance(At(t), start) / left;
        faster = faster && share > lastShare;
        outwards = outwards && glm::length(At(t)) > lastLength;
        lastShare = share;
        lastLength = glm::length(At(t));
        widest = std::max(widest, std::abs(At(t).x - start.x));
    }
    EXPECT_EQ(InUse(), 0) << "back in the pool";
    EXPECT_LT(glm::distance(At(t), start), Tentacles::kArrived) << "where it started";
    EXPECT_TRUE(faster) << "each frame closes more of what is left than the one before";
    EXPECT_TRUE(outwards) << "the distance from the origin grows all the way";
    // Turning about the origin from (12, 31) to (12, 47) bows out past x = 12; a straight
    // line would not.
    EXPECT_GT(widest, 0.3f);
    EXPECT_LT(frames, 6 * 60) << "the rise quickens: a few seconds";
    // Handed out again, they hang for the full time and rise from a standstill.
    // (The pool may first hand out another one it holds.)
    Tentacles* again = &Fire(0);
    if (again != &t)
        again = &Fire(0);
    ASSERT_EQ(again, &t);
    EXPECT_EQ(t.wait, Tentacles::kHangTime);
    EXPECT_EQ(t.transition, 0);
}

TEST_F(TentacleFixture, AStoreyBreaksOnlyOnceATentacleReachesIt) {
    // The arms hang nine units under the hub: from 31 down to about 21.5, into a storey whose
    // top is at 22.5.
    GameObject& storey = S().Instantiate(*S().Template("Storey"), Vec3(2, 21, 0), math::Identity());
    BuildingBlock& block = *storey.GetComponentInChildren<BuildingBlock>(true);
    Tentacles& t = Fire(2);
    Frames(200, kDt);
    EXPECT_FALSE(block._shattered) << "still above it";
    UntilHanging(*this, t);
    Frames(60, kDt);
    EXPECT_TRUE(block._shattered);
}

// A bundle on its own, so that only its animation moves it.
TEST_F(TentacleFixture, TheCollidersFollowTheAnimation) {
    GameObject& bundle =
        S().Instantiate(*S().Template("Bundle"), Vec3(30, 10, 0), math::Identity());
    Animator& animator = *bundle.GetComponent<Animator>();
    Transform& tip = *bundle.GetTransform().Find("Arm0/S0/S1/S2");
    auto middle = [&] { return tip.Position() + tip.Rotation() * Vec3(0, -1.5f, 0); };
    auto touched = [&](const Vec3& at) {
        std::vector<Collider*> found =
            PhysicsSystem::Of(S())->OverlapSphere(at, 0.05f, LayerMask::Everything(), false);
        return std::any_of(found.begin(), found.end(), [&](const Collider* c) {
            return &c->GetGameObject() == &tip.GetGameObject();
        });
    };
    // Stopped, the physics catches up with the pose in the next steps.
    auto settle = [&] {
        animator._speed = 0;
        Frames(3, kDt);
    };
    Frames(10, kDt);
    settle();
    const Vec3 first = middle();
    EXPECT_TRUE(touched(first));
    animator._speed = 1;
    Frames(30, kDt); // a quarter of a swing
    settle();
    const Vec3 second = middle();
    ASSERT_GT(glm::distance(first, second), 0.5f) << "the tip has swung";
    EXPECT_TRUE(touched(second));
    EXPECT_FALSE(touched(first)) << "and its collider with it";
}

TEST_F(TentacleFixture, TheWrithingRepeatsEveryPeriodAndSwingsTheTipsMost) {
    TentacleSpec spec;
    for (int arm : {0, 3})
        for (int k = 0; k < spec.segments; ++k) {
            SCOPED_TRACE(std::to_string(arm) + "/" + std::to_string(k));
            const Vec3 a = TentaclePose(spec, arm, k, 0.3f);
            const Vec3 b = TentaclePose(spec, arm, k, 0.3f + spec.period);
            EXPECT_NEAR(glm::distance(a, b), 0, 1e-3f);
        }
    auto swing = [&](int k) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 40; ++i) {
            const float z = TentaclePose(spec, 0, k, spec.period * float(i) / 40).z;
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        return hi - lo;
    };
    EXPECT_GT(swing(spec.segments - 1), 2 * swing(0));
}

TEST_F(TentacleFixture, BadBundlesAreRefusedWhereTheyAreWrong) {
    const BadCase cases[] = {
        {"no material", TentacleScene(R"({"generator": "tentacles"})"), {"\"material\""}},
        {"no arms", TentacleScene(Bundle(R"({"arms": 0})")), {"/templates/Bundle/arms", "1 to 16"}},
        {"a tip fatter than the root",
         TentacleScene(Bundle(R"({"taper": 2})")),
         {"/templates/Bundle", "taper of at most 1"}},
        {"segments as short as they are thick",
         TentacleScene(Bundle(R"({"radius": 2})")),
         {"segments longer than the root is thick"}},
        {"a grip without a trigger",
         TentacleScene(R"({"name": "Bundle", "components": [{"type": "Rigidbody",
           "isKinematic": true}], "children": [{"name": "G", "components": [
           {"type": "SphereCollider"}, {"type": "TentacleGrip"}]}]})"),
         {"a trigger collider on \"G\""}},
        {"a grip on a body that falls",
         TentacleScene(R"({"name": "Bundle", "components": [{"type": "Rigidbody"}],
           "children": [{"name": "G", "components": [{"type": "SphereCollider",
           "isTrigger": true}, {"type": "TentacleGrip"}]}]})"),
         {"a kinematic Rigidbody"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- the main scene -------------------------------------------------------------------------

TEST(TentaclesRun, PressedByNameTheyBreakStoreysSideOnAndInTheGridCityAndGoBack) {
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        Json r = ScriptRun(city, R"({"t": 0.5, "do": "press", "name": "Tentacles"},
                                    {"t": 1.0, "do": "tap", "at": [640, 330]})",
                           17);
        EXPECT_EQ(r["weaponsFired"]["Tentacles"], 1) << r.dump(2);
        EXPECT_GT(r["blocksShattered"].get<int>(), 0);
        EXPECT_GT(r["tentacleGrips"].get<int>(), 0);
        EXPECT_EQ(r["pool"]["Tentacles"]["inUse"], 0) << "back in the pool";
    }
}

} // namespace
} // namespace sm::test
