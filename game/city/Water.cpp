/*
 * Changes the drag of bodies that cross the trigger volume and marks fast entries with a splash.
 * OnTriggerEnter looks at the speed first and sets the drag after; Splash then combines a pooled
 * effect, a random sound and a tally count.
 */
#include "game/city/Water.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"

#include <glm/geometric.hpp>

namespace sm {

void Water::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(bool(_splash), "_splash", "the splash effect (an object with a pooled effect)");
    ctx.Require(!_splashSounds.empty(), "_splashSounds", "at least one splash sound (clips)");
    const Collider* volume = GetGameObject().GetComponent<Collider>();
    if (!volume || !volume->isTrigger)
        ctx.Fail("a trigger volume on \"" + GetGameObject().Name() + "\", which bodies fall into");
}

void Water::OnTriggerEnter(Collider& other) {
    // Only a body on the collider's own object: a body built of colliders on its children is
    // left as it is, whichever of them crosses the surface.
    Rigidbody* body = other.GetGameObject().GetComponent<Rigidbody>();
    if (!body)
        return;
    // The length of the velocity ignores direction, so a fast sideways entry splashes too; a speed
    // of exactly 5 does not.
    if (glm::length(body->Velocity()) > kSplashSpeed)
        Splash(*body);
    body->SetDrag(kWaterDrag);
    body->SetAngularDrag(kWaterDrag);
}

void Water::OnTriggerExit(Collider& other) {
    // Linear drag becomes 0 whatever it was before the body entered, while the angular drag stays
    // at kWaterDrag.
    if (Rigidbody* body = other.GetGameObject().GetComponent<Rigidbody>())
        body->SetDrag(0);
}

void Water::Splash(const Rigidbody& body) {
    const Vec3 at = body.GetTransform().Position();
    // Without a pool the effect is left out, but the sound and the count still follow.
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_splash.Get(), Vec3(at.x, _surfaceHeight, at.z), math::Identity());
    if (!_splashSounds.empty())
        AudioController::Play(_splashSounds[GetRandom().Range(0, int(_splashSounds.size()))]);
    Tally::Count(GetScene(), "splashes");
}

} // namespace sm
