#include "Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sm::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Components added to an object whose creation has already happened run their creation and
// enable calls at once; the rest of the lifecycle follows the engine's frame order.
TEST(Lifecycle, OneObjectThroughTwoFramesAndDestruction) {
    SceneFixture f;
    GameObject& o = f.scene->CreateObject("A");
    Recorder& r = f.Add(o, "a");
    EXPECT_THAT(f.log.Take(), ElementsAre("a:create", "a:enable"));

    f.Frames(2);
    EXPECT_THAT(f.log.Take(), ElementsAre("a:start", "a:fixed", "a:update", "a:late", //
                                          "a:fixed", "a:update", "a:late"));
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
    f.Add(child, "c");
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), IsEmpty()) << "nothing runs under an inactive parent";

    parent.SetActive(true);
    EXPECT_THAT(f.log.Take(), ElementsAre("c:create", "c:enable"));
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), ElementsAre("c:start", "c:fixed", "c:update", "c:late"));

    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(f.log.Take(), ElementsAre("c:disable", "c:enable")) << "created only once";
}

TEST(Lifecycle, DisabledComponentGetsNoStepsAndStartsWhenEnabled) {
    SceneFixture f;
    GameObject& o = f.scene->CreateObject("A");
    Recorder& r = f.Add(o, "a");
    r.SetEnabled(false);
    f.log.Take();
    f.Frames(2);
    EXPECT_THAT(f.log.Take(), IsEmpty());
    r.SetEnabled(true);
    f.Frames(1);
    EXPECT_THAT(f.log.Take(), ElementsAre("a:enable", "a:start", "a:fixed", "a:update", "a:late"));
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
    s.onUpdate = [&](Recorder& self) {
        if (!clone)
            clone = &self.GetScene().Instantiate(tmpl);
    };
    f.engine.Frame(f.engine.GetTime().FixedStep());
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
        if (target)
            self.GetScene().Destroy(*target);
    };
    auto* probe = f.scene->CreateObject("Probe").AddComponent<LateProbe>();
    probe->late = [&] { aliveInLate = static_cast<bool>(target); };
    f.Frames(1);
    EXPECT_TRUE(aliveInLate) << "a handle stays true until the end of the step";
    EXPECT_FALSE(target);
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

    ASSERT_TRUE(c.GetTransform().SetParent(&p.GetTransform()));
    EXPECT_NEAR(glm::distance(c.GetTransform().Position(), Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_FALSE(c.ActiveInHierarchy());
    EXPECT_THAT(f.log.Take(), ElementsAre("c:disable"));
    EXPECT_FALSE(p.GetTransform().SetParent(&c.GetTransform())) << "no cycles";
    EXPECT_EQ(f.scene->Find("P/C"), &c);
}

TEST(Lifecycle, UnloadDisablesAndDestroysEverything) {
    SceneFixture f;
    GameObject& a = f.scene->CreateObject("A");
    f.Add(a, "a");
    f.Add(f.scene->CreateObject("B", &a.GetTransform()), "b");
    f.log.Take();
    f.scene->Unload();
    EXPECT_THAT(f.log.Take(), ElementsAre("a:disable", "b:disable", "a:destroy", "b:destroy"));
    EXPECT_EQ(f.scene->ObjectCount(), 0u);
}

} // namespace
} // namespace sm::test

namespace sm::test {
namespace {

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
    f.scene->FlushDestroyed();
    EXPECT_EQ(Names(pt.Children()), "ace");
    EXPECT_EQ(pt.Find("e")->SiblingIndex(), 2);
    pt.Find("e")->SetSiblingIndex(0);
    EXPECT_EQ(Names(pt.Children()), "eac");
    EXPECT_EQ(pt.ChildCount(), 3u);
    EXPECT_EQ(f.scene->Roots().back()->Name(), "d");
    EXPECT_EQ(f.scene->Find("d")->GetTransform().SiblingIndex(), 1);
}

} // namespace
} // namespace sm::test
