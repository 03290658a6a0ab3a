#include "game/weapons/WeaponsModule.h"

#include "engine/data/LevelData.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/Bomb.h"
#include "game/weapons/Clusterbomb.h"
#include "game/weapons/EarthQuake.h"
#include "game/weapons/GravityBeam.h"
#include "game/weapons/GravityWeapon.h"
#include "game/weapons/Hurricane.h"
#include "game/weapons/ParticleBeam.h"
#include "game/weapons/ParticleBeamWeapon.h"
#include "game/weapons/Tornado.h"
#include "game/weapons/Tsunami.h"

namespace sm {

void RegisterWeapons(LevelData& data) {
    data.Register<Bomb>();
    data.Register<Clusterbomb>();
    data.Register<BlackHole>();
    data.Register<Hurricane>();
    data.Register<Tornado>();
    data.Register<Tsunami>();
    data.Register<EarthQuake>();
    data.Register<ParticleBeam>();
    data.Register<ParticleBeamWeapon>();
    data.Register<GravityBeam>();
    data.Register<GravityWeapon>();
}

} // namespace sm
