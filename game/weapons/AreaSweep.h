#pragma once
// The sweep the area disasters share: every tenth of a second or so (each weapon keeps its own
// timer) it finds what lies in a sphere, breaks the storeys in reach, swallows what came too
// close and moves every other loose body the weapon's own way. The black hole, the tornado and
// the wave differ only in how a storey is hurt, whether it is then moved too and whether
// anything is swallowed; those differences are a SweepVariant, so the loop exists once.

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/frame/Recyclable.h"

#include <vector>

namespace sm {

class Collider;

struct SweepVariant {
    enum class BlockDamage {
        /// Integer draw in [0, 3): a third of the sweeps break the storey at once.
        Draw,
        /// 10 less the distance, truncated: the nearer, the harder.
        TenLessDistance,
    };
    enum class Bodies {
        /// A weapon that is itself a piece asks the piece registry; others take the body on
        /// the collider's own object.
        RegistryFromPieceLayer,
        OwnObject,
    };
    BlockDamage blockDamage = BlockDamage::Draw;
    /// A storey in reach is then moved like any other body.
    bool movesBlocks = false;
    /// What lies within _destroyDistance is taken out of the scene.
    bool swallows = true;
    Bodies bodies = Bodies::RegistryFromPieceLayer;
};

namespace sweep {
inline const SweepVariant kBlackHole{SweepVariant::BlockDamage::Draw, false, true,
                                     SweepVariant::Bodies::RegistryFromPieceLayer};
inline const SweepVariant kTornado = kBlackHole;
inline const SweepVariant kTsunami{SweepVariant::BlockDamage::TenLessDistance, true, false,
                                   SweepVariant::Bodies::OwnObject};
} // namespace sweep

/// Whether a periodic pass that has waited `count` seconds of its `interval` is due. The
/// slack keeps sums of physics steps on time: five steps of 0.02 add up to 0.09999999.
inline bool Due(float count, float interval) {
    return count >= interval - 1e-5f;
}

/// Gives `body` an acceleration of `force` along world +x, whatever its mass: the hurricane's
/// gust and the wave's push.
void PushAlongX(Rigidbody& body, float force);

/// The settings and reused query buffer of one sweeping weapon, under the names every such
/// weapon's level data uses. The weapon derives from it, describes the fields with
/// DescribeSweep and says what happens to a loose body in MoveBody.
class AreaSweep {
public:
    float _effectRadius = 3;
    LayerMask _effectLayerMask{0};
    /// Also the reach within which storeys break: a storey breaks when _force / d > 1.
    float _force = 10;
    float _destroyDistance = 0.25f;
    Ref<Recyclable> _destroyEffect;
    /// The query's results during a sweep; emptied after it (the colliders may not outlive
    /// the step), its storage kept for the next.
    std::vector<Collider*> _colliders;

    template <class T> static void DescribeSweep(Fields<T>& f, const SweepVariant& variant) {
        f.Field("_effectRadius", &AreaSweep::_effectRadius);
        f.Field("_effectLayerMask", &AreaSweep::_effectLayerMask);
        f.Field("_force", &AreaSweep::_force);
        if (variant.swallows) {
            f.Field("_destroyDistance", &AreaSweep::_destroyDistance);
            f.Field("_destroyEffect", &AreaSweep::_destroyEffect);
        }
    }
    void CheckSweep(LoadContext& ctx, const SweepVariant& variant) const;

    /// One sweep of `self` (the weapon's component): the query around `centre`, distances
    /// measured from `self`'s own position.
    void Sweep(Component& self, const Vec3& centre, const SweepVariant& variant);

protected:
    AreaSweep() = default;
    ~AreaSweep() = default;
    /// What the weapon does to a loose body its sweep reached.
    virtual void MoveBody(Rigidbody& body) = 0;

private:
    /// True when `block` was in reach.
    bool HitStorey(Component& self, GameObject& block, float d, const SweepVariant& variant);
    void Swallow(Component& self, GameObject& hit);
};

} // namespace sm
