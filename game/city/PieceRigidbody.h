#pragma once
// On every piece of a shattered storey: whether the piece has come to rest after moving, and
// how it leaves physics when it is merged into a combined mesh.

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace sm {

class PieceRigidbody : public Component {
public:
    static constexpr const char* kTypeName = "PieceRigidbody";

    /// Degrees the piece must have turned from _originalRot before it may be merged.
    float _errorMarginBeforeMerge = 20;
    /// The body on the piece's own object; empty until recorded and once removed.
    Ref<Rigidbody> _rigidbody;
    /// The rotation the turn is measured from: the piece's in the intact storey.
    Quat _originalRot = math::Identity();

    static void Describe(Fields<PieceRigidbody>& f) {
        f.Field("_errorMarginBeforeMerge", &PieceRigidbody::_errorMarginBeforeMerge);
    }

    void OnCreate() override;
    /// Pieces thrown out of view, or left behind by the camera, are gone for good.
    void OnBecameInvisible() override;

    /// Its storey has just shattered: the piece's pose now is its pose in the intact storey.
    void Release();
    /// Let go by its storey and not yet merged or destroyed.
    bool Released() const { return released_; }
    /// Game time since its storey let it go.
    double Age() const;
    /// Seen by some camera at the end of the last frame.
    bool Seen() const;

    /// Its body is asleep: it has come to rest, however it lies.
    bool IsResting() const;
    bool IsRestingAfterMoved() const;
    /// Gone for good, as a piece that leaves the view goes.
    void Discard();
    /// Destroys the piece's body and its collider, if it has one.
    void RemoveFromPhysics();

private:
    bool released_ = false;
    double releasedAt_ = 0;
};

} // namespace sm
