#pragma once
// Lets the menu's window animations switch the player's input: an animation event calls
// EnableInput on the animator's own object, and this hands it to the scene's game
// controller. A window that opens turns firing and camera panning off, so a tap on it never
// reaches the city; the closed state turns them back on.
//   {"type": "InputSwitch", "_game": "Game"}

#include "game/frame/Game.h"

namespace sm {

class InputSwitch : public Component {
public:
    static constexpr const char* kTypeName = "InputSwitch";

    Ref<Game> _game;

    static void Describe(Fields<InputSwitch>& f) {
        f.Field("_game", &InputSwitch::_game);
        f.Method("EnableInput", &InputSwitch::EnableInput);
    }

    void EnableInput(bool enable) {
        if (Game* game = _game.Get())
            game->EnableInput(enable);
    }
};

} // namespace sm
