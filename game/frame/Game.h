#pragma once
// The scene's game controller: restarts the scene on another city (or builds the same one
// again) and switches the player's input on and off.

#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class CameraDrag;
class InputProcess;

class Game : public Component {
public:
    static constexpr const char* kTypeName = "Game";
    /// The store's key of the city played, which a restart starts on.
    static constexpr const char* kCityKey = "City";

    Ref<InputProcess> _inputProcess;
    /// The camera drag, switched with the input.
    Ref<CameraDrag> _cameraDrag;
    /// One city template per layout.
    std::vector<Ref<GameObject>> _cities;
    /// One ground object per layout, parallel to _cities.
    std::vector<Ref<GameObject>> _ground;

    static void Describe(Fields<Game>& f);

    void OnCreate() override;

    /// Switches to city `index`: stores it and reloads the scene.
    void RestartLevel(int index);
    /// The rebuild button: the city being played, built again from scratch.
    void RebuildCity();
    void EnableInput(bool enable);
};

/// Builds the stored city when the scene starts.
class CityController : public Component {
public:
    static constexpr const char* kTypeName = "CityController";

    /// The city index of the running scene; its layout is _currentCity / 3.
    static inline int _currentCity = 0;

    void OnStart() override;

    /// Builds the city of _currentCity in `scene`: its ground comes on and a clone of its
    /// template is made where the template stands.
    static void SetCity(Scene& scene);
};

} // namespace sm
