// The physics components in a real scene read from level data: bodies, colliders, contacts
// and triggers reaching components, code moving bodies, activation, compounds and layers.

#include "engine/data/LevelData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sm {
namespace {

/// Counts what reaches its object, and can destroy its object on the first contact.
class Listener : public Component {
public:
    // Scene text asks for the component by this string in its "type" entry.
    static constexpr const char* kTypeName = "Listener";
    // Set from the scene text. Left out, it stays false and the listener only counts.
    bool _destroyOnContact = false;
    int contacts = 0, enters = 0, stays = 0, exits = 0;
    // Holds only the latest contact, as each new one overwrites it. Its contents mean something
    // only once contacts is above zero, so tests check the count first.
    Collision last;
    // Ties the key in the scene text to the member. The counters are not listed, so they start
    // from their initializers.
    static void Describe(Fields<Listener>& f) {
        f.Field("_destroyOnContact", &Listener::_destroyOnContact);
    }
    void OnCollisionEnter(const Collision& c) override {
        ++contacts;
        // Count and copy come before the destruction below, so the record is complete before the
        // object is asked to go.
        last = c;
        if (_destroyOnContact)
            GetScene().Destroy(GetGameObject());
    }
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

// Googletest builds a new fixture for each test, so no scene or body carries over. The engine must
// stay declared above data, because members are initialized in order and data's initializer uses
// it.
struct PhysicsScene : ::testing::Test {
    Engine engine;
    LevelData& data = LevelData::Install(engine, SMITHEREENS_TEST_DATA_DIR);
    PhysicsScene() {
        // Both the physics components and Listener must be known before the first Load, since
        // scene text refers to them by name.
        InstallPhysics(engine, data);
        data.Register<Listener>();
    }
    // Builds a whole scene from two pieces of JSON and makes it the engine's current one. The
    // pieces are pasted in unchecked, so objects must be a complete array and settings a complete
    // object. A LoadError passes straight through to the test.
    Scene& Load(const std::string& objects, const std::string& settings = "{}") {
        engine.SetScene(data.LoadSceneText(
            engine, "T", R"({"settings": )" + settings + R"(, "objects": )" + objects + "}",
            "t.json"));
        return *engine.CurrentScene();
    }
    void Run(float seconds) {
        // Adding a half before the cast rounds to the nearest whole frame, so a product that lands
        // just under an integer loses none. Run(2.5f) gives 125 frames and Run(0.02f) exactly one.
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i)
            engine.Frame(0.02f);
    }
    // Takes a path such as "Car/Roof" to reach children. The result of Find is dereferenced
    // unchecked, so the object must exist; a test that expects it gone calls Find itself.
    GameObject& Get(const char* path) { return *engine.CurrentScene()->Find(path); }
};

// With no position given, the box's top lies at y 0.5, so a unit box rests with its center at 1.
// It has no Rigidbody, and its Listener lets tests see the static side of a contact.
constexpr const char* kGround =
    R"({"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]},
                                          {"type": "Listener"}]})";

