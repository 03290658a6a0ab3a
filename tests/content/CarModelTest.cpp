// The street's cars: their meshes hold up as meshes, the wheels are round and separate, the
// looks differ, and the car generator makes templates that drive straight and upright on
// real wheel colliders, or refuses its arguments at the argument.

#include "MeshChecks.h"

#include "content/Cars.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/frame/PoolManager.h"
#include "game/traffic/Car.h"
#include "tests/game/GameFixture.h"
#include "tests/support/LoadErrors.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace sm::test {
namespace {

/// A mesh of one sub-mesh of `mesh`, for checks that hold for that part alone.
Mesh SubMesh(const Mesh& mesh, int subMesh) {
    Mesh part(mesh.Name() + " part");
    // All vertices come along, even those the chosen sub-mesh doesn't use, so an index in the part
    // names the same vertex as in the source mesh. The glass check below depends on that when it
    // looks up the body's UVs and colours. Those two are not copied into the part.
    part.SetPositions(mesh.Positions());
    part.SetNormals(mesh.Normals());
    part.SetSubMeshCount(1);
    // The chosen indices land in sub-mesh 0, so callers read Indices(0) whichever part they asked
    // for.
    part.SetIndices(mesh.Indices(subMesh), 0);
    return part;
}

TEST(CarModels, AreValidClosedOutwardMeshesOfCarSize) {
    for (CarLook look : AllCarLooks()) {
        SCOPED_TRACE(std::string(CarLookName(look)));
        CarModel m = MakeCar({look, Color::White(), 3});
        const Mesh& body = *m.body;
        EXPECT_EQ(body.Validate(), "");
        EXPECT_LT(body.VertexCount(), 65536u) << "16-bit indices";
        EXPECT_EQ(body.ResolvedIndexFormat(), IndexFormat::UInt16);
        ExpectWindingMatchesNormals(body);

        // The shell is checked apart from the trim, because it alone has to be closed; the trim is
        // held to facing outwards.
        Mesh shell = SubMesh(body, kCarShellSubMesh);
        EXPECT_EQ(OpenEdge(shell), "");
        // The sign of the volume tells which way the triangles face, and it means something for a
        // closed surface, so it goes with the open edge check before it.
        EXPECT_GT(SignedVolume(shell), 0) << "the shell faces outwards";

        // Glass and lamps lie on the outside, facing away from the middle of the car: a pane
        // turned inwards is culled and leaves a hole in the look.
        Mesh trim = SubMesh(body, kCarTrimSubMesh);
        // Without this an empty trim would pass the loop below with nothing checked.
        ASSERT_FALSE(trim.Indices(0).empty());
        Vec3 middle = body.GetBounds().center;
        for (const Triangle& t : AllTriangles(trim)) {
            const auto& p = trim.Positions();
            // The triangle's midpoint stands for its place on the car. A pane at x = 0.9 from the
            // middle with normal (1, 0, 0) gives 0.9; turned inwards it gives -0.9 and fails.
            Vec3 at = (p[t.a] + p[t.b] + p[t.c]) / 3.0f;
            ASSERT_GT(glm::dot(FaceNormal(trim, t), at - middle), 0)
                << "trim at " << at.x << ", " << at.y << ", " << at.z;
        }

        // Drives along z, seen from its flank: sizes a street of 6-unit lanes can carry.
        Vec3 size = m.colliderSize;
        bool bus = look == CarLook::Bus;
        // z is the length, as the car drives along it. The bus has limits of its own; width and
        // height share one range for all looks.
        EXPECT_GE(size.z, bus ? 5.5f : 3.6f);
        EXPECT_LE(size.z, bus ? 6.5f : 5.2f);
        EXPECT_GE(size.x, 1.6f);
        EXPECT_LE(size.x, 2.0f);
        EXPECT_GE(size.y, 1.1f);
        EXPECT_LE(size.y, 3.0f);
        // The box holds the body (but for trim standing a hair proud).
        Vec3 lo = m.colliderCenter - size / 2.0f - Vec3(0.1f, 0.25f, 0.1f);
        // The scalar is added on all three axes, while the lower corner has more slack in y. A box
        // centred at y = 0.8 and 1.2 high spans 0.2 to 1.4, so the body may reach from -0.05 to
        // 1.5.
        Vec3 hi = m.colliderCenter + size / 2.0f + 0.1f;
        Bounds b = body.GetBounds();
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(b.Min(), lo)) &&
                    glm::all(glm::lessThanEqual(b.Max(), hi)))
            << "body " << b.Min().y << ".." << b.Max().y << " outside its box";
        // The check above would accept a box much taller than the body. This closes that side:
        // with a roof at 1.5 the box may end at 1.52 at most.
        EXPECT_LE(m.colliderCenter.y + size.y / 2, b.Max().y + 0.02f)
            << "the box stands no higher than the roof";
    }
}

