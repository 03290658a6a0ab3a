#pragma once
// The graphics quality button: each press steps to the next level, shown as a row of dots.
// A level sets the render scale, the post-processing profile of the scene's global volume
// and high dynamic range; the level is stored under "Resolution" and applied again at every
// scene start.
//
//   level 0: half render scale, light profile, no HDR
//   level 1: full render scale, light profile, no HDR (a fresh install)
//   level 2 and above: full render scale, rich profile, HDR
//
// The render settings are the application's (the drawing service outlives scenes), so the
// level holds for the whole run, not only for the scene that set it. What a level does to the
// debris is the level data's: the storeys' coarser cuts and the merger's life of far pieces.

#include "engine/render/Lighting.h"
#include "engine/ui/UiImage.h"

#include <memory>
#include <vector>

namespace sm {

class Graphics : public Component {
public:
    static constexpr const char* kTypeName = "Graphics";

    /// One per level.
    std::vector<Ref<UiImage>> _dots;
    /// A dot at or below the current level, and one above it.
    std::shared_ptr<Sprite> _filledDot;
    std::shared_ptr<Sprite> _hollowDot;
    Ref<PostProcessVolume> _globalVolume;
    std::shared_ptr<PostProcessProfile> _lowPerfProfile;
    std::shared_ptr<PostProcessProfile> _highSpecfProfile;
    /// What a fresh install applies.
    static constexpr int kFreshLevel = 1;
    int _graphicsLevel = kFreshLevel;

    static void Describe(Fields<Graphics>& f);

    void OnCreate() override;

    /// The level in force (the one last applied, else the one a fresh install applies) as an
    /// index into settings given per level, a level below 0 reading as 0. Read by what a level
    /// changes outside drawing: the debris.
    static size_t Level(Engine& engine);

    /// The button's handler: the next level, after the last the first.
    void GraphicsClicked();
    /// Applies `_graphicsLevel`, stores it and redraws the dots.
    void ChangeGraphics();
    void DrawDots();
};

} // namespace sm
