#pragma once
// Turns the player's pointer into shots. Each frame: a press outside the interface records
// the press point and fires a weapon that fires on press; while held, the aiming arrows of a
// fire-on-release weapon follow the pointer; on release the arrows go and such a weapon
// fires. Firing checks and starts the weapon's cooldown, moves the drop position after a
// drag, takes an instance from the pool and fires it. While a prop taken from the menu is
// held, the pointer carries it instead: over the scene it is carried and, released there,
// dropped; over the menu it waits at the camera and, released there, is discarded. A press on
// a prop in the city takes it up again.

#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerHandlers.h"
#include "game/input/MovePhysicsObjects.h"
#include "game/input/WeaponBase.h"
#include "game/input/WeaponSelector.h"

#include <map>
#include <string>

namespace sm {

class InputProcess : public Component {
public:
    static constexpr const char* kTypeName = "InputProcess";
    /// A pointer that moved no further than this from its press did not drag.
    static constexpr float kDragPixels = 10;
    /// The aim point lies at least this far below the press point.
    static constexpr float kAimDrop = 75;
    /// The drop position lies this far from the aim point, towards the press point.
    static constexpr float kDropDistance = 50;
    static constexpr float kRayLength = 1000;

    Ref<WeaponBase> _projectile;
    Ref<Camera> _mainCamera;
    LayerMask _selectableLayers = LayerMask::Everything();
    /// The canvas whose elements the interface hit test counts; none: every canvas. The
    /// event system the hit test is made for is the scene's interface system, not an object
    /// of the level data.
    Ref<Canvas> _raycaster;
    /// The pointer event of the last interface hit test: where it was made and the topmost
    /// element it found.
    PointerEvent _pointerEventData;
    /// The menu, through what firing asks of its weapon selector.
    Ref<WeaponSelector> _menu;
    int _weaponIndex = 0;
    bool _setWeapon = false;
    Vec2 _mouseDown{0};

    // ---- the physics-object handler, made at creation from these
    /// Layers on which a prop can be picked by pointing at it.
    LayerMask _moveableLayers{0};
    float _slerpQuaternionMultiplierOnPhysicsObject = 5;
    MovePhysicsObjects _movePhysicsObject;
    /// Shown under a carried prop.
    Ref<GameObject> _heightIndicator;

    static void Describe(Fields<InputProcess>& f);

    void OnCreate() override;
    void OnUpdate() override;

    Camera* GetCamera() const { return _mainCamera.Get(); }
    /// The collider under the pointer on the selectable layers, triggers ignored.
    bool Raycast3D(RayHit& hit) const;
    /// Whether the pointer is over an element of the interface (of `_raycaster`'s canvas
    /// when one is set).
    bool IsMouseOverUI();
    /// Whether the pointer is busy with something other than the camera: the particle beam is
    /// on, a prop is held, the press being held fired a weapon or aims one, or the pointer is
    /// over the interface.
    bool IsProcessing();
    void SetProjectile(WeaponBase* projectile, int weaponIndex);
    /// Hands `pickPhysicsObject` to the handler as the held prop (see MovePhysicsObjects).
    bool PickPhysicsObject(PhysicsObject* pickPhysicsObject);

    /// Shots fired, by weapon name (for the run report).
    const std::map<std::string, int>& Fired() const { return fired_; }

private:
    bool CarryStep();
    void PressStep();
    void HeldStep();
    void ReleaseStep();
    /// Whether a shot left: a weapon was taken from the pool and fired.
    bool Fire();
    /// The held press fired a weapon, or aims a fire-on-release weapon that is ready.
    bool HoldsAShot() const;
    void MoveDropPosition(Vec2 pointer);
    Vec2 PointerPosition() const;

    std::map<std::string, int> fired_;
    /// The press under way has carried the held prop out into the scene.
    bool carried_ = false;
    /// The last press fired a weapon.
    bool pressFired_ = false;
};

} // namespace sm