TEST(CarModels, StandInProportionToAShopStorey) {
    // A shop's storey is 3 high (the level data's shop fronts): a car comes to half of it, a
    // bus's roof passes under the awnings' tops, and a flying car has a car's body, not a
    // board's.
    struct Case {
        CarLook look;
        // The first two bound the height of the roof above y = 0, and the third is the least
        // distance from the body's lowest point to its highest. They differ most for the flyer,
        // whose roof is high because it hovers and not because its body is tall.
        float lowestTop, highestTop, body;
    };
    const Case cases[] = {{CarLook::Sedan, 1.3f, 1.7f, 1.2f},  {CarLook::Taxi, 1.4f, 1.8f, 1.2f},
                          {CarLook::Van, 1.9f, 2.3f, 1.8f},    {CarLook::Bus, 2.1f, 2.5f, 2.0f},
                          {CarLook::Pickup, 1.6f, 1.9f, 1.4f}, {CarLook::Flyer, 2.3f, 2.8f, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CarLookName(c.look)));
        CarModel m = MakeCar({c.look, Color::White(), 3});
        Bounds b = m.body->GetBounds();
        EXPECT_GE(b.Max().y, c.lowestTop);
        EXPECT_LE(b.Max().y, c.highestTop);
        EXPECT_GE(b.Max().y - b.Min().y, c.body) << "top to bottom of the body";
        // Works in both directions, so the box's top may be neither well below the roof nor well
        // above it.
        EXPECT_NEAR(m.colliderCenter.y + m.colliderSize.y / 2, b.Max().y, 0.1f);
    }
}

TEST(CarModels, GroundCarsStandOnFourRoundWheelsAndTheFlyerOnNone) {
    for (CarLook look : AllCarLooks()) {
        SCOPED_TRACE(std::string(CarLookName(look)));
        CarModel m = MakeCar({look, Color::White(), 1});
        // A flying car has neither a wheel mesh nor wheel centres, so the checks below don't apply
        // to it. Its box must clear the ground by more than 0.8 instead.
        if (m.flying) {
            EXPECT_EQ(m.wheel, nullptr);
            EXPECT_TRUE(m.wheelCentres.empty());
            EXPECT_GT(m.colliderCenter.y - m.colliderSize.y / 2, 0.8f) << "it hovers";
            continue;
        }
        ASSERT_TRUE(m.wheel);
        // Asserted and not just expected, since the loop and the axle check index the centres
        // directly.
        ASSERT_EQ(m.wheelCentres.size(), 4u);
        const Vec3 signs[] = {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}; // FL FR RL RR
        for (size_t i = 0; i < 4; ++i) {
            const Vec3& c = m.wheelCentres[i];
            // Left is negative x and front is positive z. The y entries of the table are not
            // compared; the height is held to the wheel's radius instead.
            EXPECT_EQ(glm::sign(c.x), signs[i].x) << "wheel " << i;
            EXPECT_EQ(glm::sign(c.z), signs[i].z) << "wheel " << i;
            EXPECT_FLOAT_EQ(c.y, m.wheelRadius) << "touching the road";
            // The tyre's outer face has to stick out past the box. With a box 1.8 wide and wheels
            // 0.2 wide, the centres must lie more than 0.8 from the middle.
            EXPECT_GT(std::abs(c.x) + m.wheelWidth / 2, m.colliderSize.x / 2) << "seen beside it";
        }
        // Entries 0 and 2 are the front and rear wheel of one side. Four radii are two wheel
        // diameters, so with a radius of 0.35 the axles must be more than 1.4 apart.
        EXPECT_GT(m.wheelCentres[0].z - m.wheelCentres[2].z, 4 * m.wheelRadius) << "apart";
        // The box is the body's: the wheels below it roll on their colliders.
        EXPECT_GT(m.colliderCenter.y - m.colliderSize.y / 2, 0.15f);
    }
}

