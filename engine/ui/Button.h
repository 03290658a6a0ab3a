#pragma once
// A button: a click (press and release over it) calls its handlers in order, when it is
// interactable. While pressed its graphic is tinted with the pressed colour; when not
// interactable, with the disabled colour. The tint multiplies the graphic's own colour, so
// code that colours the button's image (a selected weapon) and the press feedback do not
// fight.

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiCall.h"

#include <vector>

namespace sm {

class Button final : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler {
public:
    static constexpr const char* kTypeName = "Button";

    bool _interactable = true;
    Color _normalColor = Color::White();
    Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The graphic the tints go to; the one on the button's own object when not given.
    Ref<UiGraphic> _targetGraphic;
    std::vector<UiCall> _onClick;

    static void Describe(Fields<Button>& f);

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    bool Pressed() const { return pressed_; }
    std::vector<UiCall>& OnClick() { return _onClick; }

    void OnCreate() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    void ApplyTint();
    bool pressed_ = false;
};

} // namespace sm
