#pragma once
// A menu element that offers a prop: pressing it makes a plain copy of the prototype, parked
// inactive at the camera, and hands it to the input component as the held prop; a drag from
// it that leaves the menu stops the panel's scroll view from scrolling along.
//   {"type": "UIDragAndDropWorld", "_inputProcess": "Main Camera", "_menu": "Canvas",
//    "_menuPanel": "Canvas/PropsPanel", "_prefab": "@Crate"}

#include "engine/ui/PointerHandlers.h"
#include "game/input/InputProcess.h"
#include "game/input/PhysicsObject.h"
#include "game/ui/Menu.h"

namespace sm {

class UIDragAndDropWorld final : public Component, public PointerDownHandler, public DragHandler {
public:
    static constexpr const char* kTypeName = "UIDragAndDropWorld";

    Ref<InputProcess> _inputProcess;
    Ref<Menu> _menu;
    Ref<GameObject> _menuPanel;
    Ref<PhysicsObject> _prefab;

    static void Describe(Fields<UIDragAndDropWorld>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
};

} // namespace sm
