#pragma once
// The one explosion every explosive shares. At a point it finds every collider inside a
// sphere, shatters the storeys there and throws their fresh pieces, turns the pieces right
// next to the explosive into dust, throws every other body outwards and, for some explosives,
// hurts the cars it reaches. The explosives differ only in small ways (whether the light
// flashes, how a body is found, what a car suffers ...); those differences are the fields of
// a BlastVariant, so the loop itself exists once.

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/frame/Layers.h"
#include "game/frame/Recyclable.h"

#include <optional>
#include <vector>

namespace sm {

/// What a car does when an explosion reaches it. The traffic's car component implements it;
/// until then the explosion reaches cars only through this interface, found on the object of
/// a collider on the car layer.
class BlastableCar {
public:
    /// Loses `damage` hit points (a negative damage gives them back).
    virtual void Impact(float damage) = 0;
    /// Blows up at once, whatever its hit points.
    virtual void Destroy() = 0;

protected:
    ~BlastableCar() = default;
};

/// How one kind of explosive differs from the bomb.
struct BlastVariant {
    /// How the body behind a collider that is not a storey is found.
    enum class Bodies {
        /// An explosive that is itself a piece asks the piece registry; others take the body
        /// on the collider's own object.
        RegistryFromPieceLayer,
        /// Always the body on the collider's own object.
        OwnObject,
    };
    enum class Cars { Impact, Destroy, None };
    enum class Order { DisintegrateThenPush, PushThenDisintegrate };

    /// Colour of the light flash inside the blast; none when the explosive flashes itself.
    std::optional<Color> flash;
    float flashMax = 10;
    /// Keeps the pieces it destroyed, so one met twice leaves one puff of dust.
    bool keepsList = true;
    Bodies bodies = Bodies::RegistryFromPieceLayer;
    Cars cars = Cars::None;
    /// Pushes cars from one unit below the blast, which lifts them.
    bool lowerCarCentre = true;
    Order order = Order::DisintegrateThenPush;
};

namespace blast {
inline const BlastVariant kBomb{Color(2, 1, 0, 1),
                                10,
                                true,
                                BlastVariant::Bodies::RegistryFromPieceLayer,
                                BlastVariant::Cars::Impact,
                                true,
                                BlastVariant::Order::DisintegrateThenPush};
inline const BlastVariant kC4{Color(2, 1, 0, 1),
                              10,
                              true,
                              BlastVariant::Bodies::RegistryFromPieceLayer,
                              BlastVariant::Cars::Destroy,
                              false,
                              BlastVariant::Order::DisintegrateThenPush};
inline const BlastVariant kCar{std::nullopt,
                               10,
                               true,
                               BlastVariant::Bodies::RegistryFromPieceLayer,
                               BlastVariant::Cars::None,
                               true,
                               BlastVariant::Order::DisintegrateThenPush};
inline const BlastVariant kFirework = kCar;
inline const BlastVariant kUfoBlast{Color(0.5f, 1, 0.2f, 1),
                                    10,
                                    false,
                                    BlastVariant::Bodies::OwnObject,
                                    BlastVariant::Cars::None,
                                    false,
                                    BlastVariant::Order::PushThenDisintegrate};
/// The beam's test alone: no list, the distance taken from where the beam hits.
inline const BlastVariant kBeam{std::nullopt,
                                10,
                                false,
                                BlastVariant::Bodies::OwnObject,
                                BlastVariant::Cars::None,
                                false,
                                BlastVariant::Order::PushThenDisintegrate};
} // namespace blast

/// The settings and working list of one explosive, under the names every explosive's level
/// data uses. An explosive component derives from it and describes its fields with
/// DescribeExplosive.
class Explosive {
public:
    float _explosionForce = 5;
    float _blastRadius = 5;
    float _disintegrateRadius = 1;
    float _lightIntensity = 2;
    LayerMask _blastHitLayerMask{0};
    Ref<Recyclable> _DebrisPsPrefab;
    /// Pieces this explosive destroyed in its current explosion.
    std::vector<Ref<GameObject>> destroyedPieces;

    template <class T> static void DescribeExplosive(Fields<T>& f) {
        f.Field("_explosionForce", &Explosive::_explosionForce);
        f.Field("_blastRadius", &Explosive::_blastRadius);
        f.Field("_disintegrateRadius", &Explosive::_disintegrateRadius);
        f.Field("_lightIntensity", &Explosive::_lightIntensity);
        f.Field("_blastHitLayerMask", &Explosive::_blastHitLayerMask);
        f.Field("_DebrisPsPrefab", &Explosive::_DebrisPsPrefab);
    }

    /// Radii, force and light make sense and the dust effect is there.
    void CheckExplosive(LoadContext& ctx) const;

    /// Explodes `self` (the explosive's own component) at `blastPosition`.
    void Explode(Component& self, const Vec3& blastPosition, const BlastVariant& variant);
    /// Destroys `body`'s object when it is a piece within _disintegrateRadius of `origin`, and
    /// leaves dust there. True when it was destroyed now.
    bool Disintegrate(Component& self, Rigidbody& body, const Vec3& origin,
                      const BlastVariant& variant);

protected:
    Explosive() = default;
    ~Explosive() = default;

private:
    void HitStorey(Component& self, GameObject& block, const Vec3& blastPosition,
                   const BlastVariant& variant);
    void HitBody(Component& self, GameObject& hit, const Vec3& blastPosition,
                 const BlastVariant& variant);
    void DisintegrateOrPush(Component& self, Rigidbody& body, const Vec3& forceCentre,
                            const BlastVariant& variant);
};

} // namespace sm
