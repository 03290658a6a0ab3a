/*
 * Carries the choice of city across a scene reload. RestartLevel stores the index and loads the
 * same scene again, where CityController::OnStart reads it back and SetCity switches on the ground
 * and clones the city template. RebuildCity takes the same path with the present index.
 */
#include "game/frame/Game.h"

#include "engine/scene/Engine.h"
#include "game/input/CameraDrag.h"
#include "game/input/InputProcess.h"

namespace sm {

void Game::Describe(Fields<Game>& f) {
    f.Field("_inputProcess", &Game::_inputProcess);
    f.Field("_cameraDrag", &Game::_cameraDrag);
    f.Field("_cities", &Game::_cities);
    f.Field("_ground", &Game::_ground);
    f.Method("RestartLevel", &Game::RestartLevel);
    f.Method("RebuildCity", &Game::RebuildCity);
    f.Method("EnableInput", &Game::EnableInput);
}

void Game::OnCreate() {
    GetEngine().App().SetKeepScreenAwake(true);
}

void Game::RestartLevel(int index) {
    CityController::_currentCity = index;
    // The reloaded scene starts from this stored value: OnStart overwrites _currentCity with it.
    GetEngine().Prefs().SetInt(kCityKey, index);
    GetEngine().LoadScene(GetScene().Name());
}

void Game::RebuildCity() {
    RestartLevel(CityController::_currentCity);
}

void Game::EnableInput(bool enable) {
    if (InputProcess* input = _inputProcess.Get())
        input->SetEnabled(enable);
    if (CameraDrag* drag = _cameraDrag.Get())
        drag->SetEnabled(enable);
}

void CityController::OnStart() {
    _currentCity = GetEngine().Prefs().GetInt(Game::kCityKey, 0);
    SetCity(GetScene());
}

void CityController::SetCity(Scene& scene) {
    Game* game = scene.FindObjectOfType<Game>();
    if (!game)
        return;
    // A stored city outside the layouts (a damaged or foreign settings file) is read as a
    // failed read is: city 0.
    size_t layouts = std::min(game->_cities.size(), game->_ground.size());
    // Three indexes in a row share a layout, so cities 3 to 5 use layout 1. Negative values need
    // their own test, since -1 / 3 is 0 in C++ and would pass as layout 0.
    if (_currentCity < 0 || static_cast<size_t>(_currentCity / 3) >= layouts)
        _currentCity = 0;
    size_t layout = static_cast<size_t>(_currentCity / 3);
    // Reached when either list is empty: then even city 0 has no layout, and nothing is built.
    if (layout >= layouts)
        return;
    if (GameObject* ground = game->_ground[layout].Get())
        ground->SetActive(true);
    if (GameObject* city = game->_cities[layout].Get())
        scene.Instantiate(*city);
}

} // namespace sm
