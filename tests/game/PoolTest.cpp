/*
 * Checks how pooled objects are created in batches, handed out and taken back, and how pooled
 * effects send themselves back after a time. Each fixture loads a small scene from JSON text with
 * a pool in it, and its Take() asks that pool for a clone of a template's component. A recycled
 * clone goes to the end of its queue, so the tests count how many others come out before the same
 * pointer turns up again. The effect tests let frames of 1/60 s go by and look at whether the
 * object is still active. The pool's instance and queues are static and outlive a scene, so a
 * newly loaded pool has to start them afresh.
 */
#include "GameFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/frame/PoolManager.h"

#include <set>

namespace sm::test {
namespace {

/// A pooled crate that counts its initialisations.
class Crate : public Recyclable {
public:
    static constexpr const char* kTypeName = "Crate";
    // Goes up by one each time the crate is handed out, so a reused crate shows 2.
    int initialised = 0;
    static void Describe(Fields<Crate>& f) { Recyclable::Describe(f); }
    void Initialise() override { ++initialised; }
};

struct PoolFixture : GameFixture {
    PoolManager* pool = nullptr;
    Crate* prototype = nullptr;

    PoolFixture() {
        // Registered before Load, because the scene text names the type.
        data->Register<Crate>();
        Load(R"({
          "templates": {"Crate": {"name": "Crate", "components": [
              {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}, {"type": "Crate"}]}},
          "objects": [{"name": "Pool", "position": [0, -100, 0], "components": [{"type": "PoolManager"}]}]})");
        pool = PoolManager::Instance.Get();
        // The template's own component, which serves as the pattern for the clones and is not
        // itself handed out.
        prototype = S().Template("Crate")->GetComponent<Crate>();
    }
    Crate* Take(Vec3 at = Vec3(0)) { return pool->NewObject(prototype, at, math::Identity()); }
};

TEST_F(PoolFixture, QueuesFillInBatchesAndHandOutFirstInFirstOut) {
    ASSERT_NE(pool, nullptr);
    std::vector<Crate*> out;
    // The first request makes a batch of ten and these ten takes use it up exactly, so the count
    // stays at 10.
    for (int i = 0; i < 10; ++i)
        out.push_back(Take());
    EXPECT_EQ(pool->Stats().at("Crate").created, 10);
    out.push_back(Take());
    EXPECT_EQ(pool->Stats().at("Crate").created, 20) << "the eleventh asks for a new batch";
    EXPECT_EQ(pool->Stats().at("Crate").inUse, 11);
    for (Crate* c : out) {
        EXPECT_TRUE(c->GetGameObject().ActiveInHierarchy());
        EXPECT_EQ(c->GetGameObject().Name(), "Crate");
        EXPECT_EQ(c->GetGameObject().Parent(), &Get("Pool"));
        EXPECT_EQ(c->initialised, 1);
    }
    // Returned first, handed out again after the nine clones still waiting.
    out[0]->Recycle();
    EXPECT_FALSE(out[0]->GetGameObject().ActiveSelf());
    std::vector<Crate*> next;
    // Eleven of the twenty were taken, so nine wait ahead of out[0] and it is the tenth to come
    // out, with no new batch needed.
    for (int i = 0; i < 10; ++i)
        next.push_back(Take());
    EXPECT_EQ(next.back(), out[0]);
    EXPECT_EQ(out[0]->initialised, 2);
    EXPECT_EQ(pool->Stats().at("Crate").created, 20);
}

TEST_F(PoolFixture, AReturnToAnEmptyQueueWaitsBehindAFreshBatch) {
    std::vector<Crate*> out;
    for (int i = 0; i < 10; ++i)
        out.push_back(Take());
    // All ten are out, so the queue is empty. The return itself makes the fresh batch and then
    // joins the end, which is why the count is 20 before anything else is taken.
    out[3]->Recycle();
    EXPECT_EQ(pool->Stats().at("Crate").created, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(Take(), out[3]);
    EXPECT_EQ(Take(), out[3]);
}

TEST_F(PoolFixture, ReturnedBodiesComeBackAtRestWhereAsked) {
    Crate* c = Take({1, 2, 3});
    auto* rb = c->GetGameObject().GetComponent<Rigidbody>();
    rb->SetVelocity({5, 0, 0});
    rb->SetAngularVelocity({0, 3, 0});
    Frames(3);
    c->Recycle();
    // The first take left nine of its batch waiting ahead of the returned crate; these nine takes
    // bring it to the front.
    for (int i = 0; i < 9; ++i)
        Take();
    Crate* again = Take({7, 8, 9});
    ASSERT_EQ(again, c);
    EXPECT_EQ(rb->Velocity(), Vec3(0));
    EXPECT_EQ(rb->AngularVelocity(), Vec3(0));
    EXPECT_EQ(c->GetTransform().Position(), Vec3(7, 8, 9));
    // A frame of physics would pull the object back if only its transform had been moved. Gravity
    // is off in the template, so nothing else moves it.
    Frames(1);
    EXPECT_NEAR(glm::distance(c->GetTransform().Position(), Vec3(7, 8, 9)), 0, 1e-4f)
        << "the body went where its object was put";
}

TEST_F(PoolFixture, ASecondReturnIsIgnored) {
    Crate* c = Take();
    c->Recycle();
    c->Recycle();
    std::set<Crate*> seen;
    // Nine fresh crates come first and then the returned one. Had it been queued twice, the
    // eleventh take would give it again and the insert would fail.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(seen.insert(Take()).second) << "one object handed out twice";
}

TEST_F(PoolFixture, ANewPoolStartsWithEmptyQueues) {
    Take();
    Load(
        R"({"objects": [{"name": "Pool", "components": [{"type": "PoolManager", "_initialPoolSize": 3}]}]})");
    // Empty in spite of the pool size of 3: clones are made on the first request and not at load.
    EXPECT_TRUE(PoolManager::_recycledPool.empty());
    EXPECT_EQ(PoolManager::Instance.Get(), Get("Pool").GetComponent<PoolManager>());
}

} // namespace
} // namespace sm::test

