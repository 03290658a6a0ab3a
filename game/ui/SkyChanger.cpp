/*
 * Shows one weather entry of the scene and lets short light effects play over it. Loading fills
 * the entries through the codec and CheckLoaded vets them; OnCreate and SetScene then turn a
 * weather index plus the stored city into an entry, which Show applies at once. Flashes and the
 * nuke arrive through static fields, and OnUpdate works them off each frame: it counts flashes,
 * starts the nuke sky, eases colours and then intensity, and publishes the result as global shader
 * values last. The order of those steps matters, since each one reads what the step before it
 * left.
 */
#include "game/ui/SkyChanger.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderService.h"
#include "engine/scene/Engine.h"
#include "game/frame/Game.h"
#include "game/frame/Tally.h"
#include "game/ui/StoredChoices.h"

#include <type_traits>

namespace sm {

namespace {
constexpr const char* kTop = "_Color1";
constexpr const char* kBottom = "_Color2";
constexpr const char* kGlobalIntensity = "_LightIntensity";
constexpr const char* kGlobalFog = "_FogColor";
constexpr const char* kGlobalSnow = "_Snow";
constexpr const char* kGlobalWetness = "_Wetness";
constexpr float kSkyRate = 2;
constexpr float kIntensityRate = 20;
// Below this the lightning's flash counts as over.
constexpr float kFlashOver = 0.1f;

// Every field of a weather entry by its level-data name, for reading and dumping alike.
template <class W, class Visit> void ForEachField(W& w, Visit&& visit) {
    // A field has to be listed here to be loaded and dumped at all. The message for unknown keys
    // in Load repeats the names by hand, so it needs the same change.
    visit("_weatherName", w._weatherName);
    visit("_topColour", w._topColour);
    visit("_bottomColour", w._bottomColour);
    visit("_lightColour", w._lightColour);
    visit("_lightIntensity", w._lightIntensity);
    visit("_effects", w._effects);
    visit("_snow", w._snow);
    visit("_wetness", w._wetness);
}

void SetActive(GameObject* o, bool on) {
    if (o)
        o->SetActive(on);
}
} // namespace

// Only the keys present are written; a field that is left out keeps the value `out` came with.
void FieldCodec<SkyChanger::WeatherType>::Load(const Json& j, SkyChanger::WeatherType& out,
                                               LoadContext& ctx) {
    if (!j.is_object())
        ctx.Expected("a weather entry ({\"_topColour\": ..., \"_lightIntensity\": ...})", j);
    for (auto& item : j.items()) {
        // Named, not bound: the lambda below refers to both (a binding it could not name
        // before clang 16, the browser build's compiler among them).
        const std::string& key = item.key();
        const Json& value = item.value();
        LoadContext::Scope s(ctx, key);
        bool known = false;
        ForEachField(out, [&](const char* name, auto& field) {
            if (key != name)
                return;
            // `field` is a reference, so its type is stripped to the plain one to find the
            // matching codec.
            FieldCodec<std::remove_cvref_t<decltype(field)>>::Load(value, field, ctx);
            known = true;
        });
        if (!known)
            ctx.Fail("a field of a weather entry, but it has none called \"" + key +
                     "\" (fields: _weatherName, _topColour, _bottomColour, _lightColour, "
                     "_lightIntensity, _effects, _snow, _wetness)");
    }
}

void FieldCodec<SkyChanger::WeatherType>::Copy(const SkyChanger::WeatherType& src,
                                               SkyChanger::WeatherType& dst, const CloneMap& map) {
    // The assignment takes over every field, the reference to the source's effects object
    // included. CopyField then does that one again with the clone map, so it has to come second.
    dst = src;
    CopyField(src._effects, dst._effects, map);
}

Json FieldCodec<SkyChanger::WeatherType>::Dump(const SkyChanger::WeatherType& v) {
    Json j = Json::object();
    ForEachField(v, [&](const char* name, const auto& field) {
        j[name] = FieldCodec<std::remove_cvref_t<decltype(field)>>::Dump(field);
    });
    return j;
}

void SkyChanger::Describe(Fields<SkyChanger>& f) {
    f.Field("_sceneLight", &SkyChanger::_sceneLight);
    f.Field("_nukeSkyColour1", &SkyChanger::_nukeSkyColour1);
    f.Field("_nukeSkyColour2", &SkyChanger::_nukeSkyColour2);
    f.Field("_nukeLightColour", &SkyChanger::_nukeLightColour);
    f.Field("_water", &SkyChanger::_water);
    f.Field("_clouds", &SkyChanger::_clouds);
    f.Field("_weatherTypes", &SkyChanger::_weatherTypes);
    f.Method("SetScene", &SkyChanger::SetScene);
}

void SkyChanger::CheckLoaded(LoadContext& ctx) const {
    if (!_sceneLight) {
        LoadContext::Scope at(ctx, "_sceneLight");
        ctx.Fail("the scene's main light (an object with a Light)");
    }
    LoadContext::Scope entries(ctx, "_weatherTypes");
    if (_weatherTypes.empty())
        ctx.Fail("at least one weather entry (the first is the fallback)");
    for (size_t i = 0; i < _weatherTypes.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        const WeatherType& w = _weatherTypes[i];
        // Both ends of the range are allowed. A NaN is refused too, because every comparison with
        // it is false.
        ctx.Require(w._snow >= 0 && w._snow <= 1, "_snow", "a share of snow from 0 to 1");
        ctx.Require(w._wetness >= 0 && w._wetness <= 1, "_wetness", "a wetness from 0 to 1");
    }
}

void SkyChanger::LightUpdate(float intensity, const Color& colour, float maxIntensity) {
    // All or nothing, not a clamp: with 3 already added and a limit of 5, a flash of 1 gives 4,
    // while a flash of 2 would reach 5 and leaves the 3 as it is.
    if (_lightIntensityAdd + intensity < maxIntensity)
        _lightIntensityAdd += intensity;
    _lightColourAdd = colour;
}

void SkyChanger::OnCreate() {
    // The two additions are static and would carry a flash from the last scene into this one. The
    // baseline starts at the same zero, so that the first step counts only flashes landed since.
    _lightIntensityAdd = 0;
    _lightColourAdd = Color(0, 0, 0, 0);
    _intensityAddSeen = 0;
    if (SkyRenderer* sky = GetGameObject().GetComponent<SkyRenderer>())
        _skyMat = sky->GetMaterial();
    // Shown even when it is the entry the index starts at: skipping it as "already shown"
    // would leave that weather with a black sky light and none of its colours.
    Show(EntryFor(GetEngine().Prefs().GetInt(StoredChoices::kWeatherKey, 0)));
}

int SkyChanger::EntryFor(int index) const {
    // Widened before adding, so that two huge stored values cannot overflow an int. With three
    // entries, weather 1 in city 1 gives entry 2, while weather 2 in city 1 gives 3, which is
    // outside the list and becomes 0.
    long long w = static_cast<long long>(index) + GetEngine().Prefs().GetInt(Game::kCityKey, 0);
    return w >= 0 && w < static_cast<long long>(_weatherTypes.size()) ? static_cast<int>(w) : 0;
}

const SkyChanger::WeatherType* SkyChanger::Current() const {
    // The index starts at 3 before anything is shown, which a short list does not have, hence the
    // check.
    bool valid = _weatherIndex >= 0 && static_cast<size_t>(_weatherIndex) < _weatherTypes.size();
    return valid ? &_weatherTypes[static_cast<size_t>(_weatherIndex)] : nullptr;
}

void SkyChanger::SetScene(int index) {
    int w = EntryFor(index);
    // Compares entries rather than indices: two different indices that both fall back to entry 0
    // count as the same weather.
    if (w != _weatherIndex)
        Show(w);
}

void SkyChanger::Show(int entry) {
    // EntryFor answers 0 for an empty list as well, so this guards the element access below.
    if (_weatherTypes.empty())
        return;
    // Off before on: when the old and the new entry are the same, or share one effects object, the
    // object ends up active.
    if (const WeatherType* shown = Current())
        SetActive(shown->_effects.Get(), false);
    _weatherIndex = entry;
    const WeatherType& w = _weatherTypes[entry];
    SetActive(w._effects.Get(), true);
    // Kept as the targets that OnUpdate eases back to after a flash or a nuke. The light gets them
    // directly as well, so a change of weather does not fade in.
    _sceneIntensity = w._lightIntensity;
    _sceneLightColour = w._lightColour;
    if (Light* light = _sceneLight.Get()) {
        light->color = _sceneLightColour;
        light->intensity = _sceneIntensity;
    }
    SetSky(w._topColour, w._bottomColour);
}

void SkyChanger::SetSky(const Color& top, const Color& bottom) {
    if (!_skyMat)
        return;
    _skyMat->SetColor(kTop, top);
    _skyMat->SetColor(kBottom, bottom);
}

void SkyChanger::OnUpdate() {
    const float dt = GetTime().DeltaTime();
    // Has to run before UpdateIntensity, whose fade would lower the sum and could hide a rise.
    CountFlashes();
    if (_nukeSky)
        StartNukeSky();
    UpdateColours(dt);
    // Set again in each frame of the flash, so it also overrides the slow rate that a nuke leaves
    // behind.
    if (_lightningFlash)
        _lerpTime = kLightningLerp;
    UpdateIntensity(dt);
    // Tested after the fade. At 50 frames a second each step keeps 1 - 10 * 0.02 = 0.8 of the sum,
    // so a flash of 1 drops below 0.1 in the 11th frame.
    if (_lightningFlash && _lightIntensityAdd < kFlashOver) {
        _lightningFlash = false;
        _lerpTime = kNormalLerp;
    }
    // Acts once, in the step that takes the timer to zero or below; from then on the outer test
    // skips it.
    if (_nukeTimer > 0) {
        _nukeTimer -= dt;
        if (_nukeTimer <= 0)
            _lerpTime = kNormalLerp;
    }
    PublishGlobals();
    // Taken after the fade, so the next frame's comparison sees only what was added in between.
    _intensityAddSeen = _lightIntensityAdd;
}

void SkyChanger::PublishGlobals() const {
    PropertySet& globals = GetEngine().Service<RenderService>()->Globals();
    if (const Light* light = _sceneLight.Get())
        globals.SetFloat(kGlobalIntensity, light->intensity);
    // Read back from the material rather than the weather entry, so the haze follows the nuke sky
    // and the fade out of it too.
    if (_skyMat)
        globals.SetColor(kGlobalFog, _skyMat->GetColor(kBottom));
    const WeatherType* w = Current();
    globals.SetFloat(kGlobalSnow, w ? w->_snow : 0);
    globals.SetFloat(kGlobalWetness, w ? w->_wetness : 0);
}

// The flash itself is static and knows no scene; what this object's last step left is the
// baseline, so a rise since means flashes landed in this scene since then (several in one
// frame count as one).
void SkyChanger::CountFlashes() {
    // A flash that LightUpdate turned down at its limit leaves the sum unchanged and is not
    // counted.
    if (_lightIntensityAdd > _intensityAddSeen)
        Tally::Count(GetScene(), "lightFlashes");
}

void SkyChanger::StartNukeSky() {
    // Cleared first, so that one request starts the nuke sky once.
    _nukeSky = false;
    _skyTimer = kNukeSkySeconds;
    SetSky(_nukeSkyColour1, _nukeSkyColour2);
    SetActive(_clouds.Get(), false);
    if (Light* light = _sceneLight.Get())
        light->color = _nukeLightColour;
    _lerpTime = kAfterNukeLerp;
    // A relative move: each further nuke lowers the water by the same amount again.
    if (Transform* water = _water.Get())
        water->Translate(Vec3(0, -kNukeWaterDrop, 0));
}

void SkyChanger::UpdateColours(float dt) {
    Light* light = _sceneLight.Get();
    // While the timer runs, the light is held at the nuke colour and the sky stays as StartNukeSky
    // set it. Returning early keeps the easing below from pulling either back to the weather.
    if (_skyTimer > 0) {
        _skyTimer -= dt;
        if (light)
            light->color = _nukeLightColour;
        return;
    }
    // Moves a share of the remaining gap: at 0.02 s a frame the sky closes 4% of it. The light
    // uses `_lerpTime` instead, so after a nuke it closes only 0.4% a frame.
    if (const WeatherType* w = Current(); w && _skyMat)
        SetSky(math::Lerp(_skyMat->GetColor(kTop), w->_topColour, kSkyRate * dt),
               math::Lerp(_skyMat->GetColor(kBottom), w->_bottomColour, kSkyRate * dt));
    if (light)
        light->color =
            math::Lerp(light->color, _sceneLightColour + _lightColourAdd, dt * _lerpTime);
}

void SkyChanger::UpdateIntensity(float dt) {
    if (Light* light = _sceneLight.Get())
        light->intensity =
            math::Lerp(light->intensity, _sceneIntensity + _lightIntensityAdd, kIntensityRate * dt);
    // Faded only after the light has used them, so a new flash counts in full in its first frame.
    // The shared `_lerpTime` means flashes also die away more slowly after a nuke.
    _lightIntensityAdd = math::Lerp(_lightIntensityAdd, 0.0f, dt * _lerpTime);
    _lightColourAdd = math::Lerp(_lightColourAdd, Color(0, 0, 0, 0), dt * _lerpTime);
}

} // namespace sm
