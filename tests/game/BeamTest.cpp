// The held beams in a small scene: ground, a storey, the pool, the audio controller with its
// hold player, the input on a camera, the particle beam high above and the gravity beam, and
// their two weapons fired through the input as a player fires them.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/traffic/Car.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/GravityBeam.h"
#include "game/weapons/GravityWeapon.h"
#include "game/weapons/ParticleBeam.h"
#include "game/weapons/ParticleBeamWeapon.h"
#include "tests/support/LoadErrors.h"

#include <glm/geometric.hpp>

#include <optional>
#include <string>

namespace sm::test {
namespace {

// Must match the y of the Particle Beam's position in BeamScene, which is written there as a bare
// 30; the tap test checks the beam against this value.
constexpr float kBeamHeight = 30;

// The flag is spliced in as a bare true or false, since a quoted word would make it a JSON string.
// Playing on awake is off, so a beam's effect does not start with the scene.
std::string Effect(const std::string& name, bool looping = true) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "looping": )" +
           (looping ? "true" : "false") + R"(, "rateOverTime": 50}]})";
}

// `particle` and `gravity` are the beams' fields after their type.
const std::string kParticle = R"("_particleBeam": "Particle Beam/Core", "_audio": "Hum",
    "_DebrisPsPrefab": "@Dust", "_landing": "Particle Beam/Landing")";
// The line break and the indent inside this raw string are part of the text. The last case of the
// load test cuts out the second field by repeating it character for character, so laying out one
// of the two differently makes Without throw.
const std::string kGravity = R"("_gravityBeam": "Gravity Beam/Core", "_audio": "Hum",
    "_selectableLayers": ["Default", "Pieces", "Cars"])";

