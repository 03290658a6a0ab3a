/*
 * Builds the menu's row of weapon buttons, shows those that suit the camera and scrolls the row
 * under a swipe. The list, the button arrays, the swipe anchor and the scroll target live in the
 * Menu; the strip itself holds just the mode it was last laid out for. Build has to run first,
 * since FollowCamera does nothing until a layout exists. A swipe goes from StartSwipe, which sets
 * the anchor, through FollowSwipe, which turns pointer travel into Scroll steps, to Glide, which
 * eases the strip towards the target those steps moved.
 */
#include "game/ui/WeaponStrip.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/UiText.h"
#include "game/input/InputProcess.h"
#include "game/ui/Menu.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace sm {

namespace {
constexpr const char* kCooldownChild = "Cooldown";
constexpr const char* kLabelChild = "Label";
// The glide covers this share of the remaining way per second of frame time (at most all).
constexpr float kGlideRate = 10;
// A swipe steps once each time the pointer has travelled this share of the screen width.
constexpr int kSwipeDivisions = 20;

// Gives nullptr both when the child is absent and when it has no image, so MissingParts reports
// the two cases alike.
UiImage* CooldownOf(const GameObject& button) {
    Transform* child = button.GetTransform().Find(kCooldownChild);
    return child ? child->GetGameObject().GetComponent<UiImage>() : nullptr;
}

/// The parts of a weapon button that `button` lacks, "" when it has them all.
std::string MissingParts(const GameObject& button) {
    std::string missing;
    // Joins the parts in the order tested: a template lacking its image and its button gives "an
    // Image, a Button".
    auto need = [&](bool has, const char* part) {
        if (!has)
            missing += (missing.empty() ? "" : ", ") + std::string(part);
    };
    need(button.GetComponent<RectTransform>(), "a RectTransform");
    need(button.GetComponent<UiImage>(), "an Image");
    need(button.GetComponent<Button>(), "a Button");
    need(button.GetComponent<PointerTrigger>(), "a PointerTrigger");
    need(CooldownOf(button), "a child \"Cooldown\" with an Image");
    return missing;
}
} // namespace

void WeaponStrip::CheckLoaded(LoadContext& ctx) const {
    const Menu& m = menu_;
    // A menu without weapons needs neither strip nor template, so nothing else is checked.
    if (m._weapons.empty())
        return;
    if (!m._weaponsTransform) {
        LoadContext::Scope s(ctx, "_weaponsTransform");
        ctx.Fail("the strip (a RectTransform) that holds the buttons of _weapons");
    }
    {
        LoadContext::Scope s(ctx, "_buttonTemplate");
        const GameObject* button = m._buttonTemplate.Get();
        if (!button)
            ctx.Fail("the template the buttons of _weapons are made from (it is missing)");
        if (std::string missing = MissingParts(*button); !missing.empty())
            ctx.Fail("a weapon button template, but \"" + DescribeRef(button) + "\" has no " +
                     missing);
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(m._buttonSpacing > 0)) {
        LoadContext::Scope s(ctx, "_buttonSpacing");
        ctx.Fail("a spacing between the buttons above 0, not " + std::to_string(m._buttonSpacing));
    }
    // Compares names, not references: buttons take their weapon's name, so two different weapons
    // sharing one name would also give two buttons that cannot be told apart.
    std::set<std::string> names;
    for (size_t i = 0; i < m._weapons.size(); ++i) {
        const std::string& name = m._weapons[i]._weapon->GetGameObject().Name();
        if (names.insert(name).second)
            continue;
        LoadContext::Scope list(ctx, "_weapons");
        LoadContext::Scope at(ctx, i);
        LoadContext::Scope s(ctx, "_weapon");
        ctx.Fail("a weapon not listed before (\"" + name + "\" has its button already)");
    }
}

// Each pass of the loop adds one entry to each of the three arrays, so an index means the same
// weapon in all of them and in _weapons. Skipping an entry for a missing part would shift the ones
// after it.
void WeaponStrip::Build() {
    Menu& m = menu_;
    m._weaponIndex.clear();
    m._buttonIndex.clear();
    m._cooldownIndex.clear();
    GameObject* model = m._buttonTemplate.Get();
    RectTransform* strip = m._weaponsTransform.Get();
    if (!model || !strip)
        return; // a list with entries has both: the load checks it
    const Ref<Component> self(&m);
    for (size_t i = 0; i < m._weapons.size(); ++i) {
        const StripEntry& entry = m._weapons[i];
        GameObject& button = m.GetScene().Instantiate(*model, &strip->GetTransform());
        if (WeaponBase* weapon = entry._weapon.Get())
            button.SetName(weapon->GetGameObject().Name());
        UiImage* icon = button.GetComponent<UiImage>();
        icon->SetSprite(entry._icon);
        // The menu's methods are named by string here and below, so renaming one there means
        // changing it here too. The argument is the weapon's place in the list.
        button.GetComponent<Button>()->_onClick = {
            UiCall{self, "OnWeaponSelected", static_cast<int>(i)}};
        auto* trigger = button.GetComponent<PointerTrigger>();
        trigger->_onPointerDown = {UiCall{self, "SwipeWeapons", {}}};
        trigger->_onPointerUp = {UiCall{self, "EndSwipe", {}}};
        if (Transform* label = button.GetTransform().Find(kLabelChild))
            if (auto* text = label->GetGameObject().GetComponent<UiText>())
                text->SetText(entry.Label());
        m._weaponIndex.push_back(entry._weapon);
        m._buttonIndex.emplace_back(icon);
        // A missing image is still pushed, as an empty reference, to keep the indices in step.
        m._cooldownIndex.emplace_back(CooldownOf(button));
    }
    // Comes last because the layout walks the filled button array.
    LayOut(CameraMode());
}

