/*
 * Turns a press on a menu element into a prop held by the input component, and stops the menu from
 * scrolling once the drag leaves the interface.
 */
#include "game/ui/UIDragAndDropWorld.h"

namespace sm {

void UIDragAndDropWorld::Describe(Fields<UIDragAndDropWorld>& f) {
    f.Field("_inputProcess", &UIDragAndDropWorld::_inputProcess);
    f.Field("_menu", &UIDragAndDropWorld::_menu);
    f.Field("_menuPanel", &UIDragAndDropWorld::_menuPanel);
    f.Field("_prefab", &UIDragAndDropWorld::_prefab);
}

void UIDragAndDropWorld::CheckLoaded(LoadContext& ctx) const {
    // The menu and its panel are not required: without a menu, OnDrag does nothing and the prop
    // can still be picked up.
    ctx.Require(bool(_inputProcess), "_inputProcess", "the input component that holds the prop");
    ctx.Require(bool(_prefab), "_prefab", "the prop offered (a template with a PhysicsObject)");
}

void UIDragAndDropWorld::OnPointerDown(const PointerEvent&) {
    InputProcess* input = _inputProcess.Get();
    PhysicsObject* prefab = _prefab.Get();
    if (!input || !prefab)
        return;
    GameObject& copy = GetScene().Instantiate(prefab->GetGameObject());
    copy.GetTransform().SetPosition(input->GetTransform().Position());
    // Switched off before the hand-over, so the input component receives the prop inactive.
    copy.SetActive(false);
    input->PickPhysicsObject(copy.GetComponent<PhysicsObject>());
}

void UIDragAndDropWorld::OnDrag(const PointerEvent&) {
    InputProcess* input = _inputProcess.Get();
    Menu* menu = _menu.Get();
    if (input && menu && !input->IsMouseOverUI())
        menu->StopScrolling(_menuPanel.Get());
}

} // namespace sm