TEST_F(PhysicsScene, ADroppedBoxLandsAndBothSidesHearTheContact) {
    Scene& s = Load(std::string("[") + kGround + R"(,
        {"name": "Crate", "position": [0, 5.5, 0], "components": [
            {"type": "Rigidbody", "mass": 2}, {"type": "BoxCollider"}, {"type": "Listener"}]}])");
    // Falling 4.5 units takes just under a second, which leaves about two for the crate to settle.
    Run(3);
    GameObject& crate = Get("Crate");
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f) << "resting on the ground's top";
    auto* l = crate.GetComponent<Listener>();
    ASSERT_GE(l->contacts, 1);
    EXPECT_EQ(l->last.gameObject, &Get("Ground"));
    // The ground has only a collider, so the contact names its object but no body.
    EXPECT_EQ(l->last.rigidbody, nullptr);
    // Fallen 4.5 units: about 9.4 units/s at impact; the impulse stops 2 kg of it.
    float v = std::sqrt(2 * 9.81f * 4.5f);
    // One frame of gravity changes the speed by about 0.2, so the speed at impact may miss the
    // ideal by that much. The tolerance of 0.5 covers it.
    EXPECT_NEAR(glm::length(l->last.relativeVelocity), v, 0.5f);
    // Momentum at impact is 2 * 9.4, about 18.8, and the check allows a fifth of that either way.
    EXPECT_NEAR(glm::length(l->last.impulse), 2 * v, 0.2f * 2 * v);
    EXPECT_GE(Get("Ground").GetComponent<Listener>()->contacts, 1);
    EXPECT_EQ(Get("Ground").GetComponent<Listener>()->last.rigidbody,
              crate.GetComponent<Rigidbody>());
    Json report;
    for (auto& sys : s.Systems())
        sys->Report(report);
    // The crate may or may not have gone to sleep by now, so only the sum is fixed. It is 1
    // because the ground's collider does not count as a rigidbody.
    EXPECT_EQ(report["rigidbodiesAwake"].get<int>() + report["rigidbodiesAsleep"].get<int>(), 1);
}

