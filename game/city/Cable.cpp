#include "game/city/Cable.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace sm {

void Cable::TakeDamage() {
    if (CharacterJoint* joint = _jointToBreak.Get())
        GetScene().Destroy(*joint);
    _jointToBreak = {};
}

} // namespace sm
