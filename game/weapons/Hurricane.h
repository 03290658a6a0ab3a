#pragma once
// A hurricane blows from a fixed point above the city: after a quiet first second, five times
// a second it picks a spot along x and gives every body there a push towards +x. It breaks
// nothing itself; storeys break when what it throws strikes them.

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "game/input/WeaponBase.h"

#include <array>

namespace sm {

class Collider;
class Rigidbody;

class Hurricane : public WeaponBase {
public:
    static constexpr const char* kTypeName = "Hurricane";
    /// Where it blows from, whatever was tapped.
    static constexpr Vec3 kPosition{0, 16, 0};
    /// Seconds of calm after it is handed out.
    static constexpr float kQuiet = 1;
    /// Gust centres lie at whole-unit offsets along x in [-kReach, kReach).
    static constexpr int kReach = 20;
    static constexpr size_t kMaxColliders = 250;

    float _effectRadius = 3;
    LayerMask _effectLayerMask{0};
    float _force = 10;
    float _length = 5;
    ClipPtr _sound;
    Ref<ParticleSystem> _particles;

    float _playTime = 0;
    float _blowDelay = 0.2f;
    float _currentDelay = 0;
    /// A gust's query results; valid during the gust only.
    std::array<Collider*, kMaxColliders> _colliders{};

    static void Describe(Fields<Hurricane>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnFixedUpdate() override;
    void Initialise() override;
    void FireWeapon(InputProcess& inputProcess) override;
    /// One gust at a random whole-unit offset along x.
    void FindBlocks();
    void Addforce(Collider& collider);
    /// Where the last gust blew.
    Vec3 GustCentre() const { return gustCentre_; }

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    Vec3 gustCentre_{0};
    bool recycleAsked_ = false;
};

} // namespace sm
