#pragma once
// The street's cars, made at load time: a body and one wheel mesh that the car template
// places four times, so the wheels can turn on their own. Chunky toy shapes on the city
// atlas, painted by vertex colour, with windows and lights laid on the shell and a darker
// underside.
//
// Frame: origin on the road under the middle of the car, y up, z forward (the direction it
// drives), x to its right. A street turns the car a quarter turn so that it drives along
// world x; a side-on camera then sees one of the car's flanks, so the flanks carry most of
// the detail. A flying car's body floats above the origin on hover pads.

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sm {

enum class CarLook : uint8_t { Sedan, Taxi, Van, Bus, Pickup, Flyer };

/// Every look, in declaration order.
std::span<const CarLook> AllCarLooks();
/// The level-data name of a look: "sedan", "taxi", "van", "bus", "pickup", "flyer".
std::string_view CarLookName(CarLook look);
std::optional<CarLook> ParseCarLook(std::string_view name);
/// The names of every look, comma separated (for messages).
std::string CarLookList();

struct CarSpec {
    CarLook look = CarLook::Sedan;
    /// Multiplies the look's own paint (a taxi is yellow, a bus red): white shows it as it is.
    /// Glass, lights and tyres keep their colours.
    Color tint = Color::White();
    uint32_t seed = 1; ///< small extras: roof racks, stripes, cargo
    /// Size against the look's own: the grid city's narrow streets take cars half as big.
    float scale = 1;
};

/// Body mesh sub-meshes: the closed shell, what is laid on it (glass, trim), and the head,
/// tail and marker lamps, which a material of their own lets shine at night.
constexpr int kCarShellSubMesh = 0;
constexpr int kCarTrimSubMesh = 1;
constexpr int kCarLampSubMesh = 2;

struct CarModel {
    std::shared_ptr<Mesh> body;
    /// Null for a flying car. Axle along x through the origin.
    std::shared_ptr<Mesh> wheel;
    float wheelRadius = 0;
    float wheelWidth = 0;
    /// Centres of the wheels on level ground: front left, front right, rear left, rear right.
    std::vector<Vec3> wheelCentres;
    Vec3 colliderCenter{0};
    Vec3 colliderSize{0};
    bool flying = false;
};

/// Throws std::invalid_argument for a tint that is not finite or a scale outside 0.1..2.
CarModel MakeCar(const CarSpec& spec);

/// A tyre on a hub of alternating spokes (so that its turning shows), axle along x. Throws
/// std::invalid_argument unless 0 < radius <= 2 and 0 < width <= 2.
std::shared_ptr<Mesh> MakeWheel(float radius, float width);

} // namespace sm
