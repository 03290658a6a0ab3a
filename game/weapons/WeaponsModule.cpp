/*
 * Makes the weapon components and their helper objects known to the level data, and names for some
 * of them the fields whose objects they clone while running. Those names are the strings that a
 * type's Describe gives its fields, so renaming a field there means changing it here as well.
 */
#include "game/weapons/WeaponsModule.h"

#include "engine/data/LevelData.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/Bomb.h"
#include "game/weapons/BomberPlane.h"
#include "game/weapons/C4.h"
#include "game/weapons/C4Manager.h"
#include "game/weapons/Clusterbomb.h"
#include "game/weapons/EarthQuake.h"
#include "game/weapons/Firework.h"
#include "game/weapons/GravityBeam.h"
#include "game/weapons/GravityWeapon.h"
#include "game/weapons/Hurricane.h"
#include "game/weapons/Lightning.h"
#include "game/weapons/LightningWeapon.h"
#include "game/weapons/Monster.h"
#include "game/weapons/ParticleBeam.h"
#include "game/weapons/ParticleBeamWeapon.h"
#include "game/weapons/Portal.h"
#include "game/weapons/PortalController.h"
#include "game/weapons/PortalWeapon.h"
#include "game/weapons/TentacleGrip.h"
#include "game/weapons/Tentacles.h"
#include "game/weapons/Tornado.h"
#include "game/weapons/Tsunami.h"
#include "game/weapons/UFO.h"
#include "game/weapons/UFOBlast.h"
#include "game/weapons/UFOShip.h"
#include "game/weapons/UfoDestroyed.h"
#include "game/weapons/Volcano.h"

namespace sm {

// A type that clones nothing through its own fields is registered without a list. When a weapon
// starts to pass another field to the pool or to Instantiate, that field has to join its list, or
// the loader cannot see the new link when it looks for a loop.
void RegisterWeapons(LevelData& data) {
    data.Register<Bomb>();
    // What a weapon clones (Instantiate or the pool): the loader refuses an original that leads
    // back to the weapon cloning it.
    data.RegisterClones<Bomb>({"_BlastPsPrefab", "_DebrisPsPrefab"});
    data.Register<Clusterbomb>();
    data.RegisterClones<Clusterbomb>({"_bombObject"});
    data.Register<C4>();
    data.RegisterClones<C4>({"_BlastPsPrefab", "_DebrisPsPrefab"});
    data.Register<C4Manager>();
    data.Register<BomberPlane>();
    data.RegisterClones<BomberPlane>({"_bomb"});
    data.Register<Firework>();
    data.RegisterClones<Firework>({"_explosion", "_DebrisPsPrefab"});
    data.Register<BlackHole>();
    data.RegisterClones<BlackHole>({"_destroyEffect"});
    data.Register<Hurricane>();
    data.Register<Tornado>();
    data.RegisterClones<Tornado>({"_destroyEffect"});
    data.Register<Tsunami>();
    data.Register<EarthQuake>();
    data.Register<ParticleBeam>();
    data.Register<ParticleBeamWeapon>();
    data.Register<GravityBeam>();
    data.Register<GravityWeapon>();
    data.Register<UFO>();
    // The first two go through the pool and the debris through Instantiate. _tractorGlow is left
    // out because it is played in place.
    data.RegisterClones<UFO>(
        {"_ufoBlast", "_ufoDestroyedVisualEffect", "_ufoDestroyedDebrisEffect"});
    data.Register<UFOShip>();
    data.Register<UFOBlast>();
    // The saucer clones this blast, which clones effects in turn, so a loop back to the saucer can
    // run over several lists.
    data.RegisterClones<UFOBlast>({"_BlastPsPrefab", "_DebrisPsPrefab"});
    data.Register<UfoDestroyed>();
    data.Register<Lightning>();
    data.Register<LightningWeapon>();
    data.Register<Monster>();
    data.RegisterClones<Monster>({"_DebrisPsPrefab"});
    data.Register<Portal>();
    data.Register<PortalController>();
    data.Register<PortalWeapon>();
    data.Register<Volcano>();
    // _fireballSystem and _smoke play inside the volcano, so only the fireball is cloned; its own
    // impact effect is listed under Fireball.
    data.RegisterClones<Volcano>({"_fireBall"});
    data.Register<Fireball>();
    data.RegisterClones<Fireball>({"_impactEffect"});
    data.Register<Tentacles>();
    data.Register<TentacleGrip>();
}

} // namespace sm
