/*
 * Pins down the order in which components are created, stepped, disabled and destroyed, and how
 * the object tree behaves around that. Recorders write their calls into one log shared through the
 * fixture; taking the log empties it, so each check covers just the calls since the previous take.
 * Many tests therefore take it once after setup and ignore the result. The later tests cover scene
 * reloads, child order and component lookup.
 */
#include "Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sm::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Components added to an object whose creation has already happened run their creation and
// enable calls at once; the rest of the lifecycle follows the engine's frame order.
TEST(Lifecycle, OneObjectThroughTwoFramesAndDestruction) {
    SceneFixture f;
    GameObject& o = f.scene->CreateObject("A");
    Recorder& r = f.Add(o, "a");
    EXPECT_THAT(f.log.Take(), ElementsAre("a:create", "a:enable"));

    // Start comes once, ahead of the first fixed step; the second frame repeats only the fixed,
    // update and late steps.
    f.Frames(2);
    EXPECT_THAT(f.log.Take(), ElementsAre("a:start", "a:fixed", "a:update", "a:late", //
                                          "a:fixed", "a:update", "a:late"));
    // The handle turns false when its target is gone, so it can be tested after the flush, when
    // the plain reference `r` no longer may be used.
    Ref<Recorder> ref(&r);
    f.scene->Destroy(o);
    EXPECT_TRUE(ref) << "destruction waits for the end of the step";
    f.scene->FlushDestroyed();
    EXPECT_FALSE(ref);
    EXPECT_THAT(f.log.Take(), ElementsAre("a:disable", "a:destroy"));
}

TEST(Lifecycle, InactiveObjectIsCreatedAtItsFirstActivation) {
    SceneFixture f;
    GameObject& parent = f.scene->CreateObject("Parent");
    GameObject& child = f.scene->CreateObject("Child", &parent.GetTransform());
    parent.SetActive(false);
    f.log.Take();
    // The child is itself active, but its parent is not, so even the creation call is held back.
    f.Add(child, "c");
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), IsEmpty()) << "nothing runs under an inactive parent";

    parent.SetActive(true);
    EXPECT_THAT(f.log.Take(), ElementsAre("c:create", "c:enable"));
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), ElementsAre("c:start", "c:fixed", "c:update", "c:late"));

    // With no frame in between, both switches still log their calls, which shows that they run
    // inside SetActive and not at the next step.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(f.log.Take(), ElementsAre("c:disable", "c:enable")) << "created only once";
}

TEST(Lifecycle, DisabledComponentGetsNoStepsAndStartsWhenEnabled) {
    SceneFixture f;
    GameObject& o = f.scene->CreateObject("A");
    Recorder& r = f.Add(o, "a");
    r.SetEnabled(false);
    // Discards the create, enable and disable calls, leaving the log empty for the two silent
    // frames.
    f.log.Take();
    f.Frames(2);
    EXPECT_THAT(f.log.Take(), IsEmpty());
    r.SetEnabled(true);
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), ElementsAre("a:enable", "a:start", "a:fixed", "a:update", "a:late"));
}

// The loader reads a whole scene before it begins: creation steps wait for the beginning, and
// an object read inactive gets its own at its first activation, like any other.
TEST(Lifecycle, ObjectLoadedInactiveIsCreatedAtItsFirstActivation) {
    SceneFixture f;
    // The new scene is not the current one yet, so objects can be added and switched off before
    // any of their calls run.
    std::unique_ptr<Scene> loaded = f.engine.NewScene("Loaded");
    f.Add(loaded->CreateObject("A"), "a");
    GameObject& b = loaded->CreateObject("B");
    f.Add(b, "b");
    b.SetActive(false);
    f.Add(loaded->CreateObject("C", &b.GetTransform()), "c");
    EXPECT_THAT(f.log.Take(), IsEmpty()) << "nothing runs while the scene is read";

    f.engine.SetScene(std::move(loaded));
    EXPECT_THAT(f.log.Take(), ElementsAre("a:create", "a:enable"));
    f.Frames(1);
    f.log.Take();
    b.SetActive(true);
    // Each object is created and enabled before the next one is begun, parent first; it is not one
    // pass of creates followed by one of enables.
    EXPECT_THAT(f.log.Take(), ElementsAre("b:create", "b:enable", "c:create", "c:enable"));
    f.Frames(1);
    // Both pending starts run before the first fixed step of any object. After that each pass goes
    // through a, b and c in turn, although b and c were activated later than a.
    EXPECT_THAT(f.log.Take(),
                ElementsAre("b:start", "c:start", "a:fixed", "b:fixed", "c:fixed", "a:update",
                            "b:update", "c:update", "a:late", "b:late", "c:late"));
}

