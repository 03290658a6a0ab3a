#pragma once
// A bomber that crosses the scene from right to left at a fixed height, rocking gently with
// its propellers turning, and drops a stick of pooled bombs as it passes over the tapped
// point; past the left edge it goes back to the pool. The bombs explode on their own first
// contact.

#include "engine/audio/AudioSource.h"
#include "game/input/WeaponBase.h"

#include <vector>

namespace sm {

class BomberPlane : public WeaponBase {
public:
    static constexpr const char* kTypeName = "BomberPlane";
    /// The drop zone begins this far before the plane is over its target.
    static constexpr float kDropZoneLead = 15;
    /// Seconds between two bombs of a stick.
    static constexpr float kBombInterval = 0.3f;
    /// Its bank swings this many degrees either way, at this angular rate of the game clock.
    static constexpr float kBankDegrees = 5;
    static constexpr float kBankRate = 2;
    /// Degrees each propeller turns in a physics step.
    static constexpr float kPropellerStep = 200;
    /// Past this x it has left the scene.
    static constexpr float kLeaveX = -30;
    /// Force along the bomb template's forward direction, and the bomb's drag.
    static constexpr float kBombPush = 200;
    static constexpr float kBombDrag = 0.5f;
    /// A counter that rounding leaves this little above 0 has run out: 0.3 s counted down in
    /// steps of 0.02 s ends at the fifteenth step, not the sixteenth.
    static constexpr float kCounterSlack = 1e-4f;

    float _speed = 10;
    Vec3 _spawnPos{20, 26.5f, 0};
    std::vector<Ref<Transform>> _propellors;
    /// The bomb it drops: a pooled object, normally a bomb.
    Ref<Recyclable> _bomb;
    ClipPtr _sound;
    int _bombAmount = 5;
    /// Seconds from entering the drop zone to the first bomb.
    float _bombCounter = 0.5f;

    int _propellorLength = 0;
    Vec3 _targetPos{0};
    bool _dropBombs = false;
    int _currentBombAmount = 0;
    float _currentBombCounter = 0;

    static void Describe(Fields<BomberPlane>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnFixedUpdate() override;
    void Initialise() override { _dropBombs = false; }
    void DropBomb();
    void CheckDistance();

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    /// Starts at the point under the pointer (when there is one), leaving the target as it was.
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    /// The engine sound and a full stick of bombs.
    void StartPass();
};

} // namespace sm
