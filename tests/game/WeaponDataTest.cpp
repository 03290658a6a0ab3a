// A weapon's level data is checked when it loads, and so are the layer names the game's code
// relies on: a setting that would leave a weapon silently doing nothing stops the load with the
// file, the place and what was expected.

#include "GameFixture.h"

#include "engine/render/Effects.h"
#include "tests/support/LoadErrors.h"

namespace sm::test {
namespace {

// A scene with one bomb and one cluster bomb; `bomb` and `cluster` are their components' fields
// after the type, `body` what the bomb's object carries beside its Bomb.
std::string
WeaponScene(const std::string& bomb, const std::string& cluster = R"("_bombObject": "@Bomb")",
            const std::string& body = R"({"type": "Rigidbody"}, {"type": "SphereCollider"},)",
            const std::string& layers = R"("9": "Pieces", "10": "Blocks")") {
    // Everything is pasted in as JSON text. `body` has to end with a comma because the Bomb entry
    // follows it, while `bomb` and `cluster` close their entries and must not end with one. With
    // the default `body` the Bomb is component 2, after the rigid body and the collider; with only
    // one of those it becomes component 1. The Clusterbomb is at index 2 whatever the arguments,
    // since its two neighbours are fixed.
    return R"({
      "settings": {"layers": {)" +
           layers + R"(}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect"}]},
        "Bomb": {"name": "Bomb", "components": [)" +
           body + R"(
          {"type": "Bomb", )" +
           bomb + R"(}]},
        "Cluster": {"name": "Cluster", "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"},
          {"type": "Clusterbomb", )" +
           cluster + R"(}]}}})";
}

// The smallest set of Bomb fields that loads. The cases below cut pieces out of this text with
// Without(), which matches commas and spaces exactly, so a change of spacing or order here has to
// be repeated there.
const std::string kGoodBomb = R"("_blastHitLayerMask": ["Pieces"], "_DebrisPsPrefab": "@Dust",
    "_BlastPsPrefab": "@Dust", "_explosion": "Boom")";

// Cuts the first occurrence of `part` out of a copy of `text`. The caller includes the comma that
// belongs to the field, so what is left is still valid JSON.
std::string Without(std::string text, const std::string& part) {
    size_t at = text.find(part);
    // Without this check a reworded kGoodBomb would leave the text whole, and the case would load
    // a good bomb where a faulty one was meant.
    if (at == std::string::npos)
        throw std::logic_error("no \"" + part + "\" in the fixture");
    return text.erase(at, part.size());
}

struct WeaponDataFixture : GameFixture {};

// The baseline for the refusals below: each of those changes this scene, so it has to load by
// itself before a refusal can be put down to the change.
TEST_F(WeaponDataFixture, TheFixtureLoads) {
    Load(WeaponScene(kGoodBomb));
    EXPECT_TRUE(S().Template("Bomb"));
}