TEST(CarModels, WheelIsAClosedRoundTyreAboutItsAxle) {
    // The axle runs along x, so the radius is measured in y and z, and the width of 0.3 allows
    // 0.15 to either side.
    auto wheel = MakeWheel(0.4f, 0.3f);
    EXPECT_EQ(wheel->Validate(), "");
    EXPECT_EQ(OpenEdge(*wheel), "");
    EXPECT_GT(SignedVolume(*wheel), 0);
    ExpectWindingMatchesNormals(*wheel);
    float far = 0;
    for (const Vec3& p : wheel->Positions()) {
        float r = std::hypot(p.y, p.z);
        EXPECT_LE(r, 0.4f + 1e-4f);
        EXPECT_LE(std::abs(p.x), 0.15f + 1e-4f);
        far = std::max(far, r);
    }
    // The limits in the loop would also pass for a wheel that is too small. This asks for at least
    // one vertex out at the full radius.
    EXPECT_NEAR(far, 0.4f, 1e-4f);
    Bounds b = wheel->GetBounds();
    EXPECT_NEAR(b.Size().y, b.Size().z, 0.02f) << "as tall as it is long";
    EXPECT_LT(glm::length(b.center), 1e-4f) << "turns about its centre";
    // Spokes of two shades: a disc of one colour would not show it turning.
    std::set<std::tuple<float, float, float>> shades;
    // The set drops repeated colours, leaving the distinct ones: two for the spokes and at least
    // one more.
    for (const Color& c : wheel->Colors())
        shades.insert({c.r, c.g, c.b});
    EXPECT_GE(shades.size(), 3u);

    // One bad value at a time: no radius, a negative width, a radius too large. The first entry
    // spells out std::pair to give the list its type, and the plain braces after it convert to
    // that.
    for (auto [radius, width] : {std::pair{0.0f, 0.3f}, {0.4f, -1.0f}, {3.0f, 0.3f}})
        EXPECT_THROW(MakeWheel(radius, width), std::invalid_argument);
}

