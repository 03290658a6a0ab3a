#pragma once
// A weather button's face: the sky colours and the name of the look that its weather gives
// in this city. The sky picks its look by weather plus city, so the same button shows a
// clear day in one city and a sunset in the next; the face is read from the sky when the
// scene starts, so it always shows what pressing it will do.
//   {"type": "WeatherPreview", "_sky": "Sky", "_weather": 2, "_top": "…/Top",
//    "_bottom": "…/Bottom", "_label": "…/Name"}

#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ui/SkyChanger.h"

namespace sm {

class WeatherPreview : public Component {
public:
    static constexpr const char* kTypeName = "WeatherPreview";

    Ref<SkyChanger> _sky;
    int _weather = 0;
    /// Tinted with the look's upper and lower sky colours.
    Ref<UiImage> _top;
    Ref<UiImage> _bottom;
    /// Shows the look's name.
    Ref<UiText> _label;

    static void Describe(Fields<WeatherPreview>& f);

    void OnStart() override;
};

} // namespace sm