TEST_F(PhysicsScene, CodeMovesBodiesAndActivationTakesThemOutAndBack) {
    Scene& s = Load(std::string("[") + kGround + R"(,
        {"name": "Ball", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]}])");
    PhysicsSystem& physics = *PhysicsSystem::Of(s);
    GameObject& ball = Get("Ball");
    ball.GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
    Run(1);
    EXPECT_NEAR(ball.GetTransform().Position().x, 1.0f, 0.05f);

    ball.GetTransform().SetPosition({-5, 3, 0});
    Run(0.5f);
    // The velocity of 1 survives the move: half a second on from -5 gives -4.5. A lost velocity
    // would leave it at -5, an ignored move near 1.5.
    EXPECT_NEAR(ball.GetTransform().Position().x, -4.5f, 0.05f) << "moved by code, then on";

    RayHit hit;
    // The ray starts at y 10 and reaches down to -10, so it would meet the ball at height 3 before
    // the ground below it.
    ASSERT_TRUE(physics.Raycast({-4.5f, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.gameObject, &ball);
    ball.SetActive(false);
    Run(0.1f);
    ASSERT_TRUE(physics.Raycast({-4.5f, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.gameObject, &Get("Ground")) << "an inactive object is out of the world";
    // Moved while it is out of the world, so activation has to place the body by the object's
    // present transform and not by where it left.
    ball.GetTransform().SetPosition({7, 3, 0});
    ball.SetActive(true);
    // Zeroed so that the result does not hang on whether the earlier velocity outlives
    // deactivation.
    ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    Run(0.1f);
    ASSERT_TRUE(physics.Raycast({7, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.gameObject, &ball) << "back where its object now stands";
}

// Bodies hanging from a turned, scaled parent (as loose pieces hang from their building), one
// of them carrying a body of its own: every object ends each step where its body stands.
TEST_F(PhysicsScene, BodiesBelowOtherObjectsAndBodiesStandWhereTheirBodiesAre) {
    // The parent's turn and uneven scale make local and world poses differ, so a mix-up of the two
    // shows at once. Inner hangs below A, which has a body too: when A falls, its transform would
    // drag Inner along unless Inner's is set again from its own body.
    Scene& s = Load(R"([{"name": "Building", "position": [3, 1, -2], "rotation": [0, 40, 10],
        "scale": [2, 1, 0.5], "children": [
            {"name": "A", "position": [0, 4, 0], "components": [
                {"type": "Rigidbody"}, {"type": "BoxCollider"}],
             "children": [{"name": "Inner", "position": [0, 3, 0], "components": [
                {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]}]},
            {"name": "B", "position": [2, 5, 0], "components": [
                {"type": "Rigidbody"}, {"type": "BoxCollider"}]}]}])");
    PhysicsWorld& world = PhysicsSystem::Of(s)->World();
    // Inner drifts sideways without gravity while A falls, and B spins. Since the bodies move
    // apart from each other, a child that merely followed its parent would fail the comparison.
    Get("Building/A/Inner").GetComponent<Rigidbody>()->SetVelocity({3, 0, 1});
    Get("Building/B").GetComponent<Rigidbody>()->SetAngularVelocity({0, 2, 1});
    const float startY = Get("Building/B").GetTransform().Position().y;
    // Checked after every single frame rather than once at the end, so an error that lasts one
    // step or builds up slowly is caught with its frame number.
    for (int frame = 0; frame < 25; ++frame) {
        Run(0.02f);
        for (const char* path : {"Building/A", "Building/A/Inner", "Building/B"}) {
            const Transform& t = Get(path).GetTransform();
            const Pose body = world.GetPose(Get(path).GetComponent<Rigidbody>()->Body());
            ASSERT_LT(glm::distance(t.Position(), body.position), 1e-4f) << path << " " << frame;
            // Degrees; the rotation is taken through the parent and back in floats.
            ASSERT_LT(math::Angle(t.Rotation(), body.rotation), 0.1f) << path << " " << frame;
        }
    }
    // Half a second of free fall is about 1.2 units. Without this, a world in which nothing moved
    // would pass all the comparisons above.
    EXPECT_LT(Get("Building/B").GetTransform().Position().y, startY - 1) << "it fell";
}

TEST_F(PhysicsScene, ChildCollidersJoinTheirParentsBody) {
    // Roof has no Rigidbody of its own, so its box becomes part of the shape of the nearest one
    // above it, the car's.
    Scene& s = Load(R"([{"name": "Car", "position": [0, 2, 0], "components": [
            {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider", "size": [2, 1, 4]}],
        "children": [{"name": "Roof", "position": [0, 1, 0], "layer": 5,
                      "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]}])");
    PhysicsSystem& physics = *PhysicsSystem::Of(s);
    RayHit hit;
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.gameObject, &Get("Car/Roof"));
    // The hit names the child as the object but the parent's component as the body.
    EXPECT_EQ(hit.rigidbody, Get("Car").GetComponent<Rigidbody>());
    // The car's height 2, plus the roof's offset 1, plus half the roof's size gives 3.5.
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
    // The roof keeps its own layer inside the compound: masking out both layers hits nothing.
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, LayerMask{~((1u << 5) | 1u)}));
    // With only the roof's layer masked out, the ray goes on through it to the car's own box,
    // which stayed on layer 0.
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, LayerMask{~(1u << 5)}));
    EXPECT_EQ(hit.gameObject, &Get("Car"));
    Get("Car").GetComponent<Rigidbody>()->SetVelocity({0, 0, 2});
    Run(1);
    // After a second at 2 units/s the roof spans z 1.5 to 2.5, so a ray at z 2 meets it. At its
    // old place, up to z 0.5, the ray would miss it.
    ASSERT_TRUE(physics.Raycast({0, 10, 2}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.gameObject, &Get("Car/Roof")) << "the roof moved with the body";
    EXPECT_NEAR(Get("Car/Roof").GetTransform().Position().z, 2.0f, 0.05f);
}

// A body's child colliders are its shape, but each stays itself in callbacks: the solid nose's
// contact reaches the nose (and the body's own object), the trigger sensor only senses.
TEST_F(PhysicsScene, ChildCollidersKeepTheirObjectAndTriggerFlagInCallbacks) {
    Load(R"([{"name": "Wall", "position": [5, 0, 0], "components": [
                {"type": "BoxCollider", "size": [0.5, 4, 4]}, {"type": "Listener"}]},
             {"name": "Cart", "components": [
                {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"},
                {"type": "Listener"}],
              "children": [
                {"name": "Nose", "position": [1, 0, 0], "components": [
                    {"type": "BoxCollider", "size": [1, 0.5, 0.5]}, {"type": "Listener"}]},
                {"name": "Sensor", "position": [2.5, 0, 0], "components": [
                    {"type": "SphereCollider", "radius": 0.5, "isTrigger": true},
                    {"type": "Listener"}]}]}])");
    // The nose's front starts at x 1.5 and the wall's face is at 4.75. At 2 units/s the gap of
    // 3.25 closes after about 1.6 of the 2.5 seconds.
    Get("Cart").GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    Run(2.5f); // the sensor reaches the wall after 1 unit, the nose after 3.25
    auto* wall = Get("Wall").GetComponent<Listener>();
    auto* cart = Get("Cart").GetComponent<Listener>();
    auto* nose = Get("Cart/Nose").GetComponent<Listener>();
    auto* sensor = Get("Cart/Sensor").GetComponent<Listener>();
    EXPECT_EQ(sensor->enters, 1);
    EXPECT_EQ(sensor->contacts, 0) << "a trigger child does not collide";
    // The wall is an ordinary solid collider, yet it also hears the trigger that entered it.
    EXPECT_EQ(wall->enters, 1);
    ASSERT_EQ(nose->contacts, 1);
    EXPECT_EQ(nose->last.gameObject, &Get("Wall"));
    // One touch is delivered to the nose and to the cart, once each.
    EXPECT_EQ(cart->contacts, 1) << "the body's object hears its children's contacts";
    // Still a single contact on the wall's side, even though two objects on the other side are
    // told of it.
    ASSERT_EQ(wall->contacts, 1);
    // From the wall's side, object and collider name the child that touched, while the body is the
    // one the child belongs to.
    EXPECT_EQ(wall->last.gameObject, &Get("Cart/Nose"));
    EXPECT_EQ(wall->last.collider, Get("Cart/Nose").GetComponent<Collider>());
    EXPECT_EQ(wall->last.rigidbody, Get("Cart").GetComponent<Rigidbody>());
    // The nose touches when the cart is at 3.25. The cart's own box would reach the wall only at
    // 4.25, so staying below 3.5 shows that the child's shape did the stopping.
    EXPECT_LT(Get("Cart").GetTransform().Position().x, 3.5f) << "stopped by the nose";
}

// Deactivated, an object's body, colliders and joints leave the world; activated, they come
// back where the object stands by then. A static collider follows its object when moved.
TEST_F(PhysicsScene, ActivationTakesJointsAndStaticCollidersOutAndBack) {
    // The joint names no other body, so it holds the lamp to the world. The post has a collider
    // alone and is therefore static.
    Scene& s = Load(R"([{"name": "Lamp", "position": [0, 5, 0], "components": [
                            {"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "FixedJoint"}]},
                        {"name": "Post", "position": [5, 0, 0], "components": [
                            {"type": "BoxCollider"}]}])");
    PhysicsSystem& physics = *PhysicsSystem::Of(s);
    GameObject& lamp = Get("Lamp");
    GameObject& post = Get("Post");
    // True only when the object is the first thing under a point 10 above the given place. False
    // therefore covers both an empty place and one where something else is hit first.
    auto found = [&](const Vec3& at, GameObject* object) {
        RayHit hit;
        return physics.Raycast(at + Vec3(0, 10, 0), {0, -1, 0}, 20, hit) &&
               hit.gameObject == object;
    };
    Run(0.5f);
    ASSERT_TRUE(found({0, 5, 0}, &lamp));
    ASSERT_TRUE(found({5, 0, 0}, &post));

    lamp.SetActive(false);
    post.SetActive(false);
    Run(0.1f);
    EXPECT_FALSE(found({0, 5, 0}, &lamp));
    EXPECT_FALSE(found({5, 0, 0}, &post));

    // Both are moved while out of the world. A joint that kept its old anchor would pull the lamp
    // back towards height 5.
    lamp.GetTransform().SetPosition({0, 8, 0});
    post.GetTransform().SetPosition({10, 0, 0});
    lamp.SetActive(true);
    post.SetActive(true);
    Run(1);
    // Without the joint, a second of falling would have taken the lamp almost 5 units down.
    EXPECT_NEAR(lamp.GetTransform().Position().y, 8.0f, 0.05f) << "held again where it now is";
    EXPECT_TRUE(found({10, 0, 0}, &post));

    post.GetTransform().SetPosition({15, 0, 0});
    // This time the post is active while it moves, and one frame must be enough for its collider
    // to catch up.
    Run(0.02f);
    EXPECT_TRUE(found({15, 0, 0}, &post));
    // The old place must be empty as well, which shows the collider was moved and not added a
    // second time.
    EXPECT_FALSE(found({10, 0, 0}, &post));
}

TEST_F(PhysicsScene, TriggersTellBothSidesEnterStayAndExit) {
    Load(R"([{"name": "Zone", "components": [
                {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "Listener"}]},
             {"name": "Ball", "position": [-3, 0, 0], "components": [
                {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.25},
                {"type": "Listener"}]}])");
    // The ball of radius 0.25 overlaps the zone while its center is between -1.25 and 1.25. It
    // starts at -3 and ends near 4.5, so it enters and leaves within the run.
    Get("Ball").GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    Run(2.5f);
    // Static zone and moving ball must count the same events; the trace tells which of them
    // failed.
    for (const char* name : {"Zone", "Ball"}) {
        SCOPED_TRACE(name);
        auto* l = Get(name).GetComponent<Listener>();
        EXPECT_EQ(l->enters, 1);
        EXPECT_EQ(l->exits, 1);
        // Those 2.5 units take about 0.83 seconds, or some 41 frames, so the bound leaves plenty
        // of room.
        EXPECT_GT(l->stays, 20); // about 2.5 units at 3 units/s
        EXPECT_EQ(l->contacts, 0) << "a trigger does not collide";
    }
}

