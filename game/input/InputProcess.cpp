/*
 * Gives each frame of pointer input to one of two paths. A held prop takes the whole frame in the
 * carry step; otherwise the press, held and release steps run in that order, so a press point is
 * recorded before a shot in the same frame uses it. Both firing steps end in one routine that
 * tests the cooldown, moves the drop marker after a drag and fires a pooled clone. A weapon chosen
 * since the last update cannot fire in this one, because the flag set with it is cleared only at
 * the end.
 */
#include "game/input/InputProcess.h"

#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"
#include "game/input/ProjectileDropPosition.h"
#include "game/weapons/ParticleBeam.h"

namespace sm {

void InputProcess::Describe(Fields<InputProcess>& f) {
    f.Field("_selectableLayers", &InputProcess::_selectableLayers);
    f.Field("_raycaster", &InputProcess::_raycaster);
    f.Field("_menu", &InputProcess::_menu);
    f.Field("_moveableLayers", &InputProcess::_moveableLayers);
    f.Field("_slerpQuaternionMultiplierOnPhysicsObject",
            &InputProcess::_slerpQuaternionMultiplierOnPhysicsObject);
    f.Field("_heightIndicator", &InputProcess::_heightIndicator);
}

void InputProcess::OnCreate() {
    _mainCamera = GetGameObject().GetComponent<Camera>();
    GetEngine().App().SetTargetFrameRate(60);
    // Built after the camera is looked up, because the handler takes its camera, layers and marker
    // at construction; later changes to these fields do not reach it.
    _movePhysicsObject =
        MovePhysicsObjects(_mainCamera.Get(), _moveableLayers, _selectableLayers,
                           _slerpQuaternionMultiplierOnPhysicsObject, _heightIndicator.Get());
}

Vec2 InputProcess::PointerPosition() const {
    return GetEngine().GetPointer().Position();
}

// Every call rewrites _pointerEventData, so the stored event belongs to the latest test, and its
// element stays empty when nothing was hit.
bool InputProcess::IsMouseOverUI() {
    _pointerEventData = PointerEvent{};
    _pointerEventData.position = PointerPosition();
    UiSystem* ui = GetScene().System<UiSystem>();
    if (!ui)
        return false;
    std::vector<UiHit> hits = ui->RaycastAll(_pointerEventData.position);
    if (Canvas* canvas = _raycaster.Get())
        std::erase_if(hits, [&](const UiHit& h) {
            return !h.object || !h.object->GetTransform().IsChildOf(canvas->GetTransform());
        });
    if (!hits.empty())
        _pointerEventData.over = hits.front().object;
    return !hits.empty();
}

// The interface test comes last and is skipped when an earlier reason already holds, which leaves
// _pointerEventData as it was.
bool InputProcess::IsProcessing() {
    const ParticleBeam* beam = ParticleBeam::Instance.Get();
    return (beam && beam->IsActive()) || _movePhysicsObject.HasPickedPhysicsObject() ||
           HoldsAShot() || IsMouseOverUI();
}

bool InputProcess::HoldsAShot() const {
    // pressFired_ keeps its value after the release until the next press, so it counts only while
    // the pointer is held.
    if (!GetEngine().GetPointer().Held())
        return false;
    const WeaponSelector* menu = _menu.Get();
    const bool aiming =
        _projectile && _projectile->_releaseToFire && !(menu && menu->CoolingDown(_weaponIndex));
    return pressFired_ || aiming;
}

void InputProcess::SetProjectile(WeaponBase* projectile, int weaponIndex) {
    _weaponIndex = weaponIndex;
    _setWeapon = true;
    _projectile = projectile;
}

bool InputProcess::PickPhysicsObject(PhysicsObject* pickPhysicsObject) {
    return _movePhysicsObject.PickPhysicsObject(pickPhysicsObject);
}

void InputProcess::OnUpdate() {
    // Paused, the interface still answers (weapons are chosen, windows open) but nothing is
    // fired or carried until the game plays again.
    if (GetTime().TimeScale() == 0) {
        // Cleared here too, so a weapon chosen during the pause can fire on the first press after
        // it.
        _setWeapon = false;
        return;
    }
    if (!CarryStep()) {
        PressStep();
        HeldStep();
        ReleaseStep();
    }
    _setWeapon = false;
}

// A prop waiting at the camera (tapped in the menu, never carried out) stays held through a
// tap on the menu, and is carried once before it is dropped by a tap on the scene, so that it
// lands where the tap was rather than at the camera; a tap on the empty sky leaves it waiting.
bool InputProcess::CarryStep() {
    MovePhysicsObjects& handler = _movePhysicsObject;
    if (!handler.HasPickedPhysicsObject()) {
        // A prop destroyed while it was carried leaves its marker behind: take it away.
        handler.ReleasePickedPhysicsObject();
        carried_ = false;
        return false;
    }
    const Pointer& p = GetEngine().GetPointer();
    bool overUI = IsMouseOverUI();
    if (p.WentUp()) {
        // carried_ tells a prop brought back to the menu, which is discarded, from one only tapped
        // there, which goes on waiting.
        if (overUI && carried_) {
            handler.DestroyPickedPhysicsObject();
            Tally::Count(GetScene(), "propsDiscarded");
        } else if (!overUI) {
            if (!handler.IsPickedPhysicsObjectActive())
                handler.MovePhysicsObject();
            if (handler.IsPickedPhysicsObjectActive()) { // else it found nowhere to land
                handler.ReleasePickedPhysicsObject();
                Tally::Count(GetScene(), "propsDropped");
            }
        }
        // Every release ends the carry, so the next press must take the prop into the scene again
        // before the menu can discard it.
        carried_ = false;
    } else if (p.Held() && overUI) {
        // This parks the prop but leaves carried_ set, so a release here still discards a prop
        // that had been out in the scene.
        handler.UpdatePhysicsObjectToMousePosition();
    } else if (p.Held()) {
        handler.MovePhysicsObject();
        carried_ = true;
    }
    return true;
}

void InputProcess::PressStep() {
    const Pointer& p = GetEngine().GetPointer();
    if (!p.WentDown())
        return;
    // Reset before the interface test, so a press on the menu does not inherit the shot of the
    // press before it.
    pressFired_ = false;
    if (IsMouseOverUI())
        return;
    // The origin for the drag test, the arrows and the drop position alike.
    _mouseDown = p.Position();
    // A press on a prop in the city takes it up to be carried instead of firing.
    if (_movePhysicsObject.PickPhysicsObject(nullptr) &&
        _movePhysicsObject.HasPickedPhysicsObject())
        return;
    pressFired_ = _projectile && !_projectile->_releaseToFire && Fire();
}

void InputProcess::HeldStep() {
    const Pointer& p = GetEngine().GetPointer();
    if (IsMouseOverUI() || !p.Held() || !_projectile || !_projectile->_releaseToFire)
        return;
    // The distance must exceed 10 pixels: from (100, 100) to (106, 108) is exactly 10, and no
    // arrows are set.
    if (glm::distance(_mouseDown, p.Position()) > kDragPixels)
        if (WeaponSelector* menu = _menu.Get())
            menu->SetArrows(_mouseDown, p.Position());
}

void InputProcess::ReleaseStep() {
    const Pointer& p = GetEngine().GetPointer();
    if (!p.WentUp())
        return;
    if (WeaponSelector* menu = _menu.Get())
        menu->HideArrows();
    if (!IsMouseOverUI() && _projectile && _projectile->_releaseToFire)
        Fire();
}

// A true result means a clone was fired, and the press step keeps it in pressFired_ so that the
// camera stays still for the rest of that press.
bool InputProcess::Fire() {
    WeaponSelector* menu = _menu.Get();
    if (_setWeapon || !_projectile || (menu && menu->CoolingDown(_weaponIndex)))
        return false;
    if (menu)
        menu->SetCooldown(_weaponIndex);
    Vec2 pointer = PointerPosition();
    if (glm::distance(_mouseDown, pointer) > kDragPixels)
        MoveDropPosition(pointer);
    PoolManager* pool = PoolManager::Instance.Get();
    if (!pool)
        return false;
    WeaponBase* weapon = pool->NewObject(_projectile.Get(), Vec3(0), math::Identity());
    if (!weapon)
        return false;
    // Counted under the prototype's name, so all clones of one weapon share an entry.
    ++fired_[_projectile->GetGameObject().Name()];
    weapon->FireWeapon(*this);
    return true;
}

// Places the marker 50 world units from the aim point, back towards the press. Pressed at (400,
// 300) and released at (500, 280), aimY is 225, the lower of 225 and 280. The direction is then
// (-100, 75) with length 125, so the marker lies 40 left of and 30 above the aim point's world
// position. Its depth is kept.
void InputProcess::MoveDropPosition(Vec2 p) {
    ProjectileDropPosition* marker = ProjectileDropPosition::Instance.Get();
    Camera* camera = _mainCamera.Get();
    if (!marker || !camera)
        return;
    float aimY = std::min(_mouseDown.y - kAimDrop, p.y);
    Vec2 d(_mouseDown.x - p.x, _mouseDown.y - aimY);
    float m = glm::length(d); // at least kAimDrop: never zero
    Vec3 w = camera->ScreenToWorldPoint(Vec3(p.x, aimY, 0));
    Transform& t = marker->GetTransform();
    t.SetPosition(
        Vec3(w.x + kDropDistance * d.x / m, w.y + kDropDistance * d.y / m, t.Position().z));
}

// False means no camera, no physics system or no collider in reach; use the hit only after a true
// result.
bool InputProcess::Raycast3D(RayHit& hit) const {
    Camera* camera = _mainCamera.Get();
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!camera || !physics)
        return false;
    Ray ray = camera->ScreenPointToRay(PointerPosition());
    return physics->Raycast(ray.origin, ray.direction, kRayLength, hit, _selectableLayers, false);
}

} // namespace sm