// A clone made during another object's update is fully created before Instantiate returns, and
// starts only on the next tick.
TEST(Lifecycle, CloneDuringAnotherObjectsFrame) {
    SceneFixture f;
    GameObject& tmpl = f.scene->CreateTemplate("Ball");
    f.Add(tmpl, "ball");
    GameObject& spawner = f.scene->CreateObject("Spawner");
    Recorder& s = f.Add(spawner, "s");
    f.Frames(1);
    f.log.Take();

    Ref<GameObject> clone;
    // The check on the handle limits this to one clone, though the callback runs in each update of
    // the spawner. The second frame would otherwise log another creation.
    s.onUpdate = [&](Recorder& self) {
        if (!clone)
            clone = &self.GetScene().Instantiate(tmpl);
    };
    f.engine.Frame(f.engine.GetTime().FixedStep());
    // The clone's create and enable fall between the spawner's update and update-end, so they ran
    // inside Instantiate. It gets neither an update nor a late step in this frame.
    EXPECT_THAT(f.log.Take(), ElementsAre("s:fixed", "s:update", "ball:create", "ball:enable",
                                          "s:update-end", "s:late"));
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), ElementsAre("ball:start", "s:fixed", "ball:fixed", "s:update",
                                          "s:update-end", "ball:update", "s:late", "ball:late"));
    EXPECT_FALSE(clone->IsTemplate());
}

struct LateProbe : Component {
    static constexpr const char* kTypeName = "LateProbe";
    std::function<void()> late;
    // Calling an empty std::function throws, so `late` must be set before the first frame that
    // includes this component.
    void OnLateUpdate() override { late(); }
};

TEST(Lifecycle, DestroyedObjectIsSkippedForTheRestOfThePassAndGoneAfterIt) {
    SceneFixture f;
    GameObject& a = f.scene->CreateObject("A");
    GameObject& b = f.scene->CreateObject("B");
    Recorder& ra = f.Add(a, "a");
    f.Add(b, "b");
    f.Frames(1);
    f.log.Take();

    Ref<GameObject> target(&b);
    bool aliveInLate = false;
    ra.onUpdate = [&](Recorder& self) {
        // The update callback runs again in later frames, when the handle may be false and must
        // not be dereferenced.
        if (target)
            self.GetScene().Destroy(*target);
    };
    auto* probe = f.scene->CreateObject("Probe").AddComponent<LateProbe>();
    // The probe looks at the handle in the late pass, after the destroy request in the update pass
    // and before the end of the step.
    probe->late = [&] { aliveInLate = static_cast<bool>(target); };
    f.Frames(1);
    EXPECT_TRUE(aliveInLate) << "a handle stays true until the end of the step";
    EXPECT_FALSE(target);
    // The destroyed object gets no update or late step, though it was still alive during both
    // passes; its disable and destroy calls come last.
    EXPECT_THAT(f.log.Take(), ElementsAre("a:fixed", "b:fixed", "a:update", "a:update-end",
                                          "a:late", "b:disable", "b:destroy"));
}

