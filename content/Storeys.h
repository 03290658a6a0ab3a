#pragma once
// Storeys of the city's buildings, made at load time from a style, a size, a tint and a
// seed: the intact storey with its relief, and the roof that stands on the top storey of a
// building. Both sample the city atlas (CityAtlas.h); their vertex colours carry the tint and
// a darkening towards each storey's foot, which is what makes a stack read as standing on
// the street.
//
// Frame: origin at the bottom centre of the storey's box, x across its width, y up, z across
// its depth; the front wall faces -z (towards a side-on camera). The next storey stands at
// (0, height, 0).

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sm {

enum class StoreyStyle : uint8_t {
    GlassOffice,    ///< blue-green glass bands, white mullions and fins
    BrickApartment, ///< red-brown brick, white-framed windows, sills, small balconies
    ConcreteBlock,  ///< pale concrete, a grid of square windows, ledges and pilasters
    ShopFront,      ///< big lit shop windows under striped awnings, a sign band
    TowerTop,       ///< dark glass with a lit crown
};

/// Every style, in declaration order.
std::span<const StoreyStyle> AllStoreyStyles();
/// The level-data name of a style: "glassOffice", "brickApartment", "concreteBlock",
/// "shopFront", "towerTop".
std::string_view StoreyStyleName(StoreyStyle style);
/// The style a level-data name stands for; nothing for a name that is not one.
std::optional<StoreyStyle> ParseStoreyStyle(std::string_view name);
/// The names of every style, comma separated (for messages).
std::string StoreyStyleList();

struct StoreySpec {
    StoreyStyle style = StoreyStyle::GlassOffice;
    Vec3 size{6, 3, 5}; ///< width x, height y, depth z
    /// Multiplies the style's own colours: white shows them as painted; light palette colours
    /// give a city its hue.
    Color tint = Color::White();
    uint32_t seed = 1; ///< places balconies, awning colours and roof furniture
};

/// Sides that a storey may have: width and depth 1 to 40, height 1 to 12.
constexpr float kStoreyMinSide = 1.0f;
constexpr float kStoreyMaxWidth = 40.0f;
constexpr float kStoreyMaxHeight = 12.0f;

/// Throws std::invalid_argument, naming the side, for a size outside those bounds (or not a
/// number) and for a tint that is not finite.
void CheckStoreySpec(const StoreySpec& spec);

/// A mesh with the box collider that stands for it.
struct StoreyPart {
    std::shared_ptr<Mesh> mesh;
    Vec3 colliderCenter{0};
    Vec3 colliderSize{0};
};

struct StoreyModel {
    std::shared_ptr<Mesh> intact; ///< one sub-mesh
    std::shared_ptr<Mesh> roof;   ///< origin at its bottom centre: place it at (0, height, 0)
    Vec3 colliderCenter{0};       ///< the storey's box; relief stays outside it
    Vec3 colliderSize{0};
    Vec3 roofColliderCenter{0};
    Vec3 roofColliderSize{0};
    float height = 0; ///< where the next storey stands: (0, height, 0)
};

/// The intact storey (throws as CheckStoreySpec does).
StoreyPart MakeStoreyBody(const StoreySpec& spec);
/// The roof for a building of such storeys (throws as CheckStoreySpec does).
StoreyPart MakeRoof(const StoreySpec& spec);
/// Both, with the height.
StoreyModel MakeStorey(const StoreySpec& spec);

} // namespace sm
