#include "game/weapons/Explosion.h"

#include "engine/physics/Collider.h"
#include "game/city/BuildingBlock.h"
#include "game/city/DebrisManager.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"
#include "game/ui/SkyChanger.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace sm {

namespace {
void Push(Rigidbody& body, float force, const Vec3& centre, float radius) {
    body.AddExplosionForce(force, centre, radius, 0, ForceMode::Force);
}
} // namespace

void Explosive::CheckExplosive(LoadContext& ctx) const {
    ctx.Require(_blastRadius > 0, "_blastRadius", "a blast radius above 0");
    ctx.Require(_disintegrateRadius >= 0, "_disintegrateRadius", "a radius of 0 or more");
    ctx.Require(_explosionForce >= 0, "_explosionForce", "a force of 0 or more");
    ctx.Require(_lightIntensity >= 0, "_lightIntensity", "a light intensity of 0 or more");
    ctx.Require(_blastHitLayerMask.value != 0, "_blastHitLayerMask",
                "the layers the blast reaches (at least one)");
    ctx.Require(bool(_DebrisPsPrefab), "_DebrisPsPrefab",
                "the dust a piece leaves when the blast destroys it (a pooled effect)");
}

void Explosive::Explode(Component& self, const Vec3& blastPosition, const BlastVariant& variant) {
    Tally::Count(self.GetScene(), "explosions");
    if (variant.flash)
        SkyChanger::LightUpdate(_lightIntensity, *variant.flash, variant.flashMax);
    destroyedPieces.clear();

    PhysicsSystem* physics = PhysicsSystem::Of(self.GetScene());
    if (!physics)
        return;
    // Every collider in the sphere, however crowded: a fixed buffer would leave the rest of a
    // busy sphere (a storey among a thousand pieces) untouched. The list is this call's own,
    // so an explosion set off inside the loop cannot disturb it.
    const std::vector<Collider*> found =
        physics->OverlapSphere(blastPosition, _blastRadius, _blastHitLayerMask);
    // Destruction waits for the end of the step, so every collider found outlives the loop,
    // nested explosions included.
    for (Collider* collider : found) {
        GameObject& hit = collider->GetGameObject();
        if (hit.Layer() == layers::kBlocks)
            HitStorey(self, hit, blastPosition, variant);
        else
            HitBody(self, hit, blastPosition, variant);
    }
}

// The fresh pieces were hidden when the query ran; the storey's own list reaches them.
void Explosive::HitStorey(Component& self, GameObject& block, const Vec3& blastPosition,
                          const BlastVariant& variant) {
    BuildingBlock* storey = block.GetComponent<BuildingBlock>();
    if (!storey)
        return;
    storey->Shatter(0);
    for (const Ref<Rigidbody>& piece : storey->_childRigidbodies)
        if (Rigidbody* body = piece.Get())
            DisintegrateOrPush(self, *body, blastPosition, variant);
}

void Explosive::HitBody(Component& self, GameObject& hit, const Vec3& blastPosition,
                        const BlastVariant& variant) {
    bool fromRegistry = variant.bodies == BlastVariant::Bodies::RegistryFromPieceLayer &&
                        self.GetGameObject().Layer() == layers::kPieces;
    Rigidbody* body = variant.bodies == BlastVariant::Bodies::RegistryFromPieceLayer
                          ? DebrisManager::BodyOf(self.GetGameObject(), hit)
                          : hit.GetComponent<Rigidbody>();
    if (!body)
        return; // ground and static scenery
    bool car = hit.Layer() == layers::kCars;
    if (car && !fromRegistry)
        if (BlastableCar* target = hit.GetComponent<BlastableCar>()) {
            if (variant.cars == BlastVariant::Cars::Impact)
                target->Impact(_blastRadius - glm::distance(self.GetTransform().Position(),
                                                            hit.GetTransform().Position()));
            else if (variant.cars == BlastVariant::Cars::Destroy)
                target->Destroy();
        }
    Vec3 centre = car && variant.lowerCarCentre ? blastPosition - Vec3(0, 1, 0) : blastPosition;
    DisintegrateOrPush(self, *body, centre, variant);
}

void Explosive::DisintegrateOrPush(Component& self, Rigidbody& body, const Vec3& forceCentre,
                                   const BlastVariant& variant) {
    Vec3 origin = self.GetTransform().Position();
    if (variant.order == BlastVariant::Order::PushThenDisintegrate) {
        Push(body, _explosionForce, forceCentre, _blastRadius);
        Disintegrate(self, body, origin, variant);
    } else if (!Disintegrate(self, body, origin, variant)) {
        Push(body, _explosionForce, forceCentre, _blastRadius);
    }
}

bool Explosive::Disintegrate(Component& self, Rigidbody& body, const Vec3& origin,
                             const BlastVariant& variant) {
    GameObject& piece = body.GetGameObject();
    if (piece.Layer() != layers::kPieces)
        return false;
    Vec3 at = body.GetTransform().Position();
    if (glm::distance(origin, at) > _disintegrateRadius)
        return false;
    if (variant.keepsList) {
        Ref<GameObject> ref(&piece);
        if (std::find(destroyedPieces.begin(), destroyedPieces.end(), ref) != destroyedPieces.end())
            return false;
        destroyedPieces.push_back(ref);
    }
    // Gone at the end of the step: a second meeting in this explosion still finds it.
    self.GetScene().Destroy(piece);
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_DebrisPsPrefab.Get(), at, math::Identity());
    return true;
}

} // namespace sm
