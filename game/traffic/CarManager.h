#pragma once
// A street's car spawner. Only its off switch exists so far: a broken storey stops its
// street's traffic through StopSpawn; the driving and spawning come with the cars.

#include "engine/scene/GameObject.h"

namespace sm {

class CarManager : public Component {
public:
    static constexpr const char* kTypeName = "CarManager";

    bool StopSpawn() const { return stopSpawn_; }
    void SetStopSpawn(bool stop) { stopSpawn_ = stop; }

private:
    bool stopSpawn_ = false;
};

} // namespace sm
