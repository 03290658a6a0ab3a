#pragma once
// One of the scene's two connected portals: a trigger volume that, once the other portal is
// placed too, sends what enters it out at the other portal, keeping its motion. An arrival
// carries the destination's tag while it is inside the destination, which the destination
// ignores, and "NoPortal" once it has left, so that it does not bounce back and forth.

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"

#include <string>

namespace sm {

class Portal : public Component {
public:
    static constexpr const char* kTypeName = "Portal";
    static constexpr const char* kNoPortalTag = "NoPortal";
    static constexpr const char* kConnectedJointsTag = "ConnectedJoints";

    Ref<Portal> _connectedPortal;
    /// Played when the portal is placed.
    Ref<ParticleSystem> _particles;
    /// Played at both portals when something passes.
    Ref<ParticleSystem> _blastParticles;
    ClipPtr _portalSound;

    /// The trigger volume; the portal is placed while it is enabled.
    Ref<Collider> _collider;
    /// The tag of the portal's own object, read at creation.
    std::string _portalTag;

    static void Describe(Fields<Portal>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// Moves the portal to `pos`, opens it and plays its placing effect.
    void EnablePortal(const Vec3& pos);
    bool Placed() const;

private:
    void Send(GameObject& traveller, Portal& exit);
};

} // namespace sm