#include "game/frame/GfxEffect.h"

namespace sm::test {
namespace {

struct EffectFixture : GameFixture {
    PoolManager* pool = nullptr;
    EffectFixture() {
        Load(R"({
          "templates": {
            "Dust": {"name": "Dust", "components": [
                {"type": "ParticleSystem", "playOnAwake": false, "duration": 2, "rateOverTime": 20},
                {"type": "GfxEffect", "_timeBeforeRecycle": 0.5}]},
            "Smoke": {"name": "Smoke", "components": [
                {"type": "ParticleSystem", "playOnAwake": false},
                {"type": "GfxEffect", "_timeBeforeRecycle": 0.5, "_delayBeforeCallRecyle": 0.25}]},
            "Scorch": {"name": "Scorch", "components": [
                {"type": "GfxEffect", "_timeBeforeRecycle": 0.00005}]},
            "Flash": {"name": "Flash", "components": [
                {"type": "GfxEffect", "_timeBeforeRecycle": 0.0001}]}},
          "objects": [{"name": "Pool", "components": [{"type": "PoolManager", "_initialPoolSize": 2}]}]})");
        pool = PoolManager::Instance.Get();
    }
    GfxEffect* Take(const char* name) {
        return pool->NewObject(S().Template(name)->GetComponent<GfxEffect>(), Vec3(0),
                               math::Identity());
    }
    // An effect in the pool is inactive, so being active means it has not gone back yet.
    bool Out(GfxEffect* e) { return e->GetGameObject().ActiveSelf(); }
};

TEST_F(EffectFixture, EffectsPlayFromTheStartAndGoBackOnTime) {
    GfxEffect* dust = Take("Dust");
    // The template does not list its particle systems; the effect has found its own.
    ASSERT_EQ(dust->_particleSystems.size(), 1u);
    ParticleSystem* ps = dust->_particleSystems[0].Get();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->Time(), 0.0f);
    Frames(27); // 0.45 s
    EXPECT_TRUE(Out(dust));
    // 31 frames are 0.517 s, just past the 0.5 s. The particle system's duration of 2 s does not
    // hold the effect back.
    Frames(4);
    EXPECT_FALSE(Out(dust)) << "back after _timeBeforeRecycle";

    // Its two times add up to 0.75 s, or 45 frames: after 31 it is still out, after 47 it is back.
    GfxEffect* smoke = Take("Smoke");
    Frames(31);
    EXPECT_TRUE(Out(smoke)) << "waits out _delayBeforeCallRecyle";
    Frames(16);
    EXPECT_FALSE(Out(smoke));
}

TEST_F(EffectFixture, AnEarlyReturnCancelsTheTimedOneAndTinyTimesNeverReturn) {
    GfxEffect* dust = Take("Dust");
    dust->Recycle();
    EXPECT_FALSE(Out(dust)) << "no delay: back within the call";
    // Batches here hold two, so the clone not used yet comes out first and the returned one
    // second.
    GfxEffect* again = Take("Dust");
    GfxEffect* other = Take("Dust");
    EXPECT_NE(again, dust);
    EXPECT_EQ(other, dust);
    Frames(20);
    EXPECT_TRUE(Out(other)) << "the cancelled timer did not send the reused effect back early";

    GfxEffect* scorch = Take("Scorch");
    // Two seconds go by, but 0.00005 s is below the smallest time that counts, so no return is
    // set.
    Frames(120);
    EXPECT_TRUE(Out(scorch));
}

TEST_F(EffectFixture, TimesAtTheirThresholdsStillCount) {
    GfxEffect* flash = Take("Flash");
    Frames(1);
    EXPECT_FALSE(Out(flash)) << "a _timeBeforeRecycle of 0.0001 s still sends it back";
    // A delay of 0.001 s is waited out, so the effect is still out after the call; 0.0009 s counts
    // as none and it goes back within the call.
    const std::pair<float, bool> delays[] = {{0.001f, true}, {0.0009f, false}};
    for (auto [delay, waits] : delays) {
        SCOPED_TRACE(delay);
        GfxEffect* dust = Take("Dust");
        dust->_delayBeforeCallRecyle = delay;
        dust->Recycle();
        EXPECT_EQ(Out(dust), waits);
        Frames(1);
        EXPECT_FALSE(Out(dust));
    }
}

} // namespace
} // namespace sm::test
