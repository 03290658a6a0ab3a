#pragma once
// The scene's weather and the light's short-term changes: flashes any weapon can set off,
// the lightning's fast fade and the nuke sky.
//
// Level data (one per scene, on the object whose SkyRenderer draws the sky gradient):
//   {"type": "SkyChanger", "_sceneLight": "Directional Light", "_water": "Water",
//    "_clouds": "Clouds", "_nukeSkyColour1": "#5a1e0c", "_nukeSkyColour2": "#ff8a3a",
//    "_nukeLightColour": "#ff9a50",
//    "_weatherTypes": [{"_weatherName": "Clear", "_topColour": "#3b7dd8",
//                       "_bottomColour": "#d3e6f5", "_lightColour": "#fff1dc",
//                       "_lightIntensity": 1, "_effects": null}, ...]}
// Effects objects should be stored inactive: only the shown weather switches its own on.
// Each frame the sky also publishes, as global shader values, the light's intensity
// ("_LightIntensity"), the colour at the bottom of its gradient as the colour of the haze the
// far ground fades into ("_FogColor"), and the weather's snow and wetness ("_Snow",
// "_Wetness").

#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace sm {

class SkyChanger : public Component {
public:
    static constexpr const char* kTypeName = "SkyChanger";

    /// One look of the scene, picked by the stored weather plus the city index.
    struct WeatherType {
        std::string _weatherName; ///< for the level designer only
        Color _topColour;
        Color _bottomColour;
        Color _lightColour;
        float _lightIntensity = 1;
        Ref<GameObject> _effects; ///< may be empty
        /// How much snow lies on what faces the sky, and how wet it is, 0 to 1 each, on the
        /// materials the weather reaches (their _WeatherCover).
        float _snow = 0;
        float _wetness = 0;
    };

    // Shared by the whole run: the weapons write them, the sky object reads them each frame.
    static inline float _lightIntensityAdd = 0;
    static inline Color _lightColourAdd = Color(0, 0, 0, 0);
    static inline bool _lightningFlash = false;
    static inline bool _nukeSky = false;
    static inline float _nukeTimer = 0;

    static constexpr float kNormalLerp = 4;
    static constexpr float kLightningLerp = 10;
    static constexpr float kAfterNukeLerp = 0.2f;
    static constexpr float kNukeSkySeconds = 15;
    static constexpr float kNukeWaterDrop = 20;

    Ref<Light> _sceneLight;
    Color _nukeSkyColour1;
    Color _nukeSkyColour2;
    Color _nukeLightColour;
    Ref<Transform> _water;
    Ref<GameObject> _clouds;
    std::vector<WeatherType> _weatherTypes;

    // Working state.
    std::shared_ptr<Material> _skyMat;
    int _weatherIndex = 3;
    Color _sceneLightColour = Color(0, 0, 0, 0);
    float _sceneIntensity = 0;
    float _lerpTime = kNormalLerp;
    float _skyTimer = 0;

    static void Describe(Fields<SkyChanger>& f);
    void CheckLoaded(LoadContext& ctx) const;

    /// A light flash: adds `intensity` unless that would reach `maxIntensity`; `colour`
    /// replaces the added colour either way.
    static void LightUpdate(float intensity, const Color& colour, float maxIntensity);

    /// Shows weather `index` (plus the stored city); the same entry again changes nothing.
    void SetScene(int index);

    void OnCreate() override;
    void OnUpdate() override;

    /// The entry for weather `index` in this city; sums outside the list (a damaged settings
    /// file) fall back to the first entry.
    int EntryFor(int index) const;

private:
    /// The entry shown now (none while the list is empty).
    const WeatherType* Current() const;
    void Show(int entry);
    void SetSky(const Color& top, const Color& bottom);
    void StartNukeSky();
    void UpdateColours(float dt);
    void UpdateIntensity(float dt);
    void CountFlashes();
    void PublishGlobals() const;

    /// `_lightIntensityAdd` as this object's last step left it: any rise since is a flash.
    float _intensityAddSeen = 0;
};

/// A weather entry in level data: {"_weatherName": ..., "_topColour": ..., "_effects": ...}.
template <> struct FieldCodec<SkyChanger::WeatherType> {
    static void Load(const Json& j, SkyChanger::WeatherType& out, LoadContext& ctx);
    static void Copy(const SkyChanger::WeatherType& src, SkyChanger::WeatherType& dst,
                     const CloneMap& map);
    static Json Dump(const SkyChanger::WeatherType& v);
};

} // namespace sm
