#pragma once
// Scenery that belongs to one background picture: the far city's grey towers stand in front of
// the skyline picture only, and would stand as odd slabs before hills or mountains. Its
// renderers (its own and its children's) draw while that picture is the chosen one; the
// choice is read from the store, where the menu keeps it, so a city cloned after the menu
// restored it, or a choice made later, is followed at once.
//   {"type": "BackgroundScenery", "_background": 2}
// Only drawing changes: the objects stay active and where they are.

#include "engine/scene/GameObject.h"

namespace sm {

class BackgroundScenery : public Component {
public:
    static constexpr const char* kTypeName = "BackgroundScenery";

    /// The index of the background picture (as the menu's background buttons count them).
    int _background = 0;

    static void Describe(Fields<BackgroundScenery>& f);

    void OnStart() override;
    void OnUpdate() override;

private:
    void Show(bool shown);

    int shownFor_ = -1;
};

} // namespace sm
