#pragma once
// The saucer's hull: whatever hits it shoots the saucer down, be it a body that touches it,
// the particles of an effect that collide with it, or a lightning strike.

#include "engine/render/Effects.h"

#include <vector>

namespace sm {

class UFO;

class UFOShip : public Component {
public:
    static constexpr const char* kTypeName = "UFOShip";

    /// The UFO on the hull's parent, found at creation.
    Ref<UFO> _ufo;
    /// Reused for every particle hit.
    std::vector<ParticleCollisionRecord> _collisionEvents;

    void CheckLoaded(LoadContext& ctx) const;
    void OnCreate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnParticleCollision(GameObject& other) override;

    /// Shot down at `pos` (by a lightning strike).
    void Blasted(const Vec3& pos);
};

} // namespace sm