// The scene is spliced together from text, so a test can spoil one field of a beam and leave the
// rest valid. Order in "objects" matters: counting from 0, the particle beam is entry 4 and the
// gravity beam entry 5, and the load test expects those numbers in its error paths. `landingLoops`
// touches the Landing effect alone; both Core effects loop in every scene built here.
std::string BeamScene(const std::string& particle = kParticle,
                      const std::string& gravity = kGravity, bool landingLoops = true) {
    const std::string pieces = FourPieces("0.75");
    // Tests pass the layer numbers given here straight to Body: 9 for pieces, 10 for blocks, 18
    // for cars. The ground box is 1 high and centred at -0.5, so its top lies at y = 0, and it
    // reaches 30 to either side in x and 20 in z.
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks", "12": "Ground", "18": "Cars"}},
      "resources": {
        "Hum": {"kind": "clip", "generator": "recipe", "name": "hum",
                "recipe": {"duration": 0.5, "loop_crossfade": 0.1,
                           "layers": [{"tone": {"freq": 110}}]}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Crumble": {"name": "Crumble", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [4, 1.5, 2], "center": [0, 0.75, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered",
             "_damagedPSPrefab": "@Crumble"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           pieces + R"(]}]},
        "ParticleBeam": {"name": "ParticleBeam", "components": [
          {"type": "ParticleBeamWeapon", "_fireCoolDownTime": 0}]},
        "GravityBeam": {"name": "GravityBeam", "components": [
          {"type": "GravityWeapon", "_fireCoolDownTime": 0}]}},
      "objects": [
        {"name": "Main Camera", "position": [0, 5, -20], "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 10},
          {"type": "InputProcess"}]},
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 2}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio", "_holdAudio": "Audio/Hold"}],
         "children": [{"name": "Hold", "components": [{"type": "AudioSource", "loop": true}]}]},
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [60, 1, 40]}]},
        {"name": "Particle Beam", "position": [0, 30, 0], "components": [
          {"type": "ParticleBeam", )" +
           particle + R"(}], "children": [)" + Effect("Core") + "," +
           Effect("Landing", landingLoops) + R"(]},
        {"name": "Gravity Beam", "position": [0, 5, 0], "components": [
          {"type": "GravityBeam", )" +
           gravity + R"(}], "children": [)" + Effect("Core") + R"(]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

// Changes the first occurrence only. A missing part throws, because a bad case that silently kept
// the good scene would test nothing.
std::string Replaced(std::string text, const std::string& part, const std::string& with) {
    size_t at = text.find(part);
    if (at == std::string::npos)
        throw std::logic_error("no \"" + part + "\" in the fixture");
    return text.replace(at, part.size(), with);
}
// Cuts exactly the given text, so the caller has to include the comma that goes with a field: the
// one after it, or the one before it for the last field.
std::string Without(const std::string& text, const std::string& part) {
    return Replaced(text, part, "");
}

// Loads the scene and runs one frame before each test body. Tests then either go through the input
// (Select, pointer events, Frames) or call a beam's methods directly, and read the outcome from
// the tallies, the pool's counts, the hold player and the sky's glow. The glow and the piece list
// are statics that outlive a scene, so they are cleared before each load and again on destruction.
struct BeamFixture : GameFixture {
    BeamFixture() { Reload(); }
    ~BeamFixture() override { ResetShared(); }

    // Also called between frames by the holding test, which needs to see the glow of one frame
    // alone.
    static void ResetShared() {
        SkyChanger::_lightIntensityAdd = 0;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        CombineShatterMesh::_pieceRigidbodies.clear();
    }
    // Tests that loop over both weapons call this at the top of each round, so that counts, pooled
    // weapons and beam positions of the first round do not leak into the second. The statics are
    // cleared before the load, so nothing the new scene puts there is wiped.
    void Reload() {
        ResetShared();
        Load(BeamScene());
        Frames(1);
    }

    // These accessors look their object up on every call, so after Reload they answer for the
    // scene loaded last. Take references from them after a Reload, not before.
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    ParticleBeam& Particle() { return *ParticleBeam::Instance; }
    GravityBeam& Gravity() { return *GravityBeam::Instance; }
    // The weapon's name is the key of its template in BeamScene and also the name InUse looks up
    // in the pool's statistics, so one string serves both.
    void Select(const std::string& weapon) {
        Input().SetProjectile(S().Template(weapon)->GetComponent<WeaponBase>(), 0);
        Frames(1); // the frame of a selection fires nothing
    }
    int Tallied(const std::string& key) { return S().System<Tally>()->Get(key); }
    int Hits() { return Tallied("particleBeamHits"); }
    int Pulls() { return Tallied("gravityBeamPulls"); }
    // A name the pool has no entry for counts as 0, so a weapon that was never taken out reads the
    // same as one that was returned.
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    AudioSource& Hold() { return *AudioController::Controller->_holdAudio; }
    // Drops the depth, which is harmless while the camera is orthographic. The tests that switch
    // to perspective give pixels directly instead.
    Vec2 ScreenOf(const Vec3& world) {
        Vec3 s = Input().GetCamera()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    GameObject& Storey(Vec3 at) {
        GameObject& s = S().Instantiate(*S().Template("Storey"), at, math::Identity());
        Frames(1);
        return s;
    }
    // Gravity is off unless asked for, so a body at rest gets its speed from the beam under test
    // and can be compared with an exact velocity.
    Rigidbody& Body(const std::string& name, int layer, Vec3 at, bool gravity = false) {
        GameObject& o = S().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        Rigidbody& body = *o.AddComponent<Rigidbody>();
        body.SetUseGravity(gravity);
        o.AddComponent<BoxCollider>();
        return body;
    }
};

// Press and release fall in neighbouring frames, before the delay for the first hit has run out.
// The hit is therefore made up at switch-off, and the thirty frames after it show that no timer
// keeps running. Only the selected beam can count, so the sum of hits and pulls serves both
// weapons.
TEST_F(BeamFixture, ATapGivesExactlyOneHitWhenTheBeamGoesOff) {
    for (const char* weapon : {"ParticleBeam", "GravityBeam"}) {
        SCOPED_TRACE(weapon);
        Reload();
        Select(weapon);
        const Vec3 aim(4, 2, 0);
        engine.GetPointer().Down(ScreenOf(aim));
        Frames(1);
        // The two branches have different types, so one is cast to the shared base and the other
        // converts to it; without the cast the conditional does not compile.
        HeldBeam& beam =
            std::string(weapon) == "ParticleBeam" ? static_cast<HeldBeam&>(Particle()) : Gravity();
        EXPECT_TRUE(beam.IsActive());
        EXPECT_EQ(Hits() + Pulls(), 0);
        EXPECT_EQ(InUse(weapon), 1) << "the weapon stays out while the beam is held";
        EXPECT_TRUE(Hold().IsLooping());
        EXPECT_EQ(Hold().clip, beam._audio);
        const Vec3 at = beam.GetTransform().Position();
        EXPECT_NEAR(at.x, aim.x, 1e-3f) << "the beam jumps to the aim at once";
        // The expected height depends on the beam: 2, the height of the aim, for the gravity beam,
        // and 30 for the particle beam, which follows sideways only.
        EXPECT_EQ(at.y, &beam == &Gravity() ? aim.y : kBeamHeight)
            << "the particle beam keeps its height";

        engine.GetPointer().Up(ScreenOf(aim));
        Frames(1);
        EXPECT_FALSE(beam.IsActive());
        EXPECT_FALSE(Hold().IsLooping());
        EXPECT_EQ(Hits() + Pulls(), 1);
        EXPECT_EQ(InUse(weapon), 0);
        Frames(30);
        EXPECT_EQ(Hits() + Pulls(), 1) << "and none after";
    }
}

// Uses a step that binary floats hold exactly, so the frame in which the delay ends does not hang
// on rounding.
TEST_F(BeamFixture, HoldingHitsFirstOnceTheDelayHasRunOutThenEveryFrame) {
    const float dt = 1.0f / 16; // exact: 0.2 runs out over four frames
    for (const char* weapon : {"ParticleBeam", "GravityBeam"}) {
        SCOPED_TRACE(weapon);
        Reload();
        Select(weapon);
        engine.GetPointer().Down(ScreenOf({-3, 2, 0}));
        Frames(1, dt);
        for (int frame = 1; frame <= 10; ++frame) {
            // Without this, glow added in an earlier frame could satisfy the checks below for a
            // frame that added none.
            ResetShared();
            Frames(1, dt);
            // Three steps of 1/16 s make 0.1875 and four make 0.25, so the 0.2 delay ends in the
            // fourth frame after the press. Counting starts with the fifth: frame 5 gives 1 and
            // frame 10 gives 6.
            EXPECT_EQ(Hits() + Pulls(), std::max(0, frame - 4)) << "frame " << frame;
            EXPECT_GT(SkyChanger::_lightIntensityAdd, 0) << "glows every frame";
            EXPECT_GT(SkyChanger::_lightColourAdd.a, 0);
        }
        engine.GetPointer().Up({0, 0});
        Frames(1, dt);
        // Still the 6 of the last held frame. The hit at switch-off, which the tap test sees, is
        // owed only when the hold has produced none.
        EXPECT_EQ(Hits() + Pulls(), 6) << "no extra hit at switch-off after the first";
    }
}

TEST_F(BeamFixture, TheBeamFollowsThePointerWithItsOwnLag) {
    struct Case {
        const char* weapon;
        float rate;
        bool height;
    };
    for (const Case& k : {Case{"ParticleBeam", 1.5f, false}, Case{"GravityBeam", 5, true}}) {
        SCOPED_TRACE(k.weapon);
        Reload();
        Select(k.weapon);
        engine.GetPointer().Down(ScreenOf({0, 2, 0}));
        Frames(1);
        // The rate doubles as the mark of the gravity beam, so changing its 5 in the table above
        // without changing it here would pick the wrong beam.
        HeldBeam& beam =
            k.rate == 5 ? static_cast<HeldBeam&>(Gravity()) : static_cast<HeldBeam&>(Particle());
        const Vec3 start = beam.GetTransform().Position();
        engine.GetPointer().Move(ScreenOf({8, 6, 0}));
        // A single long frame keeps the expectation linear; over several frames the remaining
        // distance would shrink step by step.
        Frames(1, 0.1f);
        const Vec3 at = beam.GetTransform().Position();
        EXPECT_NEAR(at.x, start.x + (8 - start.x) * 0.1f * k.rate, 1e-2f);
        EXPECT_NEAR(at.y, k.height ? start.y + (6 - start.y) * 0.1f * k.rate : start.y, 1e-2f);
        engine.GetPointer().Up({0, 0});
        Frames(1);
    }
}

TEST_F(BeamFixture, TheBeamLandsOnTheNearestSampleTheLastAlsoWhenEquallyNear) {
    using D = ParticleBeam::SampleDistances;
    struct Case {
        const char* name;
        D distances; // centre, -1.5, +1.5, -2.5, +2.5
        // An index into `distances`, not an offset; empty when the beam lands nowhere.
        std::optional<size_t> landing;
    };
    // Each offset sample is compared with the centre's distance, not with the best so far, and a
    // later match overrides an earlier one. With 10, 5, 9, 11, 11 both 5 and 9 are nearer than 10,
    // and the later one, index 2, wins. A tie with the centre counts only for the last sample, so
    // 10 at index 1 changes nothing while 10 at index 4 moves the aim.
    const Case cases[] = {
        {"flat ground: every offset sample is farther", {10, 10.1f, 10.1f, 10.3f, 10.3f}, 0},
        {"equally near at -1.5 keeps the centre", {10, 10, 11, 11, 11}, 0},
        {"equally near at +2.5 moves the aim", {10, 11, 11, 11, 10}, 4},
        {"nearer at -1.5", {10, 9, 11, 11, 11}, 1},
        {"the last nearer sample wins, not the nearest", {10, 5, 9, 11, 11}, 2},
        {"a sample that hit nothing counts for nothing",
         {10, std::nullopt, 9, std::nullopt, 11},
         2},
        {"no centre hit, no landing", {std::nullopt, 1, 1, 1, 1}, std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ParticleBeam::LandingSample(k.distances), k.landing) << k.name;
}

TEST_F(BeamFixture, TheAimPointIsTheHitOfTheSampleItLandsOn) {
    ParticleBeam& beam = Particle();
    beam.GetTransform().SetPosition({0, kBeamHeight, 0});
    Frames(1);
    std::optional<Vec3> below = beam.AimPoint();
    ASSERT_TRUE(below);
    EXPECT_LT(glm::distance(*below, Vec3(0)), 1e-3f) << "on flat ground, straight below";
    // A post under the +1.5 sample stands higher than the ground under the others.
    GameObject& post = S().CreateObject("Post");
    // Scaled to 2 high and centred at y = 1, the post has its top at y = 2 and spans z from 1.25
    // to 1.75. Of the five samples only the one at +1.5 meets it, at a distance of 28 against 30
    // for the ground.
    post.GetTransform().SetPosition({0, 1, 1.5f});
    post.GetTransform().SetLocalScale({0.5f, 2, 0.5f});
    post.AddComponent<BoxCollider>();
    Frames(1);
    std::optional<Vec3> aim = beam.AimPoint();
    ASSERT_TRUE(aim);
    EXPECT_LT(glm::distance(*aim, Vec3(0, 2, 1.5f)), 1e-3f);
    // Beyond the ground no ray hits: the beam lands nowhere and hits nothing.
    beam.GetTransform().SetPosition({100, kBeamHeight, 0});
    // The ground ends at x = 30, so all five rays from x = 100 go past it.
    Frames(1);
    EXPECT_FALSE(beam.AimPoint());
    beam.FireBeam();
    EXPECT_EQ(Hits(), 0);
}

// Calls FireBeam directly, so each call is one hit with no delay to wait for, and no frame passes
// between a hit and the reading of the velocities.
TEST_F(BeamFixture, StoreysShatterWithoutAPushAndTheirPiecesAreThrownAwayFromTheBeam) {
    GameObject& storey = Storey({0, 0, 0});
    BuildingBlock& block = *storey.GetComponentInChildren<BuildingBlock>(true);
    ParticleBeam& beam = Particle();
    beam.Activate(0, 0);
    beam.FireBeam();
    ASSERT_TRUE(block._shattered);
    for (const Ref<Rigidbody>& piece : block._childRigidbodies)
        EXPECT_EQ(piece->Velocity(), Vec3(0)) << "no push in the hit that shatters";

    // The next hits find the pieces: each is thrown with 6 away from the beam object, unless
    // it crumbled.
    const Vec3 p = beam.GetTransform().Position();
    // The first hit met the whole block; this one meets the pieces it left behind.
    beam.FireBeam();
    int thrown = 0;
    for (const Ref<Rigidbody>& piece : block._childRigidbodies) {
        if (piece->GetGameObject().Destroying())
            continue;
        Vec3 v = piece->Velocity();
        if (glm::length(v) < 1e-4f)
            continue; // beyond the unit sphere
        ++thrown;
        // The direction runs from the beam object, which hangs at height 30, and not from the
        // point where the beam lands, so pieces under it are driven mostly downwards.
        Vec3 away = glm::normalize(piece->GetTransform().Position() - p);
        // The 6 is divided by the piece's mass, as for an impulse: a piece of mass 2 would leave
        // at speed 3.
        EXPECT_LT(glm::length(v - away * 6.0f / piece->mass), 1e-3f);
    }
    // Crumbled and untouched pieces are skipped above, so without this check the loop could pass
    // having compared nothing.
    EXPECT_GT(thrown, 0);
    beam.Deactivate();
}

TEST_F(BeamFixture, PiecesCrumbleOnlyNearWhereTheBeamLands) {
    ParticleBeam& beam = Particle();
    Rigidbody& near = Body("Near", 9, {0, 0.5f, 0});
    Rigidbody& far = Body("Far", 9, {0, 0.5f, 0});
    Frames(1);
    const Vec3 aim(0, 0, 0);
    // Moved only after the frame, and checked without another one, so the distance to the aim is
    // exactly 1.01, just outside the reach of 1.
    far.GetTransform().SetPosition({0, 0, 1.01f});
    beam.CheckDisintegrate(far, aim);
    beam.CheckDisintegrate(near, aim);
    EXPECT_FALSE(far.GetGameObject().Destroying());
    EXPECT_TRUE(near.GetGameObject().Destroying());
    EXPECT_EQ(InUse("Dust"), 1);
    // At 0.2 from the aim this body is well within reach, so only its layer, 0 instead of 9, can
    // be what spares it.
    Rigidbody& notAPiece = Body("Crate", 0, {0, 0.2f, 0});
    beam.CheckDisintegrate(notAPiece, aim);
    EXPECT_FALSE(notAPiece.GetGameObject().Destroying());
}

// Covers two cases: the ray is lost while the beam is held, and the ray misses at the press
// itself. In the first the beam stays on but stands still, without glow or hits, until the pointer
// finds the ground again; in the second it never comes on.
TEST_F(BeamFixture, AFrameWhosePointerRayMissesIn3DLeavesTheBeamAlone) {
    Camera& camera = *Input().GetCamera();
    camera.orthographic = false;
    Select("ParticleBeam");
    // Below the horizon the ray reaches the ground; above it nothing.
    const Vec2 ground(640, 60), sky(640, 700);
    engine.GetPointer().Down(ground);
    Frames(1);
    ParticleBeam& beam = Particle();
    ASSERT_TRUE(beam.IsActive());
    const Vec3 at = beam.GetTransform().Position();
    engine.GetPointer().Move(sky);
    for (int i = 0; i < 30; ++i)
        Frames(1);
    EXPECT_EQ(beam.GetTransform().Position(), at);
    EXPECT_EQ(SkyChanger::_lightIntensityAdd, 0) << "no glow";
    EXPECT_EQ(Hits(), 0) << "no hit, though the delay would have run out";
    EXPECT_TRUE(beam.IsActive());
    // No new press is needed: the same hold takes up again as soon as the ray hits.
    engine.GetPointer().Move(ground);
    Frames(1);
    EXPECT_GT(SkyChanger::_lightIntensityAdd, 0);
    engine.GetPointer().Up(ground);
    Frames(1);
    EXPECT_FALSE(beam.IsActive());

    // A firing whose ray misses switches nothing on; the weapon waits for the release.
    engine.GetPointer().Down(sky);
    Frames(1);
    EXPECT_FALSE(beam.IsActive());
    EXPECT_EQ(InUse("ParticleBeam"), 1);
    engine.GetPointer().Up(sky);
    Frames(1);
    EXPECT_EQ(InUse("ParticleBeam"), 0);
}

// The pixel is the one from which the particle beam finds the ground in the test before, so it is
// the gravity beam that declines and not a ray that missed. The weapon still leaves the pool and
// comes back at the release.
TEST_F(BeamFixture, TheGravityBeamDoesNothingIn3D) {
    Input().GetCamera()->orthographic = false;
    Select("GravityBeam");
    engine.GetPointer().Down({640, 60});
    Frames(1);
    EXPECT_FALSE(Gravity().IsActive());
    EXPECT_FALSE(Hold().IsLooping());
    EXPECT_EQ(InUse("GravityBeam"), 1);
    engine.GetPointer().Up({640, 60});
    Frames(1);
    EXPECT_FALSE(Gravity().IsActive());
    EXPECT_EQ(InUse("GravityBeam"), 0);
}

// The tube runs along z through the beam. A body 3 away along z is caught on either side, while
// one 4 away sideways or 8 away along z is not. A caught body moves at speed 5 towards the beam
// whatever its distance: from (1, 6, 3) the way is (-1, -1, -3), which gives about (-1.51, -1.51,
// -4.52).
TEST_F(BeamFixture, TheGravityBeamPullsTheTubeAtFiveAndTellsOnlyDrivingCars) {
    GravityBeam& beam = Gravity();
    const Vec3 p(0, 5, 0);
    beam.Activate(p);
    Rigidbody& inside = Body("Inside", 9, {1, 6, 3});
    Rigidbody& behind = Body("Behind", 0, {-1, 4, -3});
    Rigidbody& atBeam = Body("AtBeam", 0, p);
    Rigidbody& wide = Body("Wide", 0, {4, 5, 0});
    Rigidbody& beyond = Body("Beyond", 0, {0, 5, 8});
    Rigidbody& unlisted = Body("Unlisted", 10, {0, 6, 1}); // a layer the beam does not pull
    // Gravity is the opposite of `flying`, because the beam tells the two kinds of car apart by
    // whether their body's gravity is on.
    auto car = [&](const std::string& name, Vec3 at, bool flying) -> Car& {
        Rigidbody& body = Body(name, 18, at, !flying);
        Car& c = *body.GetGameObject().AddComponent<Car>();
        c._flyingCar = flying;
        return c;
    };
    Car& flying = car("Flying", {-1, 5, 1}, true);
    Car& driving = car("Driving", {1, 4, -1}, false);
    Frames(1);
    beam.FireBeam();

    // No frame has passed since the pull, so the positions read here are the ones the directions
    // were taken from.
    for (Rigidbody* body : {&inside, &behind, flying._rb.Get(), driving._rb.Get()}) {
        Vec3 expected = glm::normalize(p - body->GetTransform().Position()) * 5.0f;
        EXPECT_LT(glm::length(body->Velocity() - expected), 1e-4f) << body->GetGameObject().Name();
    }
    // The way to the beam has length zero here, and normalising it would give NaN, so this body
    // has to be left out of the pull.
    EXPECT_EQ(atBeam.Velocity(), Vec3(0)) << "no direction, no speed";
    for (Rigidbody* body : {&wide, &beyond, &unlisted})
        EXPECT_EQ(body->Velocity(), Vec3(0)) << body->GetGameObject().Name() << " outside the tube";
    EXPECT_TRUE(flying._carImpacted) << "a car driving without gravity counts as hit";
    // Its gravity was off at the start, so being hit is what turned it on.
    EXPECT_TRUE(flying._rb->useGravity);
    EXPECT_FALSE(driving._carImpacted) << "a car with gravity on is only pulled";
    EXPECT_FALSE(S().Find("Inside")->Destroying()) << "nothing breaks";
    beam.Deactivate();
}

// SetMute switches back and forth: the first call mutes and the second restores the sound. The
// loop keeps running while muted, so the hum is there again without a new press.
TEST_F(BeamFixture, MuteSilencesTheHoldPlayerOfABeamThatIsOn) {
    Select("ParticleBeam");
    engine.GetPointer().Down(ScreenOf({0, 2, 0}));
    Frames(1);
    AudioController::Controller->SetMute();
    EXPECT_TRUE(Hold().mute);
    EXPECT_TRUE(Hold().IsLooping());
    AudioController::Controller->SetMute();
    EXPECT_FALSE(Hold().mute);
}

// Each case spoils one thing in a valid scene and lists what the error must mention: the path of
// the field and a word of the reason.
TEST_F(BeamFixture, ABeamThatCouldNotWorkIsRefusedAtLoad) {
    const std::string particle = "test.json: /objects/4/components/0";
    const std::string gravity = "test.json: /objects/5/components/0";
    // The effect that ends is the beam's own Landing with looping turned off, so its place is
    // right and only the looping is wrong. The effect elsewhere is the gravity beam's Core, which
    // does loop, so only its place is wrong.
    const BadCase cases[] = {
        {"no particle beam effect",
         BeamScene(Without(kParticle, R"("_particleBeam": "Particle Beam/Core",)")),
         {particle + "/_particleBeam", "looping particle effect"}},
        {"a particle beam effect that ends",
         BeamScene(Replaced(kParticle, "Particle Beam/Core", "Particle Beam/Landing"), kGravity,
                   false),
         {particle + "/_particleBeam", "looping"}},
        {"an effect elsewhere",
         BeamScene(Replaced(kParticle, "Particle Beam/Core", "Gravity Beam/Core")),
         {particle + "/_particleBeam", "below it"}},
        {"no hold sound",
         BeamScene(Without(kParticle, R"("_audio": "Hum",)")),
         {particle + "/_audio", "sound"}},
        {"no dust",
         BeamScene(Without(kParticle, R"("_DebrisPsPrefab": "@Dust",)")),
         {particle + "/_DebrisPsPrefab", "dust"}},
        {"a gravity beam that pulls no layer",
         BeamScene(kParticle, Without(kGravity, R"(,
    "_selectableLayers": ["Default", "Pieces", "Cars"])")),
         {gravity + "/_selectableLayers", "at least one"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
