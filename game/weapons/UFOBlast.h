#pragma once
// The saucer's energy blast: it falls straight down and explodes like a bomb on its first
// contact, with a green flash, never hurting cars.

#include "engine/audio/AudioSource.h"
#include "game/weapons/Explosion.h"

namespace sm {

class UFOBlast : public Recyclable, public Explosive {
public:
    static constexpr const char* kTypeName = "UFOBlast";
    /// Units per second it falls.
    static constexpr float kFallSpeed = 25;

    Ref<Recyclable> _BlastPsPrefab;
    ClipPtr _explosion;
    float _shakeAmount = 0.3f;
    bool _alive = true;

    static void Describe(Fields<UFOBlast>& f);

    void CheckLoaded(LoadContext& ctx) const;
    void OnFixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    void Initialise() override { _alive = true; }
    void Blast(const Vec3& blastPosition);
    void CheckDisintegrate(Rigidbody& body);
};

} // namespace sm