TEST(CarModels, SixLooksDifferAndTintAndSeedChangeOnlyWhatTheyShould) {
    std::vector<std::shared_ptr<Mesh>> bodies;
    for (CarLook look : AllCarLooks())
        bodies.push_back(MakeCar({look, Color::White(), 1}).body);
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j)
            EXPECT_NE(bodies[i]->Positions(), bodies[j]->Positions())
                << CarLookName(AllCarLooks()[i]) << " and " << CarLookName(AllCarLooks()[j]);

    // Look and seed are the same in both, so any difference between the two bodies comes from the
    // tint.
    CarModel white = MakeCar({CarLook::Sedan, Color::White(), 1});
    CarModel red = MakeCar({CarLook::Sedan, Color(1, 0.3f, 0.3f, 1), 1});
    EXPECT_EQ(white.body->Positions(), red.body->Positions());
    EXPECT_NE(white.body->Colors(), red.body->Colors());
    // The glass keeps its colour whatever the paint.
    Mesh whiteTrim = SubMesh(*white.body, kCarTrimSubMesh);
    // Equal indices mean that v names the same corner in both bodies, which the colour comparison
    // below needs.
    EXPECT_EQ(white.body->Indices(kCarTrimSubMesh), red.body->Indices(kCarTrimSubMesh));
    for (uint32_t v : whiteTrim.Indices(0)) {
        // The trim holds lamps as well as glass, so vertices are picked by the atlas region their
        // UV falls in. The addresses are compared, which relies on both functions handing out the
        // same table entry.
        if (RegionOf(white.body->Uvs()[v]) == &Region(AtlasSlot::Glass)) {
            EXPECT_EQ(white.body->Colors()[v], red.body->Colors()[v]);
        }
    }

    // Tries seeds 2 to 11 and stops at the first whose vertex count differs from that of seed 1. A
    // count can't change by moving vertices about, so a difference means that parts were added or
    // left out.
    bool seedMatters = false;
    for (uint32_t seed = 2; seed < 12 && !seedMatters; ++seed)
        seedMatters = MakeCar({CarLook::Sedan, Color::White(), seed}).body->VertexCount() !=
                      white.body->VertexCount();
    EXPECT_TRUE(seedMatters) << "some sedans carry a roof rack";
    // NaN makes ordered comparisons false, so a range check of the form "below 0 or above 1" would
    // let it through. It must be refused all the same.
    EXPECT_THROW(MakeCar({CarLook::Van, Color(NAN, 1, 1, 1), 1}), std::invalid_argument);
}

// ---- the generator, through the real loader and the real physics -----------------------------

std::string CarScene(const std::string& carTemplates) {
    // The ground box is 1 high and centred at y = -0.5, so its top is at y = 0, where the tests
    // put the cars. It reaches from -200 to 200 along x and from -20 to 20 along z. Blast is
    // present in each scene because the car calls name it as their explosion, and the comma is
    // added just when there are car templates to follow it.
    return R"({
      "settings": {"layers": {"12": "Ground", "18": "Cars"}},
      "resources": {
        "Atlas": {"kind": "texture", "generator": "cityAtlas"},
        "City": {"kind": "material", "generator": "material", "properties": {"_MainTex": "Atlas"}}},
      "templates": {
        "Blast": {"name": "Blast", "components": [{"type": "GfxEffect"}]})" +
           (carTemplates.empty() ? "" : ", " + carTemplates) + R"(},
      "objects": [
        {"name": "Pool", "position": [0, -50, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 1}]},
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 40]}]}]})";
}

// Builds one entry of the templates object, with its name as the key. std::to_string writes 0.5 as
// 0.500000, which is still a valid JSON number.
std::string CarCall(const std::string& name, const std::string& look, float scale = 1) {
    return "\"" + name + R"(": {"generator": "car", "look": ")" + look +
           R"(", "material": "City", "explosion": "@Blast", "blastHitLayers": [18], "scale": )" +
           std::to_string(scale) + "}";
}

struct CarTemplates : GameFixture {
    // Gets a car from the pool and not straight from the template, so a scene with a PoolManager
    // must be loaded before this is called. It returns a reference, so a missing component or an
    // empty-handed pool throws with the template's name and never reaches the caller as null.
    Car& Take(const std::string& name, Vec3 at) {
        Car* prototype = S().Template(name)->GetComponent<Car>();
        if (!prototype)
            throw std::runtime_error("no Car on " + name);
        // Models face along z. A quarter turn about y points them along +x, down the length of the
        // ground, which is why the driving test reads speed and heading from x.
        Car* car = PoolManager::Instance->NewObject(prototype, at, math::Euler(0, 90, 0));
        if (!car)
            throw std::runtime_error("the pool gave no " + name);
        return *car;
    }
};

