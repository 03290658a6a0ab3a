// A building coming down: a spawner stacks three storeys of the game's own generator, with a
// roof and a sign on it, on the ground; its ground floor is broken and the rest must fall as
// one body and break where it lands, storey by storey, unless its level data says no.

#include "GameFixture.h"

#include "engine/render/MeshRenderer.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/CombineShatterMesh.h"
#include "game/city/DebrisManager.h"
#include "game/weapons/Bomb.h"

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace sm::test {
namespace {

std::string BuildingScene(const std::string& storeyArgs) {
    // The city's own settings: a storey breaks on a contact of 20, its pieces weigh 1.5.
    std::string look = R"("material": "City", "dust": "@Dust", "style": "concreteBlock",
                          "size": [4, 3, 4], "force": 20, "density": 1.5)" +
                       storeyArgs;
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks", "12": "Ground"}},
      "resources": {"CityAtlas": {"kind": "texture", "generator": "cityAtlas"},
                    "City": {"kind": "material", "generator": "material",
                             "properties": {"_MainTex": "CityAtlas"}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect"}]},
        "Office": {"generator": "storey", "roof": "@OfficeRoof", )" +
           look + R"(},
        "OfficeRoof": {"generator": "roof", )" +
           look + R"(}},
      "objects": [
        {"name": "Pool", "position": [0, -100, 0], "components": [{"type": "PoolManager"}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]},
        {"name": "Ground", "layer": 12, "components": [
          {"type": "BoxCollider", "size": [60, 1, 60], "center": [0, -0.5, 0]}]},
        {"name": "Building", "components": [{"type": "BuildingSpawner",
          "_buildings": ["@Office"], "_minStories": 3, "_maxStories": 3}]}]})";
}

struct CollapseFixture : GameFixture {
    BuildingSpawner* building = nullptr;
    /// Bottom first: the three storeys, then the roof.
    std::vector<BuildingBlock*> stack;
    GameObject* sign = nullptr;

    void Build(const std::string& storeyArgs = "") {
        CombineShatterMesh::_pieceRigidbodies.clear();
        Load(BuildingScene(storeyArgs));
        building = Get("Building").GetComponent<BuildingSpawner>();
        auto storeys = building->Storeys();
        stack.assign(storeys.rbegin(), storeys.rend());
        for (BuildingBlock* b : building->GetGameObject().GetComponentsInChildren<BuildingBlock>())
            if (std::find(stack.begin(), stack.end(), b) == stack.end())
                stack.push_back(b);
        ASSERT_EQ(stack.size(), 4u) << "three storeys and the roof";
        // A sign standing on the roof, as a sign spawner under the building hands it over.
        sign = &S().CreateObject("Sign");
        sign->GetTransform().SetParent(&building->GetTransform(), false);
        sign->GetTransform().SetPosition(Top(*stack[3]) + Vec3(0, 0.2f, 0));
        building->Carry(*sign);
        Frames(1);
    }
    static Vec3 Top(const BuildingBlock& block) {
        return block.GetTransform().Position() + Vec3(0, 3, 0);
    }
    /// The storey or roof object a block stands for (the block's parent).
    static GameObject& Part(const BuildingBlock& block) { return *block.GetGameObject().Parent(); }
    /// Frames until `done` holds, at most `seconds` of game time; false if it never did.
    template <class Done> bool RunUntil(Done done, float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
};

TEST_F(CollapseFixture, WhatStoodOnABrokenStoreyFallsAsOneBodyAndBreaksWhereItLands) {
    Build();
    float standingAt = stack[1]->GetTransform().Position().y;
    stack[0]->Shatter(0);

    // One body for everything the ground floor held: the two storeys, the roof and the sign.
    GameObject& falling = Part(*stack[1]);
    Rigidbody* body = falling.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    int bodies = 0;
    for (Rigidbody* rb : building->GetGameObject().GetComponentsInChildren<Rigidbody>())
        bodies += rb->GetGameObject().Layer() == layers::kPieces ? 0 : 1;
    EXPECT_EQ(bodies, 1);
    for (const GameObject* riding : {&Part(*stack[2]), &Part(*stack[3]), sign})
        EXPECT_EQ(riding->GetComponentInParent<Rigidbody>(), body) << riding->Name();
    for (const BuildingBlock* b : stack)
        EXPECT_FALSE(b->_shatteredBlock->GetTransform().IsChildOf(falling.GetTransform()))
            << "the pieces, the roof's too, wait beside the building, not in the falling body";
    float weight = 0;
    for (size_t i = 1; i < stack.size(); ++i)
        for (const Ref<Rigidbody>& piece : stack[i]->_childRigidbodies)
            weight += piece->mass;
    EXPECT_NEAR(body->mass, weight, 0.01f) << "it weighs what its pieces weigh";

    // It drops onto the rubble and breaks there by the contact rule; then the next one.
    ASSERT_TRUE(RunUntil([&] { return stack[1]->_shattered; }, 3)) << "broke on landing";
    EXPECT_LT(stack[1]->_shatteredBlock->GetTransform().Position().y, standingAt - 0.05f)
        << "its pieces start where it fell to, not where it stood";
    EXPECT_FALSE(stack[2]->_shattered) << "storey by storey: the one above still falls";
    Rigidbody* next = Part(*stack[2]).GetComponent<Rigidbody>();
    ASSERT_NE(next, nullptr) << "what the broken one carried falls on in a body of its own";
    EXPECT_EQ(sign->GetComponentInParent<Rigidbody>(), next);

    ASSERT_TRUE(RunUntil([&] { return stack[3]->_shattered; }, 6)) << "down to the roof";
    EXPECT_TRUE(stack[2]->_shattered);
    EXPECT_FALSE(sign->ActiveInHierarchy()) << "the sign broke with the roof it stood on";
    Frames(1);
    for (const BuildingBlock* b : stack)
        EXPECT_EQ(Part(*b).GetComponent<Rigidbody>(), nullptr) << "no body left carrying nothing";
}

// The night's window light is picked by where each window stands, so a falling storey's would
// flicker: the parts that fall put their windows out, all in one material, and what still
// stands keeps its own.
TEST_F(CollapseFixture, WhatFallsPutsOutItsWindowsAndWhatStandsKeepsThem) {
    Build();
    auto material = [&](size_t i) {
        return stack[i]->GetGameObject().GetComponent<MeshRenderer>()->SharedMaterial();
    };
    const std::shared_ptr<Material> lit = material(0);
    stack[1]->Shatter(0);
    EXPECT_EQ(material(0), lit) << "the ground floor still stands";
    for (size_t i : {2u, 3u}) {
        SCOPED_TRACE(i);
        ASSERT_NE(material(i), lit);
        EXPECT_EQ(material(i)->GetFloat("_WindowsLit", -1), 0.0f);
        EXPECT_EQ(material(i), material(2)) << "one material for the building's falling parts";
    }
    EXPECT_EQ(lit->GetFloat("_WindowsLit", -1), -1.0f) << "the shared material is untouched";
}

TEST_F(CollapseFixture, AStoreyBrokenInAFallingBodySplitsIt) {
    Build();
    stack[0]->Shatter(0);
    Rigidbody& body = *Part(*stack[1]).GetComponent<Rigidbody>();
    stack[2]->Shatter(0); // a blast catches the falling building in the middle
    Rigidbody* roof = Part(*stack[3]).GetComponent<Rigidbody>();
    ASSERT_NE(roof, nullptr) << "the roof falls on by itself";
    EXPECT_EQ(sign->GetComponentInParent<Rigidbody>(), roof);
    float below = 0, above = 0;
    for (const Ref<Rigidbody>& piece : stack[1]->_childRigidbodies)
        below += piece->mass;
    for (const Ref<Rigidbody>& piece : stack[3]->_childRigidbodies)
        above += piece->mass;
    EXPECT_NEAR(body.mass, below, 0.01f) << "the first body keeps the storey left in it";
    EXPECT_NEAR(roof->mass, above, 0.01f);
}

TEST_F(CollapseFixture, WithCollapseOffTheStoreysAboveStayWhereTheyStood) {
    Build(R"(, "collapse": false)");
    Vec3 standing = stack[1]->GetTransform().Position();
    stack[0]->Shatter(0);
    Frames(120);
    for (size_t i = 1; i < stack.size(); ++i) {
        EXPECT_FALSE(stack[i]->_shattered) << i;
        EXPECT_EQ(Part(*stack[i]).GetComponentInParent<Rigidbody>(), nullptr) << i;
    }
    EXPECT_LT(glm::distance(stack[1]->GetTransform().Position(), standing), 1e-4f);
    EXPECT_TRUE(sign->ActiveInHierarchy());
}

TEST_F(CollapseFixture, TheRegistryHoldsThePiecesOfEveryStoreyTheBuildingMade) {
    Build();
    DebrisManager& registry = *DebrisManager::Instance;
    for (const BuildingBlock* b : stack)
        for (const Ref<Rigidbody>& piece : b->_childRigidbodies)
            ASSERT_EQ(registry.Lookup(piece->GetGameObject()), piece.Get());

    // So an explosive that is itself a piece finds them, and throws them.
    stack[3]->Shatter(0);
    Frames(1);
    GameObject& shell = S().CreateObject("Shell");
    shell.SetLayer(layers::kPieces);
    Vec3 at = Top(*stack[3]) + Vec3(0, 2, 0);
    shell.GetTransform().SetPosition(at);
    Bomb& bomb = *shell.AddComponent<Bomb>();
    bomb._blastHitLayerMask = LayerMask{1u << layers::kPieces};
    bomb._disintegrateRadius = 0;
    bomb._blastRadius = 8;
    bomb._explosionForce = 500;
    bomb.Blast(at);
    Frames(1);
    int thrown = 0;
    for (const Ref<Rigidbody>& piece : stack[3]->_childRigidbodies)
        thrown += glm::length(piece->Velocity()) > 1 ? 1 : 0;
    EXPECT_GT(thrown, int(stack[3]->_childRigidbodies.size()) / 2) << "thrown up and away";
}

} // namespace
} // namespace sm::test
