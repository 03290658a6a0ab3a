// The explosives in a small scene: a storey with four pieces on the ground, the pool, the
// input on an orthographic camera, and bombs, a meteor, a nuke and cluster bombs.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/Bomb.h"
#include "game/weapons/Clusterbomb.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace sm::test {

// Stands in for the traffic's car: records what the explosion did to it.
class RecordingCar : public Component, public BlastableCar {
public:
    static constexpr const char* kTypeName = "RecordingCar";
    // Empty means that Impact was never called, which a plain number could not tell from damage of
    // zero.
    std::optional<float> damage;
    bool destroyed = false;
    void Impact(float d) override { damage = d; }
    // Only notes the call and leaves the object alone, so its body can still be asked for its
    // speed afterwards.
    void Destroy() override { destroyed = true; }
};

namespace {

// Returns a template entry without its last closing brace, so that the caller can close it or
// first add children, as the meteor does for its trail. `extra` has to begin with a comma because
// it follows a field. The function hides the class of the same name here, which is why the tests
// write sm::Bomb.
std::string Bomb(const std::string& name, const std::string& extra) {
    return R"(")" + name + R"(": {"name": ")" + name + R"(", "layer": 8, "components": [
        {"type": "Rigidbody", "continuous": true}, {"type": "SphereCollider", "radius": 0.3},
        {"type": "Bomb", "_blastHitLayerMask": [0, 9, 10, 18], "_DebrisPsPrefab": "@Dust",
         "_BlastPsPrefab": "@Blast", "_explosion": "Boom",
         "_explosionForce": 100)" +
           extra + "}]";
}

// Missiles ignore each other, so bombs released at one spot do not collide. The storey's block
// carries two stacked boxes, which makes a blast meet the same block twice. The wall and the
// rubble have colliders but no body, and Cluster0 leaves its bomb count unset.
std::string ExplosionScene() {
    const std::string pieces = FourPieces("1.5");
    return R"({
      "settings": {"layers": {"8": "Missiles", "9": "Pieces", "10": "Blocks", "12": "Ground",
                              "18": "Cars"},
                   "physics": {"ignore": [["Missiles", "Missiles"]]}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Blast": {"name": "Blast", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Crumble": {"name": "Crumble", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [4, 1.5, 2], "center": [0, 0.75, 0]},
            {"type": "BoxCollider", "size": [4, 1.5, 2], "center": [0, 2.25, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered",
             "_damagedPSPrefab": "@Crumble"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           pieces + R"(]}]},
        )" +
           Bomb("Bomb", "") +
           R"(},
        )" +
           Bomb("Dropper", R"(, "_fallDirectY": true)") +
           R"(},
        )" +
           Bomb("Nuke", R"(, "_changeSky": true, "_shakeAmount": 0.5)") +
           R"(},
        )" +
           Bomb("Meteor", R"(, "_meteor": true, "_trail": "Trail")") +
           R"(, "children": [{"name": "Trail", "components": [{"type": "TrailRenderer"}]}]},
        "Cluster3": {"name": "Cluster3", "layer": 8, "components": [
          {"type": "Rigidbody"}, {"type": "SphereCollider", "isTrigger": true},
          {"type": "Clusterbomb", "_bombObject": "@Bomb", "_bombsToSpawn": 3}]},
        "Cluster0": {"name": "Cluster0", "layer": 8, "components": [
          {"type": "Rigidbody"}, {"type": "SphereCollider", "isTrigger": true},
          {"type": "Clusterbomb", "_bombObject": "@Bomb"}]}},
      "objects": [
        {"name": "Main Camera", "position": [0, 5, -20], "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 10},
          {"type": "InputProcess"}]},
        {"name": "Drop", "position": [-30, 40, 0], "components": [
          {"type": "ProjectileDropPosition"}]},
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 4}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 40]}]},
        {"name": "Wall", "position": [0, 1.5, 3], "components": [{"type": "BoxCollider"}]},
        {"name": "Rubble", "layer": 9, "position": [1, 1.5, -3], "components": [
          {"type": "BoxCollider"}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

struct ExplosionFixture : GameFixture {
    ExplosionFixture() {
        data->Register<RecordingCar>();
        Reload();
    }
    ~ExplosionFixture() override { ResetShared(); }

    // The sky's light and timer, the shake and the list of pieces are static, so without this a
    // nuke in one test would still be counted in the next.
    static void ResetShared() {
        SkyChanger::_lightIntensityAdd = 0;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        SkyChanger::_nukeSky = false;
        SkyChanger::_nukeTimer = 0;
        ShakeManager::_shakeIntensity = 0;
        CombineShatterMesh::_pieceRigidbodies.clear();
    }
    // Gives each case of a table a fresh scene. References taken from the scene before must not be
    // used after it.
    void Reload() {
        ResetShared();
        Load(ExplosionScene());
        Frames(1);
    }

    // Takes a bomb unless told otherwise, and throws when the pool returns nothing, so the
    // reference is never null.
    template <class T = sm::Bomb> T& Spawn(const std::string& name, Vec3 at = {0, 0, 0}) {
        auto* prototype = S().Template(name)->GetComponent<T>();
        T* made = PoolManager::Instance->NewObject(prototype, at, math::Identity());
        if (!made)
            throw std::runtime_error("the pool gave no " + name);
        return *made;
    }
    static Rigidbody& Body(Component& c) { return *c.GetGameObject().GetComponent<Rigidbody>(); }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    int Explosions() { return S().System<Tally>()->Get("explosions"); }
    GameObject& Storey() {
        return S().Instantiate(*S().Template("Storey"), Vec3(0), math::Identity());
    }
    // Frames until `done` holds, at most `limit`; false if it never did.
    template <class F> bool FramesUntil(F done, int limit = 600) {
        // The condition is asked before each frame and once more after the last, so nothing runs
        // if it already holds. It may be called many times, which the cluster bomb test uses to
        // record a height on every call.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
};

// Checks the launch velocity by flying it. Every target is within reach of the projectile speed,
// so there are two arcs to each, and the one chosen must be the quicker.
TEST_F(ExplosionFixture, LaunchReachesTheTargetAlongTheFlatterArcAtItsSpeed) {
    sm::Bomb& bomb = Spawn("Bomb");
    const Vec3 g = PhysicsSystem::Of(S())->World().Gravity();
    const Vec3 start(0, 40, 0);
    const float s = bomb._projectileSpeed;
    // The targets lie level with the start, above it, below it and straight down, near and far, so
    // that neither the sign of the height nor a missing horizontal part goes untested.
    const Vec3 targets[] = {{30, 0, 0},     {-50, 5, 0},    {0, -10, 0}, {5, 60, 0},
                            {200, -40, 10}, {-600, -40, 0}, {3, 40, -2}, {0, 0.5f, 0}};
    for (const Vec3& target : targets) {
        SCOPED_TRACE(testing::Message()
                     << "target " << target.x << " " << target.y << " " << target.z);
        Vec3 v = bomb.GetVelocityToTarget(target, start);
        EXPECT_NEAR(glm::length(v), s, s * 1e-4f);
        // Fly it: constant gravity makes each step exact; the path must pass the target.
        Vec3 p = start, u = v;
        float nearest = glm::length(target - p), when = 0;
        const float h = 1e-3f;
        for (float t = 0; t < 40; t += h) {
            p += u * h + g * (0.5f * h * h);
            u += g * h;
            // Keeps the closest approach and its time, as a stepped path seldom lands exactly on
            // the target.
            if (float d = glm::length(target - p); d < nearest) {
                nearest = d;
                when = t + h;
            }
        }
        EXPECT_LT(nearest, 0.05f);
        // The other arc that reaches it at this speed takes longer and climbs higher.
        Vec3 delta = target - start;
        // A flight of time t needs the velocity delta / t - g * t / 2. Setting its length to s
        // gives a quadratic in t * t, whose roots are 2 * (b ± sqrt(D)) / (g·g). The plus sign is
        // the later arrival, the steep arc. D is not negative while the target is in reach.
        float b = glm::dot(delta, g) + s * s;
        float D = b * b - glm::dot(g, g) * glm::dot(delta, delta);
        float steep = std::sqrt(2 * (b + std::sqrt(D)) / glm::dot(g, g));
        EXPECT_LT(when, steep - 0.01f);
    }
}

TEST_F(ExplosionFixture, LaunchOutOfReachGoesAtFortyFiveDegreesTowardsTheTarget) {
    sm::Bomb& bomb = Spawn("Bomb");
    const float s = bomb._projectileSpeed;
    struct Case {
        Vec3 target;
        Vec3 expected;
    };
    // At 45 degrees the horizontal and the upward part are equal, s / sqrt(2) each. Only the
    // horizontal direction of the target counts: the one 240 below the start gets the same split
    // as the level ones.
    const float c = s / std::sqrt(2.0f);
    const Case cases[] = {
        {{2000, 40, 0}, {c, c, 0}},     {{0, 40, -3000}, {0, c, -c}},
        {{-1200, -200, 0}, {-c, c, 0}}, {{0, 5000, 0}, {0, s, 0}}, // straight above: straight up
        {{0, 40, 0}, {0, 0, 0}},                                   // already there
    };
    for (const Case& k : cases) {
        Vec3 v = bomb.GetVelocityToTarget(k.target, {0, 40, 0});
        // The tolerance is a thousandth of the speed, so it holds whatever the bomb's configured
        // speed is. A target at the start has no direction at all and must give zero, not a
        // division by zero.
        EXPECT_LT(glm::length(v - k.expected), 1e-3f * s)
            << "target " << k.target.x << " " << k.target.y << " " << k.target.z;
    }
}

TEST_F(ExplosionFixture, AFallingBombStartsTwentyAboveTheTargetWhateverTheDropPosition) {
    // The screen centre is the camera's (0, 5).
    engine.GetPointer().Move({640, 360});
    Frames(1);
    sm::Bomb& bomb = Spawn("Dropper");
    bomb.FireWeapon(Input());
    EXPECT_LT(glm::length(bomb._targetPosition - Vec3(0, 5, 0)), 1e-3f);
    // The tapped point is at y = 5 and the start 20 above it, so the expected height is 25.
    EXPECT_LT(glm::length(bomb.GetTransform().Position() - Vec3(0, 25, 0)), 1e-3f);
    EXPECT_EQ(bomb.GetGameObject().Tag(), "Missile");
    Vec3 v = Body(bomb).Velocity();
    // The whole projectile speed points down, with no sideways part, as the start is straight over
    // the target.
    EXPECT_NEAR(v.y, -bomb._projectileSpeed, 1e-2f);
    EXPECT_NEAR(glm::length(Vec3(v.x, 0, v.z)), 0, 1e-4f);

    // The plain bomb starts from the drop position instead.
    sm::Bomb& plain = Spawn("Bomb");
    plain.FireWeapon(Input());
    EXPECT_EQ(plain.GetTransform().Position(), Get("Drop").GetTransform().Position());
}

TEST_F(ExplosionFixture, OneBlastShattersPushesAndCrumblesTheNearestPiece) {
    GameObject& storey = Storey();
    Frames(1);
    BuildingBlock& block = *storey.GetComponentInChildren<BuildingBlock>(true);
    // The bomb stands exactly one unit from P0; the blast is in the storey's middle, where
    // P1 and P2 would crumble if the distance were taken from there.
    sm::Bomb& bomb = Spawn("Bomb", {-2.5f, 1.5f, 0});
    const Vec3 blastAt(0, 1.5f, 0);
    // The blast takes its own centre, apart from where the bomb stands, so the two distances can
    // be told apart: pieces are thrown from the centre but crumble by their distance from the
    // bomb.
    bomb.Blast(blastAt);

    EXPECT_TRUE(block._shattered);
    EXPECT_EQ(block._HP, 100) << "shattered whatever its hit points";
    ASSERT_EQ(block._childRigidbodies.size(), 4u);
    GameObject& p0 = block._childRigidbodies[0]->GetGameObject();
    // The piece is only marked at this point and still exists, so it can be looked at until the
    // next frames remove it.
    EXPECT_TRUE(p0.Destroying()) << "exactly the radius away counts";
    ASSERT_EQ(bomb.destroyedPieces.size(), 1u);
    // The bomb notes each piece it has crumbled. Without that, the second collider of the block
    // would crumble the same piece again and the dust below would count 2.
    EXPECT_EQ(bomb.destroyedPieces[0].Get(), &p0);
    EXPECT_EQ(InUse("Dust"), 1) << "met through both of the block's colliders, crumbled once";
    EXPECT_EQ(Explosions(), 1);
    EXPECT_FLOAT_EQ(SkyChanger::_lightIntensityAdd, bomb._lightIntensity);
    EXPECT_EQ(SkyChanger::_lightColourAdd, Color(2, 1, 0, 1));
    EXPECT_TRUE(Get("Wall").ActiveSelf());
    EXPECT_FALSE(Get("Rubble").Destroying()) << "a collider without a body is passed over";

    Frames(2); // a frame is shorter than a physics step
    EXPECT_EQ(S().Find("Storey/Shattered/P0"), nullptr);
    // Starts at 1 because the first piece has just been destroyed and its pointer must not be
    // followed.
    for (size_t i = 1; i < 4; ++i) {
        Rigidbody& piece = *block._childRigidbodies[i];
        Vec3 away = piece.GetTransform().Position() - blastAt;
        // A positive product with the offset from the blast means that the piece moves away from
        // it, whatever the exact direction.
        EXPECT_GT(glm::dot(piece.Velocity(), away), 0.1f) << "piece " << i << " thrown outwards";
    }
}

// A blast must deal with every collider in its sphere, however many there are. The storey is
// created last, so it is the first thing a cut-off result would lose, and the crowd is then
// checked for bodies that were left out.
TEST_F(ExplosionFixture, ACrowdedSphereHasEveryColliderInItSeen) {
    // More loose bodies than a fixed query buffer of a thousand would hold, then a storey,
    // whose colliders the query returns after theirs.
    std::vector<Rigidbody*> crowd;
    // 1100 is 11 * 10 * 10, one place of the grid each. With unit boxes 1.2 apart nothing touches,
    // so no body is moved by a neighbour. The last, i = 1099, is at (6, 18.8, 5.8).
    for (int i = 0; i < 1100; ++i) {
        GameObject& o = S().CreateObject("Crowd" + std::to_string(i));
        o.GetTransform().SetPosition(
            {1.2f * float(i % 11) - 6, 8 + 1.2f * float(i / 11 % 10), 1.2f * float(i / 110) - 5});
        Rigidbody& body = *o.AddComponent<Rigidbody>();
        // Without gravity a body that was missed stays at rest, which is what the count at the end
        // relies on.
        body.SetUseGravity(false);
        o.AddComponent<BoxCollider>();
        crowd.push_back(&body);
    }
    GameObject& storey = Storey();
    Frames(1);
    BuildingBlock& block = *storey.GetComponentInChildren<BuildingBlock>(true);

    // The bomb is put far above the crowd and the storey, so none of them is near enough to
    // crumble and all bodies can still be asked for their speed.
    sm::Bomb& bomb = Spawn("Bomb", {0, 30, 0});
    // The farthest corner of the crowd is about 20 from the blast, so the sphere of 30 holds all
    // of it.
    bomb._blastRadius = 30;
    bomb.Blast({0, 1.5f, 0});
    EXPECT_TRUE(block._shattered) << "the last collider of the sphere was seen";
    Frames(2);
    int still = 0;
    for (Rigidbody* body : crowd)
        still += glm::length(body->Velocity()) < 1e-3f;
    EXPECT_EQ(still, 0) << "bodies of the sphere the blast left alone";
}

// One bomb plays every kind of explosive, and only the variant passed to Explode changes. The
// table says for each whether the car is damaged, destroyed, pushed and lifted, and how often a
// piece with two colliders crumbles: once where crumbled pieces are remembered, twice for the UFO
// blast.
TEST_F(ExplosionFixture, VariantsDifferInCarsListsLookupAndForceCentre) {
    struct Case {
        const char* name;
        const BlastVariant& variant;
        bool explosiveIsPiece;
        bool carLifted;
        bool carPushed;
        std::optional<float> damage;
        bool carDestroyed;
        int dust; // for one piece met through two colliders
    };
    // The car is 3 across and 1.1 above the explosive, a distance of about 3.195, so with a blast
    // radius of 5 the bomb does about 1.805 of damage.
    const Case cases[] = {
        {"bomb", blast::kBomb, false, true, true, 5 - std::sqrt(3 * 3 + 1.1f * 1.1f), false, 1},
        {"C4", blast::kC4, false, false, true, std::nullopt, true, 1},
        {"car", blast::kCar, false, true, true, std::nullopt, false, 1},
        {"UFO blast", blast::kUfoBlast, false, false, true, std::nullopt, false, 2},
        // A piece that explodes asks the registry, which knows neither of them.
        {"bomb that is a piece", blast::kBomb, true, false, false, std::nullopt, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reload();
        GameObject& car = S().CreateObject("Car");
        car.SetLayer(18);
        car.GetTransform().SetPosition({3, 2.6f, 0});
        // With gravity off, the upward speed measured at the end comes from the blast alone.
        car.AddComponent<Rigidbody>()->SetUseGravity(false);
        car.AddComponent<BoxCollider>();
        RecordingCar& record = *car.AddComponent<RecordingCar>();
        // One piece body with two colliders, right at the explosive.
        GameObject& piece = S().CreateObject("Piece");
        piece.SetLayer(9);
        // At 0.9 from the explosive the piece is within the crumbling distance of 1.
        piece.GetTransform().SetPosition({0, 1.5f, 0.9f});
        piece.AddComponent<Rigidbody>()->SetUseGravity(false);
        piece.AddComponent<BoxCollider>();
        piece.AddComponent<SphereCollider>();
        Frames(1);

        sm::Bomb& bomb = Spawn("Bomb", {0, 1.5f, 0});
        // Being on the pieces' layer is what makes the explosive take the registry's way. The car
        // and the piece were made by hand and never registered, so it finds neither.
        if (k.explosiveIsPiece)
            bomb.GetGameObject().SetLayer(9);
        bomb.Explode(bomb, {0, 1.5f, 0}, k.variant);
        // Whether there was any damage is compared first; the amount is read only when both sides
        // have one.
        EXPECT_EQ(record.damage.has_value(), k.damage.has_value());
        if (record.damage && k.damage) {
            EXPECT_NEAR(*record.damage, *k.damage, 1e-4f) << "radius less distance";
        }
        EXPECT_EQ(record.destroyed, k.carDestroyed);
        EXPECT_EQ(InUse("Dust"), k.dust);

        Frames(2); // a frame is shorter than a physics step
        Vec3 v = car.GetComponent<Rigidbody>()->Velocity();
        EXPECT_EQ(v.x > 0.1f, k.carPushed) << v.x;
        if (k.carPushed) {
            // Its nearest corner lies 0.6 above the blast, 1.6 above the lowered centre.
            EXPECT_EQ(v.y > 0.45f * v.x, k.carLifted) << v.y / v.x;
        }
    }
}

// The meteor must survive its contact with the storey and explode only at the ground. Its trail is
// let go at the explosion and has to be back when the pool hands the meteor out again.
TEST_F(ExplosionFixture, MeteorPloughsThroughTheStoreyAndExplodesOnTheGround) {
    GameObject& storey = Storey();
    Frames(1);
    BuildingBlock& block = *storey.GetComponentInChildren<BuildingBlock>(true);
    sm::Bomb& meteor = Spawn("Meteor", {0, 12, 0});
    // Held by reference from the start, because the trail leaves the meteor later and could no
    // longer be reached through its parent.
    Transform& trail = *meteor._trail;
    ASSERT_EQ(trail.Parent(), &meteor.GetTransform());
    Body(meteor).SetVelocity({0, -30, 0});

    ASSERT_TRUE(FramesUntil([&] { return block._shattered; })) << "the contact broke it";
    EXPECT_TRUE(meteor._alive);
    EXPECT_EQ(Explosions(), 0);
    ASSERT_TRUE(FramesUntil([&] { return !meteor._alive; }));
    EXPECT_EQ(Explosions(), 1);
    EXPECT_LT(meteor.GetTransform().Position().y, 1.0f) << "at the ground, below the storey";
    EXPECT_TRUE(meteor.InPool());
    EXPECT_EQ(trail.Parent(), nullptr) << "the trail stays behind to fade";

    // Handed out again, the meteor has its trail back.
    for (int i = 0; i < 4 && trail.Parent() == nullptr; ++i)
        Spawn("Meteor", {5, 20, 0});
    EXPECT_EQ(trail.Parent(), &meteor.GetTransform());
    // Hung back at the meteor's own origin, without keeping the offset to where it was left
    // behind.
    EXPECT_EQ(trail.LocalPosition(), Vec3(0));
}

TEST_F(ExplosionFixture, MeteorsClonedAfterAReturnHaveTrailsOfTheirOwn) {
    // The pool holds four; all four land, and the first back finds its queue empty.
    std::vector<sm::Bomb*> landed;
    // The meteors stand 20 apart, at x = 10, 30, 50 and 70, and all are taken before any lands,
    // which empties the pool's queue.
    for (int i = 0; i < 4; ++i)
        landed.push_back(&Spawn("Meteor", {20.0f * float(i) + 10, 3, 0}));
    ASSERT_TRUE(FramesUntil([&] {
        return std::all_of(landed.begin(), landed.end(), [](sm::Bomb* m) { return m->InPool(); });
    }));
    // Four from the start and four more cloned, the later ones after a meteor had already been
    // returned and let go of its trail.
    EXPECT_EQ(PoolManager::Instance->Stats().at("Meteor").created, 8);
    std::set<Transform*> trails;
    // Takes all eight without running a frame, so none can come back in between and each round
    // gets a different meteor.
    for (int i = 0; i < 8; ++i) {
        sm::Bomb& meteor = Spawn("Meteor", {5.0f * float(i), 30, 0});
        ASSERT_TRUE(meteor._trail);
        EXPECT_EQ(meteor._trail->Parent(), &meteor.GetTransform()) << "meteor " << i;
        // The set refuses a trail it already holds, so a clone that still points to the trail of
        // its original fails here.
        EXPECT_TRUE(trails.insert(meteor._trail.Get()).second)
            << "meteor " << i << " shares a trail";
    }
}

TEST_F(ExplosionFixture, BombExplodesOnceOnFirstContact) {
    sm::Bomb& bomb = Spawn("Bomb", {4, 3, 0});
    ASSERT_TRUE(FramesUntil([&] { return bomb.InPool(); }));
    // Half a minute's worth is not needed: thirty more frames are enough to show a second
    // explosion from a bomb that is already back in the pool.
    Frames(30);
    EXPECT_EQ(Explosions(), 1);
    EXPECT_EQ(InUse("Blast"), 1);
    EXPECT_FLOAT_EQ(ShakeManager::_shakeIntensity, bomb._shakeAmount);
    EXPECT_FALSE(SkyChanger::_nukeSky);
}

TEST_F(ExplosionFixture, EachNukeAddsTwentySecondsOfNukeSky) {
    // The second nuke is dropped after the first has gone off, so the time has to be added to what
    // is there: 20, then 40. The scene has no SkyChanger object of its own to count it down
    // meanwhile.
    for (float x : {-5.0f, 5.0f}) {
        sm::Bomb& nuke = Spawn("Nuke", {x, 3, 0});
        ASSERT_TRUE(FramesUntil([&] { return nuke.InPool(); }));
    }
    EXPECT_EQ(Explosions(), 2);
    EXPECT_TRUE(SkyChanger::_nukeSky);
    EXPECT_FLOAT_EQ(SkyChanger::_nukeTimer, 40);
}

TEST_F(ExplosionFixture, ClusterBombBurstsBelowItsHeightIntoItsBombs) {
    struct Case {
        const char* name;
        int bombs;
    };
    // Cluster0 never sets its bomb count, so it must burst like the other and release nothing.
    for (const Case& k : {Case{"Cluster3", 3}, Case{"Cluster0", 0}}) {
        SCOPED_TRACE(k.name);
        Reload();
        engine.GetPointer().Move({640, 360});
        Frames(1);
        Clusterbomb& cluster = Spawn<Clusterbomb>(k.name);
        cluster.FireWeapon(Input());
        // On the orthographic camera the drop height is fixed, and the tapped height of 5 plays no
        // part.
        EXPECT_EQ(cluster.GetTransform().Position(), Vec3(0, Clusterbomb::kDropHeight, 0));
        float lastHeight = Clusterbomb::kDropHeight;
        ASSERT_TRUE(FramesUntil([&] {
            // The height is noted on each check while the cluster is in flight, so the last value
            // kept is that of the frame before it burst.
            if (!cluster.InPool())
                lastHeight = cluster.GetTransform().Position().y;
            return cluster.InPool();
        }));
        // Recycled where it burst; the frame before, it was still above the burst height.
        float burst = cluster.GetTransform().Position().y;
        EXPECT_GE(lastHeight, Clusterbomb::kBurstHeight);
        EXPECT_LT(burst, Clusterbomb::kBurstHeight);
        // It falls less than one unit a frame, so a burst further down would mean that it came
        // late.
        EXPECT_GT(burst, Clusterbomb::kBurstHeight - 1);
        EXPECT_EQ(InUse("Bomb"), k.bombs);
        EXPECT_EQ(Explosions(), 0) << "the bombs do not set each other off";
    }
}

TEST_F(ExplosionFixture, InThreeDimensionsTheClusterBombDropsOverTheTappedPoint) {
    struct Case {
        const char* name;
        Vec2 pointer;
        std::optional<Vec3> under; // where the pointer's ray meets the scene; none: a miss
    };
    // The ground's top is at y = 0 and the wall's front at z = 3 - 0.5 = 2.5. The third pointer is
    // near the top of the screen, where the ray passes over everything.
    const Case cases[] = {
        {"ground", {}, Vec3(8, 0, 5)},
        {"front of the wall", {}, Vec3(0, 1.5f, 2.5f)},
        {"sky", {640, 710}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reload();
        Camera& camera = *Input().GetCamera();
        camera.orthographic = false;
        // The wanted point is projected to a pixel, so the input's ray has to find it again. The
        // camera must be in perspective before that, or the pixel would belong to the other
        // projection.
        engine.GetPointer().Move(k.under ? Vec2(camera.WorldToScreenPoint(*k.under)) : k.pointer);
        Frames(1);
        Clusterbomb& cluster = Spawn<Clusterbomb>("Cluster3");
        cluster.FireWeapon(Input());
        if (!k.under) {
            EXPECT_TRUE(cluster.InPool()) << "a tap on nothing fires nothing";
            Frames(60);
            EXPECT_EQ(InUse("Bomb"), 0);
            EXPECT_EQ(Explosions(), 0);
            continue;
        }
        const Vec3 under = *k.under;
        // Both heights hang on the tapped point: on the wall at y = 1.5 the drop and the burst are
        // 1.5 higher than over the ground, and the fall between them stays the same.
        const float burstAt = under.y + cluster._burstAboveTarget;
        const float fall = Clusterbomb::kDropHeight - Clusterbomb::kBurstHeight;
        EXPECT_LT(glm::distance(cluster.GetTransform().Position(),
                                Vec3(under.x, burstAt + fall, under.z)),
                  1e-2f);
        ASSERT_TRUE(FramesUntil([&] { return cluster.InPool(); }));
        const Vec3 burst = cluster.GetTransform().Position();
        EXPECT_LT(burst.y, burstAt);
        EXPECT_GT(burst.y, burstAt - 1);
        EXPECT_LT(glm::distance(Vec2(burst.x, burst.z), Vec2(under.x, under.z)), 1e-2f)
            << "straight over the point";
        int bombs = 0;
        // The bombs are found among the pool's children because their positions matter here, not
        // just their number. Those still waiting in the pool are inactive and passed over.
        for (Transform* t : Get("Pool").GetTransform().Children()) {
            GameObject& o = t->GetGameObject();
            if (o.Name() != "Bomb" || !o.ActiveSelf())
                continue;
            ++bombs;
            // No frame has run since the burst was noticed, so the bombs are still close to where
            // they were released.
            EXPECT_LT(glm::distance(o.GetTransform().Position(), burst), 1.0f);
        }
        EXPECT_EQ(bombs, 3);
    }
}

} // namespace
} // namespace sm::test
