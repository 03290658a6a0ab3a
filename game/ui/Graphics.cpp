/*
 * Steps through quality levels and applies the current one to the render settings, the global
 * volume, the store and the dots. Start-up and the button both end in ChangeGraphics, so the
 * stored level and the drawn dots follow `_graphicsLevel` together.
 */
#include "game/ui/Graphics.h"

#include "engine/render/RenderService.h"
#include "engine/scene/Engine.h"

#include <algorithm>

namespace sm {

namespace {
constexpr const char* kLevelKey = "Resolution";
constexpr int kRichLevel = 2;
} // namespace

void Graphics::Describe(Fields<Graphics>& f) {
    f.Field("_dots", &Graphics::_dots);
    f.Field("_filledDot", &Graphics::_filledDot);
    f.Field("_hollowDot", &Graphics::_hollowDot);
    f.Field("_globalVolume", &Graphics::_globalVolume);
    f.Field("_lowPerfProfile", &Graphics::_lowPerfProfile);
    f.Field("_highSpecfProfile", &Graphics::_highSpecfProfile);
    f.Method("GraphicsClicked", &Graphics::GraphicsClicked);
}

size_t Graphics::Level(Engine& engine) {
    return size_t(std::max(0, engine.Prefs().GetInt(kLevelKey, kFreshLevel)));
}

void Graphics::OnCreate() {
    if (GetEngine().Prefs().Has(kLevelKey))
        _graphicsLevel = GetEngine().Prefs().GetInt(kLevelKey);
    // Applying also stores the level, so the key exists after the first run even if the button is
    // never pressed.
    ChangeGraphics();
}

void Graphics::GraphicsClicked() {
    ++_graphicsLevel;
    // With three dots, level 2 steps to 3 and wraps to 0. A stored level past the last dot wraps
    // on the next press too.
    if (_graphicsLevel >= static_cast<int>(_dots.size()))
        _graphicsLevel = 0;
    ChangeGraphics();
}

void Graphics::ChangeGraphics() {
    const bool rich = _graphicsLevel >= kRichLevel;
    // The drawing service's settings are the application's: they outlive every scene.
    if (RenderService* drawing = GetEngine().Service<RenderService>()) {
        RenderSettings& settings = drawing->Settings();
        // A negative stored level leaves the render scale as it was, though HDR is still turned
        // off below.
        if (_graphicsLevel >= 0)
            settings.renderScale = _graphicsLevel == 0 ? 0.5f : 1.0f;
        settings.hdr = rich;
    }
    if (PostProcessVolume* volume = _globalVolume.Get())
        volume->profile = rich ? _highSpecfProfile : _lowPerfProfile;
    GetEngine().Prefs().SetInt(kLevelKey, _graphicsLevel);
    DrawDots();
}

void Graphics::DrawDots() {
    // Level 1 fills dots 0 and 1; a negative level fills none.
    for (size_t i = 0; i < _dots.size(); ++i)
        if (UiImage* dot = _dots[i].Get())
            dot->SetSprite(static_cast<int>(i) <= _graphicsLevel ? _filledDot : _hollowDot);
}

} // namespace sm