TEST_F(PhysicsScene, LayersThatIgnoreEachOtherPassThrough) {
    // The settings give names to layers 12 and 13, and both the objects and the ignored pair then
    // refer to them by name.
    Load(
        std::string("[") +
            R"({"name": "Ground", "layer": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Ghost", "layer": "Ghosts", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody"}, {"type": "BoxCollider"}]}])",
        R"({"layers": {"12": "Ground", "13": "Ghosts"}, "physics": {"ignore": [["Ghosts", "Ground"]]}})");
    Run(1.5f);
    // On the ground the box would rest at 1. Falling freely for 1.5 seconds takes it about 11
    // units down, far past the limit.
    EXPECT_LT(Get("Ghost").GetTransform().Position().y, -2.0f);
}

TEST_F(PhysicsScene, DestroyingItselfInItsContactCallbackIsSafe) {
    // The eggs' centers are only 0.2 apart, so they can touch each other as well as the ground.
    // One egg's callback may then destroy an object that the other's contact still names.
    Scene& s = Load(std::string("[") + kGround + R"(,
        {"name": "Egg", "position": [0, 2, 0], "components": [
            {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "Listener", "_destroyOnContact": true}]},
        {"name": "Egg2", "position": [0.2, 2, 0], "components": [
            {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "Listener", "_destroyOnContact": true}]}])");
    Run(2);
    // Find is called directly because Get would dereference the null expected here.
    EXPECT_EQ(s.Find("Egg"), nullptr);
    EXPECT_EQ(s.Find("Egg2"), nullptr);
    RayHit hit;
    // The objects being gone is not enough: the ray shows that their bodies no longer stand in the
    // physics world either.
    ASSERT_TRUE(PhysicsSystem::Of(s)->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.gameObject, s.Find("Ground"));
}

