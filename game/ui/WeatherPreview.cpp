/*
 * Copies the two sky colours and the name of one weather look from the sky to a button's images
 * and label when the scene starts.
 */
#include "game/ui/WeatherPreview.h"

namespace sm {

void WeatherPreview::Describe(Fields<WeatherPreview>& f) {
    f.Field("_sky", &WeatherPreview::_sky);
    f.Field("_weather", &WeatherPreview::_weather);
    f.Field("_top", &WeatherPreview::_top);
    f.Field("_bottom", &WeatherPreview::_bottom);
    f.Field("_label", &WeatherPreview::_label);
}

void WeatherPreview::OnStart() {
    SkyChanger* sky = _sky.Get();
    // With no looks to read, the face stays as it is.
    if (!sky || sky->_weatherTypes.empty())
        return;
    const SkyChanger::WeatherType& look =
        sky->_weatherTypes[static_cast<size_t>(sky->EntryFor(_weather))];
    if (UiImage* top = _top.Get())
        top->SetColor(look._topColour);
    if (UiImage* bottom = _bottom.Get())
        bottom->SetColor(look._bottomColour);
    if (UiText* label = _label.Get())
        label->SetText(look._weatherName);
}

} // namespace sm
