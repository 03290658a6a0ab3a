#pragma once
// A tornado: a funnel standing at height 13 that wanders slowly along x, fades in, lives a few
// seconds and fades out. The funnel is a chain of joints, bottom to top: the lowest follows a
// target point and each one above follows the x of the one below, so the funnel bends as it
// moves. Every tenth of a second it sweeps around one of its joints: storeys near it break,
// what comes very close to its foot is swallowed and every other loose body is flung upwards
// and sideways.

#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/AreaSweep.h"
#include "game/weapons/ParticleGroup.h"

#include <memory>
#include <vector>

namespace sm {

class Tornado : public WeaponBase, public AreaSweep {
public:
    static constexpr const char* kTypeName = "Tornado";
    static constexpr float kHeight = 13;
    static constexpr float kSweepInterval = 0.1f;
    /// No sweep while more life than this is left.
    static constexpr float kLatestSweepLife = 11;
    /// The target wanders no further out than one step beyond this, either side.
    static constexpr float kBand = 10;
    static constexpr size_t kMinJoints = 5;

    /// Bottom to top; joint 0 is the foot of the funnel.
    std::vector<Ref<Transform>> _joints;
    /// Its material has "_Opacity"; every renderer of the funnel draws that one material.
    Ref<RendererComponent> _rend;
    float _length = 5;
    ClipPtr _sound;
    /// Degrees a second the joints turn about their own up axis, swirling what they carry.
    float _spin = 240;

    std::shared_ptr<Material> _mat;
    ParticleGroup _particleSystems;
    Vec3 _setPos{0};
    float _currentLength = 0;
    float _countToApplyForce = kSweepInterval;
    float _currentCount = 0;

    static void Describe(Fields<Tornado>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;

    void Initialise() override;
    /// Places the tornado at `newPos`'s x and lines its joints up there.
    void SetTornadoPosition(const Vec3& newPos);
    void MoveAround();
    void FadeInOut();
    /// The sweep around a random one of joints 1 to 3.
    void FindBlocks();
    void PlayParticles();
    void StopPlayingParticles();
    float Opacity() const;

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;
    void MoveBody(Rigidbody& body) override;

private:
    void SetOpacity(float o);
    Transform* Joint(size_t i) const { return i < _joints.size() ? _joints[i].Get() : nullptr; }
    void Spin();
};

} // namespace sm