StripEntry::Modes WeaponStrip::CameraMode() const {
    const InputProcess* input = menu_._inputProcess.Get();
    // Without an input process the mode is the one ModeOf gives for no camera.
    return StripEntry::ModeOf(input ? input->GetCamera() : nullptr);
}

void WeaponStrip::FollowCamera() {
    // An empty laidOutFor_ means that no buttons have been laid out yet.
    if (laidOutFor_ && *laidOutFor_ != CameraMode())
        LayOut(CameraMode());
}

void WeaponStrip::LayOut(StripEntry::Modes mode) {
    const Menu& m = menu_;
    laidOutFor_ = mode;
    // x moves on only past a button that is shown, so hidden ones leave no gap. With a first
    // position of 100 and a spacing of 50, offering entries 0 and 2 of three puts them at 100 and
    // 150.
    float x = m._firstButtonX;
    for (size_t i = 0; i < m._buttonIndex.size() && i < m._weapons.size(); ++i) {
        UiImage* button = m._buttonIndex[i].Get();
        if (!button)
            continue;
        const bool offered = m._weapons[i].OfferedIn(mode);
        button->GetGameObject().SetActive(offered);
        RectTransform* rect = button->GetGameObject().GetComponent<RectTransform>();
        if (!offered || !rect)
            continue;
        rect->SetAnchoredPosition(Vec2(x, rect->AnchoredPosition().y));
        x += m._buttonSpacing;
    }
}

void WeaponStrip::Glide(float dt) {
    RectTransform* strip = menu_._weaponsTransform.Get();
    if (!strip)
        return;
    const Vec2 target = menu_._weaponsTransformTarget;
    // At 0.02 seconds a frame covers 0.2 of the remaining way; from 0.1 seconds on it lands
    // exactly. Without the clamp a long frame would overshoot the target.
    const float k = std::clamp(kGlideRate * dt, 0.0f, 1.0f);
    // Both offsets head for the same value, so any difference between them shrinks by the same
    // share.
    strip->SetOffsetMax(strip->OffsetMax() + (target - strip->OffsetMax()) * k);
    strip->SetOffsetMin(strip->OffsetMin() + (target - strip->OffsetMin()) * k);
}

void WeaponStrip::FollowSwipe() {
    Menu& m = menu_;
    if (!m._swipeStart)
        return;
    Engine& engine = m.GetEngine();
    const Vec2 pointer = engine.GetPointer().Position();
    const float dx = pointer.x - m._mouseDown.x;
    // On a screen 1080 wide a step needs more than 54 pixels of travel.
    const float s = static_cast<float>(engine.App().ScreenWidth() / kSwipeDivisions);
    if (dx > s) {
        // The anchor jumps to the pointer itself, not by one threshold, so a call takes at most
        // one step: a jump of 200 pixels with a threshold of 54 still scrolls once.
        m._mouseDown = Vec3(pointer, 0);
        Scroll(static_cast<int>(kScrollStep));
    } else if (dx < -s) {
        m._mouseDown = Vec3(pointer, 0);
        Scroll(-static_cast<int>(kScrollStep));
    }
}

void WeaponStrip::StartSwipe() {
    menu_._mouseDown = Vec3(menu_.GetEngine().GetPointer().Position(), 0);
    menu_._swipeStart = true;
}

void WeaponStrip::EndSwipe() {
    menu_._swipeStart = false;
}

// The result is negative, as the strip scrolls towards negative x. A 1920 by 1080 screen gives
// -1075 * (0.15 + 0.28125), about -463.6; a width of 0 counts as aspect 0 and avoids the division.
float WeaponStrip::ScrollLimit(IVec2 screen) {
    // Screens less wide for their height show fewer buttons at once, so they scroll further.
    const float aspect =
        screen.x > 0 ? static_cast<float>(screen.y) / static_cast<float>(screen.x) : 0.0f;
    return -1075.0f * (0.15f + 0.5f * aspect);
}

void WeaponStrip::Scroll(int amount) {
    const float limit = ScrollLimit(menu_.GetEngine().App().ScreenSize());
    float x = menu_._weaponsTransformTarget.x;
    // A step that fails the test is dropped whole, not shortened. With the limit at -463.6, steps
    // of -70 from 0 run down to -840, since -840 + 380 = -460 still passes and the next, -530,
    // does not.
    if (x + static_cast<float>(amount) + 380.0f > limit)
        x += static_cast<float>(amount);
    // The cap at 0 keeps the strip from being pulled right of its starting offset.
    menu_._weaponsTransformTarget.x = std::min(x, 0.0f);
}

} // namespace sm