TEST(Lifecycle, ReparentingKeepsWorldPoseAndFollowsActivation) {
    SceneFixture f;
    GameObject& p = f.scene->CreateObject("P");
    p.GetTransform().SetPosition({10, 0, 0});
    p.GetTransform().SetRotation(math::Euler(0, 90, 0));
    p.SetActive(false);
    GameObject& c = f.scene->CreateObject("C");
    c.GetTransform().SetPosition({1, 2, 3});
    f.Add(c, "c");
    f.log.Take();

    // The new parent is moved and turned by 90 degrees, so the child's local pose must change for
    // its world position to stay at (1, 2, 3).
    ASSERT_TRUE(c.GetTransform().SetParent(&p.GetTransform()));
    EXPECT_NEAR(glm::distance(c.GetTransform().Position(), Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_FALSE(c.ActiveInHierarchy());
    EXPECT_THAT(f.log.Take(), ElementsAre("c:disable"));
    EXPECT_FALSE(p.GetTransform().SetParent(&c.GetTransform())) << "no cycles";
    EXPECT_EQ(f.scene->Find("P/C"), &c);
}

/// A static field of a game class: scene loads leave it alone.
struct Tally : Component {
    static constexpr const char* kTypeName = "Tally";
    static inline int created = 0;
    void OnCreate() override { ++created; }
};

// A reload asked for during a frame happens at its end: every object, template and scheduled
// call of the old scene goes with it, and only static fields carry over.
TEST(SceneLoad, ReloadDiscardsObjectsTemplatesAndCallsButNotStaticFields) {
    SceneFixture f;
    // Runs once per load and builds a new scene each time. The recorder is labelled with the
    // scene's name, hence the "Level:" prefix in the log.
    f.engine.SetSceneSource([&](Engine& engine, const std::string& name) {
        std::unique_ptr<Scene> scene = engine.NewScene(name);
        GameObject& keeper = scene->CreateObject("Keeper");
        f.Add(keeper, name);
        keeper.AddComponent<Tally>();
        scene->CreateTemplate("Spark");
        return scene;
    });
    // The counter outlives a single test run, so it is reset here for the final count of 2, one
    // per load.
    Tally::created = 0;
    // Outside a frame the scene is in place as soon as this returns, since the next lines already
    // use its objects.
    f.engine.LoadScene("Level");
    Scene& first = *f.engine.CurrentScene();
    Ref<GameObject> keeper(first.Find("Keeper"));
    Ref<GameObject> spark(first.Template("Spark"));
    Ref<GameObject> clone(&first.Instantiate(*spark));
    Recorder& r = *keeper->GetComponent<Recorder>();
    r.InvokeRepeating("Ping", 0, 0.02f);
    // This callback belongs to the old scene's recorder. The new recorder has none, so the reload
    // does not repeat in the following frames.
    r.onUpdate = [&](Recorder&) { f.engine.LoadScene("Level"); };
    f.log.Take();

    f.Frames(1);
    EXPECT_THAT(f.log.Take(),
                ElementsAre("Level:start", "Level:fixed", "Level:update", "Level:update-end",
                            "Level:ping", "Level:late", "Level:disable", "Level:destroy",
                            "Level:create", "Level:enable"))
        << "the old scene finishes its frame, then the new one is made";
    EXPECT_FALSE(keeper);
    EXPECT_FALSE(spark);
    EXPECT_FALSE(clone);
    Scene& second = *f.engine.CurrentScene();
    ASSERT_NE(second.Template("Spark"), nullptr);
    // Only the new Keeper counts; the Spark template exists too but is not a live object.
    EXPECT_EQ(second.LiveObjectCount(), 1u) << "the clone went with its scene";

    f.Frames(5);
    EXPECT_THAT(f.log.Take(), Not(Contains("Level:ping")));
    EXPECT_EQ(Tally::created, 2);
}

TEST(Lifecycle, UnloadDisablesAndDestroysEverything) {
    SceneFixture f;
    GameObject& a = f.scene->CreateObject("A");
    f.Add(a, "a");
    f.Add(f.scene->CreateObject("B", &a.GetTransform()), "b");
    f.log.Take();
    f.scene->Unload();
    // Disabling is finished for both objects before either is destroyed, with the parent ahead of
    // the child in each pass.
    EXPECT_THAT(f.log.Take(), ElementsAre("a:disable", "b:disable", "a:destroy", "b:destroy"));
    EXPECT_EQ(f.scene->ObjectCount(), 0u);
}

} // namespace
} // namespace sm::test

