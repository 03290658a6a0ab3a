#include "Recorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace sm::test {
namespace {

// A transform keeps its world matrix between moves. Every way a pose can change, its own or
// an ancestor's, must be seen by a grandchild whose matrix was asked for just before: the
// grandchild's world point is compared against the same chain worked out by hand.
TEST(Transform, KeptWorldMatrixFollowsEveryMoveAboveAndOfItself) {
    SceneFixture f;
    GameObject& root = f.scene->CreateObject("Root");
    GameObject& other = f.scene->CreateObject("Other");
    GameObject& mid = f.scene->CreateObject("Mid", &root.GetTransform());
    GameObject& leaf = f.scene->CreateObject("Leaf", &mid.GetTransform());
    Transform& r = root.GetTransform();
    Transform& m = mid.GetTransform();
    Transform& l = leaf.GetTransform();
    other.GetTransform().SetPosition({0, 7, 0});
    m.SetLocalPosition({1, 0, 0});
    l.SetLocalPosition({0, 0, 2});

    const struct {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"root moved",
         [&] {
             r.SetPosition({10, 0, 0});
         }},
        {"root turned", [&] { r.SetRotation(math::Euler(0, 90, 0)); }},
        {"root scaled",
         [&] {
             r.SetLocalScale({2, 2, 2});
         }},
        {"middle posed",
         [&] {
             m.SetLocalPose({0, 3, 0}, math::Euler(90, 0, 0));
         }},
        {"leaf posed",
         [&] {
             l.SetPose({4, 5, 6}, math::Identity());
         }},
        {"middle re-parented", [&] { m.SetParent(&other.GetTransform(), false); }},
        {"middle made a root", [&] { m.SetParent(nullptr); }},
    };
    auto chain = [](const Transform& t) {
        Mat4 m = t.LocalMatrix();
        for (const Transform* p = t.Parent(); p; p = p->Parent())
            m = p->LocalMatrix() * m;
        return m;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        (void)l.LocalToWorld(); // kept from here
        (void)m.LocalToWorld();
        c.apply();
        EXPECT_EQ(l.LocalToWorld(), chain(l));
        EXPECT_EQ(m.LocalToWorld(), chain(m));
    }
}

} // namespace
} // namespace sm::test
