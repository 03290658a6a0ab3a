#pragma once
// A mass of tentacles comes down from the sky over the tapped point, turning slowly, hangs
// there while the camera rumbles more and more, then rises back into the sky faster and faster
// and goes back to the pool. This class only moves and turns the object and feeds the shake:
// the model below it, with its animation and its colliders, comes from the level data and
// breaks what it touches by itself.

#include "engine/audio/AudioSource.h"
#include "game/input/WeaponBase.h"

namespace sm {

class Tentacles : public WeaponBase {
public:
    static constexpr const char* kTypeName = "Tentacles";
    /// The top point's height, where the tentacles appear and to which they return.
    static constexpr float kTopHeight = 47;
    /// The low point's height, where they hang.
    static constexpr float kLowHeight = 31;
    static constexpr float kHangTime = 2.5f;
    /// Nearer than this to the low point they hang; to the top point, they are home.
    static constexpr float kArrived = 0.5f;
    /// Degrees a frame about the object's own vertical axis, whatever the frame's length.
    static constexpr float kTurnPerFrame = 0.5f;
    /// The descent closes this fraction of the remaining distance per second.
    static constexpr float kDescentRate = 0.5f;
    /// Shake added per second while coming down and hanging, and while rising.
    static constexpr float kShakeDown = 1 / 1.95f;
    static constexpr float kShakeUp = 1 / 2.5f;
    /// How fast the way back's speed factor grows, per second.
    static constexpr float kTransitionRate = 0.5f;

    ClipPtr _sound;

    /// Where the object was placed when fired: the top point.
    Vec3 startPos{0};
    /// The top point's x and z at the low point's height.
    Vec3 targetPos{0};
    /// Seconds left to hang at the low point; counts down only once it is there.
    float wait = kHangTime;
    /// The growing speed factor of the way back.
    float transition = 0;

    static void Describe(Fields<Tentacles>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void Initialise() override;
    void FireWeapon(InputProcess& inputProcess) override;
    void OnUpdate() override;

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    void ComeDown(float dt);
    void GoBack(float dt);
};

} // namespace sm