namespace sm::test {
namespace {

// Joins the names in list order, so that one string comparison checks both which children are left
// and their order.
std::string Names(const std::vector<Transform*>& list) {
    std::string s;
    for (Transform* t : list)
        s += t->GetGameObject().Name();
    return s;
}

// Crowds of objects leave their parent one by one (debris, unload); the order of the rest
// must hold, and so must sibling indices.
TEST(Hierarchy, ChildOrderSurvivesRemovalsAndMoves) {
    SceneFixture f;
    GameObject& p = f.scene->CreateObject("P");
    for (const char* n : {"a", "b", "c", "d", "e"})
        f.scene->CreateObject(n, &p.GetTransform());
    Transform& pt = p.GetTransform();
    f.scene->Destroy(pt.Find("b")->GetGameObject());
    pt.Find("d")->SetParent(nullptr);
    // Destroy takes effect at the flush, so the children are read only after it. With b destroyed
    // and d moved to the root, e drops from index 4 to 2.
    f.scene->FlushDestroyed();
    EXPECT_EQ(Names(pt.Children()), "ace");
    EXPECT_EQ(pt.Find("e")->SiblingIndex(), 2);
    pt.Find("e")->SetSiblingIndex(0);
    EXPECT_EQ(Names(pt.Children()), "eac");
    EXPECT_EQ(pt.ChildCount(), 3u);
    EXPECT_EQ(f.scene->Roots().back()->Name(), "d");
    // Root objects have sibling indices as well: P is 0, and d, appended when it lost its parent,
    // is 1.
    EXPECT_EQ(f.scene->Find("d")->GetTransform().SiblingIndex(), 1);
}

// Components are found on the object, below it (on active objects only unless asked), above
// it, and across the scene, where templates and components on their way out are never found.
TEST(Hierarchy, ComponentsAreFoundBelowAboveAndAcrossTheScene) {
    SceneFixture f;
    GameObject& root = f.scene->CreateObject("Root");
    GameObject& off = f.scene->CreateObject("Off", &root.GetTransform());
    GameObject& leaf = f.scene->CreateObject("Leaf", &off.GetTransform());
    GameObject& hand = f.scene->CreateObject("Hand", &leaf.GetTransform());
    Recorder& offRec = f.Add(off, "off");
    Recorder& leafRec = f.Add(leaf, "leaf");
    Recorder& otherRec = f.Add(f.scene->CreateObject("Other"), "other");
    f.Add(f.scene->CreateTemplate("T"), "t");
    // Switching off this one object also makes Leaf and Hand inactive in the hierarchy, so Other
    // holds the only recorder on an active, non-template object.
    off.SetActive(false);

    EXPECT_EQ(root.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &offRec);
    EXPECT_THAT(root.GetComponentsInChildren<Recorder>(true), ElementsAre(&offRec, &leafRec));
    // The search upwards stops at the nearest match, Leaf before Off, and finds it although the
    // branch is inactive.
    EXPECT_EQ(hand.GetComponentInParent<Recorder>(), &leafRec);
    EXPECT_EQ(root.GetComponentInParent<Recorder>(), nullptr);
    EXPECT_THAT(f.scene->FindObjectsOfType<Recorder>(), ElementsAre(&otherRec));
    EXPECT_THAT(f.scene->FindObjectsOfType<Recorder>(true),
                ElementsAre(&offRec, &leafRec, &otherRec));

    // No flush follows: a component is out of reach for searches as soon as its destruction is
    // requested. The two other recorders sit on inactive objects, so the result is null.
    f.scene->Destroy(otherRec);
    EXPECT_EQ(f.scene->FindObjectOfType<Recorder>(), nullptr);
}

} // namespace
} // namespace sm::test
