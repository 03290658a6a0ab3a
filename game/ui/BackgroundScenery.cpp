#include "game/ui/BackgroundScenery.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"

namespace sm {

namespace {
constexpr const char* kBackgroundKey = "Background";
} // namespace

void BackgroundScenery::Describe(Fields<BackgroundScenery>& f) {
    f.Field("_background", &BackgroundScenery::_background);
}

void BackgroundScenery::OnStart() {
    OnUpdate();
}

void BackgroundScenery::OnUpdate() {
    int chosen = GetEngine().Prefs().GetInt(kBackgroundKey, 0);
    if (chosen == shownFor_)
        return;
    shownFor_ = chosen;
    Show(chosen == _background);
}

void BackgroundScenery::Show(bool shown) {
    for (MeshRenderer* r : GetGameObject().GetComponentsInChildren<MeshRenderer>(true))
        r->SetEnabled(shown);
}

} // namespace sm
