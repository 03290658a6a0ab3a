/*
 * Polls the stored background choice and switches the renderers below this object when it changes.
 */
#include "game/ui/BackgroundScenery.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "game/ui/StoredChoices.h"

namespace sm {

void BackgroundScenery::Describe(Fields<BackgroundScenery>& f) {
    f.Field("_background", &BackgroundScenery::_background);
}

void BackgroundScenery::OnStart() {
    OnUpdate();
}

void BackgroundScenery::OnUpdate() {
    int chosen = GetEngine().Prefs().GetInt(StoredChoices::kBackgroundKey, 0);
    // Starting at -1 makes the first call from OnStart apply even choice 0; later frames with an
    // unchanged choice leave the renderers alone.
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
