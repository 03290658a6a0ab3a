/*
 * Checks what Instantiate makes of a template: which references are redirected, when the clone's
 * creation calls run, and where it ends up under a parent. Each test builds its template in a
 * fresh SceneFixture, clones it, and compares the clone with the original or with the shared call
 * log.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

namespace sm::test {
namespace {

TEST(Clone, ReferencesIntoTheSubtreeFollowTheCloneOthersAreKept) {
    SceneFixture f;
    GameObject& outside = f.scene->CreateObject("Outside");
    GameObject& root = f.scene->CreateTemplate("Car");
    GameObject& wheel = f.scene->CreateObject("Wheel", &root.GetTransform());
    Recorder& rootRec = f.Add(root, "root");
    Recorder& wheelRec = f.Add(wheel, "wheel");
    rootRec._target = &wheel;
    rootRec._peer = &wheelRec;
    // The list mixes one object outside the subtree with two inside it, so redirecting has to be
    // decided per element and must keep the order.
    rootRec._list = {&outside, &root, &wheel};
    wheelRec._target = &outside;
    rootRec._count = 7;

    GameObject& clone = f.scene->Instantiate(root, Vec3(5, 0, 0), math::Identity());
    auto* cr = clone.GetComponent<Recorder>();
    GameObject* cw = &clone.GetTransform().Child(0).GetGameObject();
    auto* cwr = cw->GetComponent<Recorder>();
    ASSERT_NE(cr, nullptr);
    ASSERT_NE(cwr, nullptr);
    EXPECT_EQ(cr->_target.Get(), cw);
    EXPECT_EQ(cr->_peer.Get(), cwr);
    ASSERT_EQ(cr->_list.size(), 3u);
    EXPECT_EQ(cr->_list[0].Get(), &outside);
    EXPECT_EQ(cr->_list[1].Get(), &clone);
    EXPECT_EQ(cr->_list[2].Get(), cw);
    EXPECT_EQ(cwr->_target.Get(), &outside);
    EXPECT_EQ(cr->_count, 7);
    EXPECT_EQ(clone.Name(), "Car");
    EXPECT_EQ(clone.GetTransform().Position(), Vec3(5, 0, 0));
    EXPECT_FALSE(clone.IsTemplate());
    EXPECT_FALSE(cw->IsTemplate());
    EXPECT_TRUE(cw->ActiveInHierarchy());
    // The template itself is untouched and never runs.
    EXPECT_EQ(rootRec._target.Get(), &wheel);
    EXPECT_FALSE(root.ActiveInHierarchy());
}

TEST(Clone, InactiveOriginalGivesInactiveCloneCreatedAtActivation) {
    SceneFixture f;
    GameObject& tmpl = f.scene->CreateTemplate("Fx");
    f.Add(tmpl, "fx");
    tmpl.SetActive(false);
    // Drops what the setup logged, so that the next check sees only calls caused by Instantiate.
    f.log.Take();
    GameObject& clone = f.scene->Instantiate(tmpl);
    EXPECT_TRUE(f.log.Take().empty());
    clone.SetActive(true);
    EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"fx:create", "fx:enable"}));
}

TEST(Clone, WithParentKeepsWorldPose) {
    SceneFixture f;
    GameObject& pool = f.scene->CreateObject("Pool");
    pool.GetTransform().SetPosition({0, 100, 0});
    // The pool's offset and scale must be undone in the clone's local pose: local scale 0.5 gives
    // world scale 1, and local position (0.5, -49, 1.5) gives (1, 2, 3).
    pool.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& tmpl = f.scene->CreateTemplate("Bomb");
    tmpl.GetTransform().SetPosition({1, 2, 3});
    GameObject& clone = f.scene->Instantiate(tmpl, &pool.GetTransform());
    EXPECT_NEAR(glm::distance(clone.GetTransform().Position(), Vec3(1, 2, 3)), 0, 1e-4f);
    EXPECT_NEAR(clone.GetTransform().LossyScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(clone.Parent(), &pool);
}

} // namespace
} // namespace sm::test