TEST_F(CarTemplates, EveryLookDrivesStraightAndUprightAlongItsLane) {
    // Every look at its own size, and those the grid city's narrow streets take at half size
    // (the short-wheeled looks rock on half-size wheels).
    struct Made {
        std::string name;
        CarLook look;
        float scale;
    };
    std::vector<Made> made;
    std::string calls;
    const CarLook halfSize[] = {CarLook::Bus, CarLook::Pickup, CarLook::Flyer};
    // Both scales are exact in binary, so comparing with 1 below is reliable.
    for (float scale : {1.0f, 0.5f})
        for (CarLook look : AllCarLooks()) {
            if (scale != 1 &&
                std::find(std::begin(halfSize), std::end(halfSize), look) == std::end(halfSize))
                continue;
            // The suffix keeps the keys in the scene distinct: "bus" is the full-size template and
            // "busSmall" the half-size one.
            std::string name = std::string(CarLookName(look)) + (scale == 1 ? "" : "Small");
            made.push_back({name, look, scale});
            calls +=
                (calls.empty() ? "" : ", ") + CarCall(name, std::string(CarLookName(look)), scale);
        }
    Load(CarScene(calls));
    Frames(1, 0.001f);
    // Listed in the order of AllCarLooks, and indexed by it, so a new look needs an entry here
    // too. GetComponent<Car> finds the component whichever of these types it has, hence the check
    // of the type's name.
    const char* types[] = {"Car", "Car2", "Car3", "Car4", "Car5", "Car6"};
    for (size_t i = 0; i < AllCarLooks().size(); ++i) {
        std::string name(CarLookName(AllCarLooks()[i]));
        SCOPED_TRACE(name);
        GameObject& prototype = *S().Template(name);
        EXPECT_EQ(prototype.Layer(), 18);
        Car* component = prototype.GetComponent<Car>();
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->Type().name, std::string(types[i]));
        EXPECT_NE(prototype.GetComponent<BoxCollider>(), nullptr);
        EXPECT_NE(prototype.GetComponentInChildren<MeshRenderer>(true), nullptr);
    }

    // Each car alone on the road (they would meet in one lane), for five seconds.
    for (const Made& m : made) {
        const std::string& name = m.name;
        SCOPED_TRACE(name);
        // Each look has a z of its own, 5 apart: value 0 drives at -12 and value 3 at 3. Starting
        // at x = -20 leaves 220 units of ground ahead.
        Car& car = Take(name, {-20, 0, float(int(m.look)) * 5 - 12});
        const auto* box = car.GetGameObject().GetComponent<BoxCollider>();
        // The full-size template of the same look is the yardstick, so a half-size bus must have a
        // box half as large on each side.
        const auto* full =
            S().Template(std::string(CarLookName(m.look)))->GetComponent<BoxCollider>();
        EXPECT_LT(glm::distance(box->size, full->size * m.scale), 1e-4f) << "sized by its scale";
        Vec3 start = car.GetTransform().Position();
        // 300 steps of a sixtieth make the five seconds.
        Frames(300, 1.0f / 60);
        Transform& t = car.GetTransform();
        EXPECT_FALSE(car._carImpacted) << "touched nothing that hurts";
        // The limits are cosines: 0.97 allows a lean of about 14 degrees, and 0.99 on the next
        // line a heading about 8 degrees off.
        EXPECT_GT(t.Up().y, 0.97f) << "upright";
        EXPECT_GT(t.Forward().x, 0.99f) << "still pointing along the street";
        // The tolerance shrinks with the car, to 0.15 at half size.
        EXPECT_NEAR(t.Position().z, start.z, 0.3f * m.scale) << "in its lane";
        float speed = car.GetGameObject().GetComponent<Rigidbody>()->Velocity().x;
        EXPECT_NEAR(speed, Car::kCruiseSpeed, 0.6f) << "cruising, not racing off or stalling";
        if (car._flyingCar) {
            EXPECT_TRUE(car._wheels.empty());
            // Much tighter than the limits for cars on wheels, as a flyer may not sag or bob at
            // all.
            EXPECT_NEAR(t.Position().y, start.y, 1e-3f) << "holds its height";
        } else {
            // Four wheels are asserted so that the loop can't pass by having nothing to visit.
            ASSERT_EQ(car._wheels.size(), 4u);
            for (const Ref<WheelCollider>& wheel : car._wheels) {
                ASSERT_TRUE(wheel);
                EXPECT_TRUE(wheel->IsGrounded());
                // The wheel rolls about where the model put it (the drive lifts the nose a
                // little), so the body sits on its tyres instead of floating or sinking.
                Transform& model = *wheel->GetTransform().Children().at(0);
                // The road's top is at y = 0, so a wheel resting on it has its centre one radius
                // up. At half size the slack is 0.06.
                EXPECT_NEAR(model.Position().y, wheel->radius, 0.12f * m.scale);
            }
        }
        // Takes the car off the road before the next one is placed, so that each drives alone.
        car.Recycle();
    }
}