TEST_F(PhysicsScene, AFixedJointHoldsABodyToTheWorldUntilItIsDestroyed) {
    Scene& s = Load(R"([{"name": "Lamp", "position": [0, 5, 0], "components": [
        {"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "FixedJoint"}]}])");
    Run(1);
    EXPECT_NEAR(Get("Lamp").GetTransform().Position().y, 5.0f, 0.05f);
    // Only the component is destroyed. The lamp and its body stay, and gravity takes over in the
    // next second.
    s.Destroy(*Get("Lamp").GetComponent<FixedJoint>());
    Run(1);
    EXPECT_LT(Get("Lamp").GetTransform().Position().y, 1.0f);
}

TEST_F(PhysicsScene, AJointConnectedRightAfterItsBodyMovedHoldsItWhereItWasMoved) {
    // A disabled joint on a body without gravity, moved by code and connected in the same
    // step, the way a thing stuck on where it was placed is: it holds from the new place, to
    // the world and then to a falling body.
    Load(R"([{"name": "Tag", "components": [{"type": "Rigidbody", "useGravity": false},
               {"type": "BoxCollider", "size": [0.2, 0.2, 0.2], "isTrigger": true},
               {"type": "FixedJoint", "enabled": false}]},
             {"name": "Crate", "position": [10, 5, 0], "components": [
               {"type": "Rigidbody"}, {"type": "BoxCollider"}]}])");
    // Lets the tag stand at the origin for a few frames, so there is an old body pose that a joint
    // could wrongly pick up.
    Run(0.1f);
    GameObject& tag = Get("Tag");
    auto& joint = *tag.GetComponent<FixedJoint>();
    tag.GetTransform().SetPosition({-4, 3, 0});
    // No frame runs between the move and this call, so the joint must go by the transform just
    // set. Null means the world, and connecting makes the joint hold although the scene text left
    // it disabled.
    joint.Connect(nullptr);
    Run(0.5f);
    EXPECT_LT(glm::distance(tag.GetTransform().Position(), Vec3(-4, 3, 0)), 0.01f);

    GameObject& crate = Get("Crate");
    // Half the crate plus half the tag is 0.5 + 0.1, so the tag sits right against the crate's
    // face. The crate is already falling, hence its position is read here and not assumed.
    tag.GetTransform().SetPosition(crate.GetTransform().Position() + Vec3(0, 0, -0.6f));
    // Replaces the hold on the world; were that one kept, the tag would stay pinned where it was.
    joint.Connect(crate.GetComponent<Rigidbody>());
    Run(0.5f);
    EXPECT_LT(crate.GetTransform().Position().y, 4) << "the crate fell";
    // The tag is held in the crate's frame (the pair turns as it falls: only the crate has
    // gravity).
    const Transform& frame = crate.GetTransform();
    // Turning the world offset back by the crate's rotation gives the offset in the crate's own
    // frame, which stays at -0.6 along z however the pair tumbles.
    EXPECT_LT(glm::distance(glm::inverse(frame.Rotation()) *
                                (tag.GetTransform().Position() - frame.Position()),
                            Vec3(0, 0, -0.6f)),
              0.02f)
        << "and took the tag along";
}

TEST_F(PhysicsScene, BadPhysicsSettingsNameThePlace) {
    EXPECT_THROW(
        {
            try {
                // No layer is called "Nope", so the first pair in the list cannot be resolved.
                Load("[]", R"({"physics": {"ignore": [["Nope", 0]]}})");
            } catch (const LoadError& e) {
                // The message has to lead to the entry at fault: its path through the settings,
                // ending in the pair's index.
                EXPECT_NE(std::string(e.what()).find("/settings/physics/ignore/0"),
                          std::string::npos)
                    << e.what();
                // Thrown on so that the surrounding EXPECT_THROW still sees the exception;
                // swallowed here, it would count as nothing thrown.
                throw;
            }
        },
        LoadError);
    // "x" is an axis but "w" is not, and one bad letter must reject the whole value.
    EXPECT_THROW(Load(R"([{"components": [{"type": "Rigidbody", "freezeRotation": "xw"}]}])"),
                 LoadError);
}

} // namespace
} // namespace sm