// Each case spoils one thing in the good scene, then lists the place and the words looked for in
// the refusal.
TEST_F(WeaponDataFixture, AWeaponThatCouldNotWorkIsRefusedAtLoad) {
    // Holds only while the Bomb is component 2, that is with the default `body`. The two cases
    // that drop the rigid body or the collider spell out component 1 instead.
    const std::string at = "test.json: /templates/Bomb/components/2";
    // Fields that kGoodBomb lacks are appended with a leading comma. The layer mask is already in
    // it, so that case first removes the field and then adds the new value, or the key would stand
    // in the object twice. The limits differ: radius and launch speed must be above 0, while
    // force, cooldown and the number of bombs to spawn may be 0, so those are tried with -1.
    const BadCase cases[] = {
        {"a cluster bomb bursting into cluster bombs",
         WeaponScene(kGoodBomb, R"("_bombObject": ".")"),
         {"/templates/Cluster/components/2/_bombObject", "@Cluster clones @Cluster again"}},
        {"no rigid body",
         WeaponScene(kGoodBomb, R"("_bombObject": "@Bomb")", R"({"type": "SphereCollider"},)"),
         {"/templates/Bomb/components/1", "Rigidbody on \"Bomb\""}},
        {"no collider",
         WeaponScene(kGoodBomb, R"("_bombObject": "@Bomb")", R"({"type": "Rigidbody"},)"),
         {"/templates/Bomb/components/1", "collider on \"Bomb\""}},
        {"no blast effect",
         WeaponScene(Without(kGoodBomb, R"("_BlastPsPrefab": "@Dust",)")),
         {at + "/_BlastPsPrefab", "effect of the blast"}},
        {"no dust",
         WeaponScene(Without(kGoodBomb, R"("_DebrisPsPrefab": "@Dust",)")),
         {at + "/_DebrisPsPrefab", "pooled effect"}},
        {"no sound",
         WeaponScene(Without(kGoodBomb, R"(, "_explosion": "Boom")")),
         {at + "/_explosion", "sound"}},
        {"a blast that reaches no layer",
         WeaponScene(Without(kGoodBomb, R"("_blastHitLayerMask": ["Pieces"], )") +
                     R"(, "_blastHitLayerMask": "Nothing")"),
         {at + "/_blastHitLayerMask", "at least one"}},
        {"no radius",
         WeaponScene(kGoodBomb + R"(, "_blastRadius": 0)"),
         {at + "/_blastRadius", "above 0"}},
        {"a negative force",
         WeaponScene(kGoodBomb + R"(, "_explosionForce": -1)"),
         {at + "/_explosionForce", "0 or more"}},
        {"no launch speed",
         WeaponScene(kGoodBomb + R"(, "_projectileSpeed": 0)"),
         {at + "/_projectileSpeed", "above 0"}},
        {"a negative cooldown",
         WeaponScene(kGoodBomb + R"(, "_fireCoolDownTime": -1)"),
         {at + "/_fireCoolDownTime", "0 seconds or more"}},
        {"a meteor without its trail",
         WeaponScene(kGoodBomb + R"(, "_meteor": true)"),
         {at + "/_trail", "trail"}},
        {"a cluster bomb with nothing to burst into",
         WeaponScene(kGoodBomb, R"("_bombsToSpawn": 3)"),
         {"/templates/Cluster/components/2/_bombObject", "what it bursts into"}},
        {"a cluster bomb of fewer than no bombs",
         WeaponScene(kGoodBomb, R"("_bombObject": "@Bomb", "_bombsToSpawn": -1)"),
         {"/templates/Cluster/components/2/_bombsToSpawn", "0 or more"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// The tie between number and name is tried from both ends: layer 9 under a wrong name, then the
// name "Blocks" on a wrong number.
TEST_F(WeaponDataFixture, TheGamesLayersKeepTheirNumbersAndNames) {
    // In the second case layer 9 is named correctly, so the entry for 11 is the only one at fault,
    // and the message has to give 10 as the number that belongs to "Blocks".
    const BadCase cases[] = {
        {"a fixed layer renamed",
         WeaponScene(kGoodBomb, R"("_bombObject": "@Bomb")",
                     R"({"type": "Rigidbody"}, {"type": "SphereCollider"},)", R"("9": "Debris")"),
         {"test.json: /settings/layers/9", "\"Pieces\" for layer 9", "not \"Debris\""}},
        {"a fixed name on another layer",
         WeaponScene(kGoodBomb, R"("_bombObject": "@Bomb")",
                     R"({"type": "Rigidbody"}, {"type": "SphereCollider"},)",
                     R"("9": "Pieces", "11": "Blocks")"),
         {"test.json: /settings/layers/11", "layer 10 for the name \"Blocks\""}},
    };
    // One scene that must load comes after the refusals. Its layer list names only layer 3, so its
    // bomb gives the blast mask as the number 9 and not as "Pieces", a name that scene does not
    // define.
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
    // Layers left unnamed are not checked; names the game does not fix are free.
    Load(WeaponScene(
        R"("_blastHitLayerMask": [9], "_DebrisPsPrefab": "@Dust", "_BlastPsPrefab": "@Dust",
                        "_explosion": "Boom")",
        R"("_bombObject": "@Bomb")", R"({"type": "Rigidbody"}, {"type": "SphereCollider"},)",
        R"("3": "Scenery")"));
}

// The nuke's blast is the bomb's made larger by the "scaledEffect" generator, with a mushroom
// of its own on top; its smoke lives shorter and is no thicker than the bomb's, so the city
// shows through it soon after.
TEST_F(WeaponDataFixture, TheNukesBlastIsTheBombsScaledUp) {
    // The two blasts are templates of the game's own main scene, so that scene is loaded here and
    // not a small one. The templates themselves are compared; nothing is exploded.
    engine.SetScene(data->LoadScene(engine, "Main"));
    GameObject* small = S().Template("BlastFx");
    GameObject* big = S().Template("NukeBlastFx");
    ASSERT_TRUE(small && big);
    // Factors from the bomb's part to the nuke's part of the same name. `size` is expected to act
    // on particle size, speed, emitter radius and the part's height alike, `lifetime` and `count`
    // on one setting each.
    struct Part {
        const char* name;
        float size, lifetime, count;
    };
    // The sparks grow less than the other parts, 1.79 against 3.2, but come in 2.5 times the
    // number. The smoke is the one part with a count below 1: its puffs are larger but fewer.
    for (const Part& p : {Part{"Core", 3.2f, 1.42f, 1}, Part{"Fireball", 3.2f, 1.6f, 2},
                          Part{"Smoke", 3.2f, 1.2f, 0.7f}, Part{"Sparks", 1.79f, 1, 2.5f}}) {
        SCOPED_TRACE(p.name);
        // Parts are matched by name among the children of each template, and the assertion below
        // keeps a missing one from being dereferenced.
        Transform* a = small->GetTransform().Find(p.name);
        Transform* b = big->GetTransform().Find(p.name);
        ASSERT_TRUE(a && b);
        const ParticleSettings& s = a->GetGameObject().GetComponent<ParticleSystem>()->Settings();
        const ParticleSettings& n = b->GetGameObject().GetComponent<ParticleSystem>()->Settings();
        EXPECT_FLOAT_EQ(n.startSize.max, s.startSize.max * p.size);
        EXPECT_FLOAT_EQ(n.startSpeed.min, s.startSpeed.min * p.size);
        EXPECT_FLOAT_EQ(n.shape.radius, s.shape.radius * p.size);
        EXPECT_FLOAT_EQ(n.startLifetime.max, s.startLifetime.max * p.lifetime);
        // Asserted, not just expected, because the next line indexes both lists.
        ASSERT_EQ(n.bursts.size(), s.bursts.size());
        // A burst holds a whole number of particles, so the scaled count is rounded, halves away
        // from zero: 5 sparks times 2.5 is 12.5, which gives 13.
        EXPECT_EQ(n.bursts[0].count, std::lround(s.bursts[0].count * p.count));
        EXPECT_EQ(n.colorOverLifetime.keys.size(), s.colorOverLifetime.keys.size()) << "same look";
        // The height within the blast grows with the part's size, so the parts keep their
        // arrangement.
        EXPECT_FLOAT_EQ(b->LocalPosition().y, a->LocalPosition().y * p.size);
    }
    EXPECT_TRUE(big->GetTransform().Find("Column")) << "the mushroom's column";
    EXPECT_FALSE(small->GetTransform().Find("Column"));
}

// "Puff" has a single part, "Smoke", so naming "Fire" under "parts" must fail even though the
// source itself exists.
TEST_F(WeaponDataFixture, AScaledEffectNeedsAnEffectReadBeforeIt) {
    // `call` stands for the whole "Big" template, so the expected places start at /templates/Big.
    auto scene = [](const std::string& call) {
        return R"({"templates": {
          "Puff": {"name": "Puff", "children": [{"name": "Smoke", "components": [
            {"type": "ParticleSystem", "startSize": [1, 2]}]}]},
          "Big": )" +
               call + "}}";
    };
    // A missing "from" has no field to point at and is reported on the template; a wrong value is
    // reported at its own field.
    const BadCase cases[] = {
        {"no source",
         scene(R"({"generator": "scaledEffect", "size": 2})"),
         {"/templates/Big", "\"from\""}},
        {"an unknown source",
         scene(R"({"generator": "scaledEffect", "from": "Nothing"})"),
         {"/templates/Big/from", "no \"Nothing\""}},
        {"a part it does not have",
         scene(R"({"generator": "scaledEffect", "from": "Puff",
                                              "parts": {"Fire": {"size": 2}}})"),
         {"/templates/Big/parts/Fire", "none called \"Fire\""}},
        {"a size of nothing",
         scene(R"({"generator": "scaledEffect", "from": "Puff", "size": 0})"),
         {"/templates/Big/size", "above 0"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
