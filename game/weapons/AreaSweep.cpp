/*
 * Carries out one pass of an area weapon: a sphere query fills a buffer, and what it found is
 * broken as a storey, swallowed or handed to the weapon's MoveBody. The SweepVariant picks among
 * these branches. CheckSweep validates the settings for the same branches, so a weapon has to give
 * both the same variant.
 */
#include "game/weapons/AreaSweep.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/city/BuildingBlock.h"
#include "game/city/DebrisManager.h"
#include "game/frame/Layers.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace sm {

void PushAlongX(Rigidbody& body, float force) {
    body.AddForce(Vec3(force, 0, 0), ForceMode::Acceleration);
}

void AreaSweep::CheckSweep(LoadContext& ctx, const SweepVariant& variant) const {
    ctx.Require(_effectRadius > 0, "_effectRadius", "a sweep radius above 0");
    ctx.Require(_effectLayerMask.value != 0, "_effectLayerMask",
                "the layers the sweep reaches (at least one)");
    ctx.Require(std::isfinite(_force) && _force >= 0, "_force", "a force of 0 or more");
    // DescribeSweep leaves the swallowing fields out for such a variant, so level data cannot set
    // them.
    if (!variant.swallows)
        return;
    ctx.Require(_destroyDistance >= 0, "_destroyDistance", "a swallowing distance of 0 or more");
    ctx.Require(bool(_destroyEffect), "_destroyEffect",
                "the effect shown where something is swallowed (a pooled effect)");
}

void AreaSweep::Sweep(Component& self, const Vec3& centre, const SweepVariant& variant) {
    PhysicsSystem* physics = PhysicsSystem::Of(self.GetScene());
    if (!physics)
        return;
    Tally::Count(self.GetScene(), "sweeps");
    physics->OverlapSphereInto(centre, _effectRadius, _colliders, _effectLayerMask);
    const Vec3 origin = self.GetTransform().Position();
    // Destruction waits for the end of the step, so every collider found outlives the loop.
    for (Collider* collider : _colliders) {
        GameObject& hit = collider->GetGameObject();
        // Measured to the object's position, not its surface, so a large object can touch the
        // sphere and still count as farther off than its radius.
        const float d = glm::distance(origin, hit.GetTransform().Position());
        if (hit.Layer() == layers::kBlocks) {
            // The hit comes first, whether or not the storey is then moved; one out of reach is
            // left alone. Blocks never get to the swallowing branch.
            if (!HitStorey(self, hit, d, variant) || !variant.movesBlocks)
                continue;
        } else if (variant.swallows && d <= _destroyDistance) {
            Swallow(self, hit);
            // A swallowed object is about to be destroyed, so it is not pushed as well.
            continue;
        }
        Rigidbody* body = variant.bodies == SweepVariant::Bodies::RegistryFromPieceLayer
                              ? DebrisManager::BodyOf(self.GetGameObject(), hit)
                              : hit.GetComponent<Rigidbody>();
        if (body)
            MoveBody(*body);
    }
    _colliders.clear();
}

bool AreaSweep::HitStorey(Component& self, GameObject& block, float d,
                          const SweepVariant& variant) {
    BuildingBlock* storey = block.GetComponent<BuildingBlock>();
    // Written as the division so that a block at the weapon's centre (d = 0) is in reach.
    if (!storey || !(_force / d > 1))
        return false;
    // The draw gives 0, 1 or 2. The other rule turns a distance of 3.7 into 10 - 3 = 7.
    storey->Shatter(variant.blockDamage == SweepVariant::BlockDamage::Draw
                        ? self.GetRandom().Range(0, 3)
                        : 10 - int(d));
    return true;
}

// A car or anything else goes for good, without exploding.
void AreaSweep::Swallow(Component& self, GameObject& hit) {
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_destroyEffect.Get(), hit.GetTransform().Position(), math::Identity());
    Tally::Count(self.GetScene(), "swallowed");
    self.GetScene().Destroy(hit);
}

} // namespace sm