TEST_F(CarTemplates, RefuseBadArgumentsNamingThem) {
    const std::string at = "/templates/Bad";
    // Wraps the arguments in a complete scene with a single template, Bad, so what gets refused is
    // the car call and not the rest of the scene.
    auto call = [](const std::string& args) {
        return CarScene(R"("Bad": {"generator": "car", )" + args + "}");
    };
    // The two required arguments, given correctly. Cases that test something else append them, so
    // that no second mistake competes for the message.
    const std::string ok = R"("material": "City", "explosion": "@Blast")";
    // Each case has a title, a scene and the pieces of text its error is to contain. A missing
    // argument is reported at the template's own path, as there is nothing below it to point to. A
    // wrong value is reported at its own path, such as /templates/Bad/seed.
    const BadCase cases[] = {
        {"no look", call(ok), {at, "\"look\"", "sedan, taxi, van, bus, pickup, flyer"}},
        {"unknown look", call(R"("look": "tank", )" + ok), {at + "/look", "\"tank\""}},
        {"look of another type", call(R"("look": 4, )" + ok), {at + "/look", "a string"}},
        {"no material", call(R"("look": "van", "explosion": "@Blast")"), {at, "\"material\""}},
        {"material not a name",
         call(R"("look": "van", "material": 3, "explosion": "@Blast")"),
         {at + "/material", "a name"}},
        {"no explosion", call(R"("look": "bus", "material": "City")"), {at, "\"explosion\""}},
        {"negative seed", call(R"("look": "bus", "seed": -2, )" + ok), {at + "/seed", "from 0"}},
        {"scale too big", call(R"("look": "van", "scale": 3, )" + ok), {at + "/scale", "0.1 to 2"}},
        {"scale of nothing",
         call(R"("look": "van", "scale": 0, )" + ok),
         {at + "/scale", "above 0"}},
        {"tint not a colour", call(R"("look": "taxi", "tint": "yellow", )" + ok), {at + "/tint"}},
        {"blast of no radius",
         call(R"("look": "taxi", "blastRadius": 0, )" + ok),
         {at + "/blastRadius", "above 0"}},
        {"negative shake", call(R"("look": "taxi", "shake": -1, )" + ok), {at + "/shake"}},
        {"layers not a mask",
         call(R"("look": "sedan", "blastHitLayers": "cars", )" + ok),
         {at + "/blastHitLayers", "a list of layers"}},
        {"misspelt argument",
         call(R"("look": "sedan", "colour": "#ff0000", )" + ok),
         {at + "/colour", "look, tint, seed"}},
        {"explosion template missing",
         call(R"("look": "sedan", "material": "City", "explosion": "@Nowhere")"),
         {"Nowhere"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
