/*
 * Turns pointer events into a tint on the target graphic and calls to the click list. Press,
 * release, disabling and changes of interactability update the state and then run ApplyTint, which
 * derives the colour from that state alone.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"

namespace sm {

void Button::Describe(Fields<Button>& f) {
    f.Field("_interactable", &Button::_interactable);
    f.Field("_normalColor", &Button::_normalColor);
    f.Field("_pressedColor", &Button::_pressedColor);
    f.Field("_disabledColor", &Button::_disabledColor);
    f.Field("_targetGraphic", &Button::_targetGraphic);
    f.Field("_onClick", &Button::_onClick);
}

void Button::OnCreate() {
    if (!_targetGraphic)
        _targetGraphic = GetGameObject().GetComponent<UiGraphic>();
    ApplyTint();
}

// The press is dropped here so that a button disabled while held does not come back looking
// pressed.
void Button::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Button::SetInteractable(bool on) {
    _interactable = on;
    ApplyTint();
}

// Not interactable wins over pressed. Without a target graphic nothing happens.
void Button::ApplyTint() {
    if (UiGraphic* g = _targetGraphic.Get())
        g->SetStateTint(!_interactable ? _disabledColor : pressed_ ? _pressedColor : _normalColor);
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = _interactable;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (!_interactable)
        return;
    // A handler may change the list (or destroy the button): call a copy.
    std::vector<UiCall> calls = _onClick;
    for (const UiCall& c : calls)
        c.Invoke();
}

} // namespace sm
