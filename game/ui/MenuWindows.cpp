/*
 * Shows and hides the canvas's child panels and picks the open window through one animator
 * integer. TakePanels has to run first, because HideAll and Switch work on the list and animator
 * it stores in the Menu.
 */
#include "game/ui/MenuWindows.h"

#include "engine/ui/ScrollRect.h"
#include "game/ui/Menu.h"

namespace sm {

namespace {
constexpr const char* kWindowShow = "WindowShow";
} // namespace

void MenuWindows::TakePanels() {
    Menu& m = menu_;
    m._animator = m.GetGameObject().GetComponent<Animator>();
    // Clearing first keeps a repeated call from listing panels twice.
    m._menus.clear();
    for (Transform* child : m.GetTransform().Children())
        m._menus.emplace_back(&child->GetGameObject());
}

void MenuWindows::Activate(GameObject* panel) {
    if (!panel)
        return;
    panel->SetActive(true);
    if (ScrollRect* view = panel->GetComponentInChildren<ScrollRect>())
        view->SetVerticalNormalizedPosition(1);
}

void MenuWindows::HideAll() {
    for (const Ref<GameObject>& panel : menu_._menus)
        if (GameObject* o = panel.Get())
            o->SetActive(false);
}

void MenuWindows::StopScrolling(GameObject* panel) {
    ScrollRect* view = panel ? panel->GetComponentInChildren<ScrollRect>(true) : nullptr;
    if (!view)
        return;
    view->StopMovement();
    view->EndDrag();
}

void MenuWindows::Switch(int index) {
    Animator* animator = menu_._animator.Get();
    if (!animator)
        return;
    // With window 2 open, Switch(2) writes 0 and closes it, while Switch(3) writes 3 directly
    // without passing through 0.
    animator->SetInteger(kWindowShow, animator->GetInteger(kWindowShow) == index ? 0 : index);
}

} // namespace sm
