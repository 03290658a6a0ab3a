#include "content/CarTemplates.h"

#include "content/Cars.h"
#include "content/TemplateJson.h"
#include "engine/data/LevelData.h"
#include "engine/render/ResourceArgs.h"

#include <array>
#include <climits>
#include <stdexcept>

namespace sm {

namespace {

// The layer by the name the level data gives it.
constexpr const char* kCarLayer = "Cars";
/// The torque the traffic's Car puts on each wheel, and the speed it hands a car out at: the
/// drag is chosen so that the wheels hold that speed instead of racing off, whatever the
/// car weighs, and cars in one lane keep their distance.
constexpr float kMotorTorque = 10;
constexpr float kCruiseSpeed = 4;
/// Mass per cubic unit of the body's box: a bus weighs about three sedans.
constexpr float kDensity = 2.5f;
constexpr float kSuspension = 0.3f;
constexpr float kStiffness = 30;
constexpr float kGravity = 9.81f;

constexpr std::array<const char*, 6> kCarTypes = {"Car", "Car2", "Car3", "Car4", "Car5", "Car6"};
constexpr std::array<const char*, 4> kWheelNames = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

using Generated = LevelData::GeneratedTemplate;

using templates::Name;
using templates::Vec;

CarSpec ReadSpec(GeneratorArgs& a) {
    CarSpec spec;
    if (!a.Has("look"))
        a.Ctx().Fail("a \"look\" (one of " + CarLookList() + ")");
    std::string look = a.Get<std::string>("look", "");
    std::optional<CarLook> parsed = ParseCarLook(look);
    if (!parsed) {
        LoadContext::Scope at(a.Ctx(), "look");
        a.Ctx().Fail("one of " + CarLookList() + ", not \"" + look + "\"");
    }
    spec.look = *parsed;
    spec.tint = a.Get("tint", spec.tint);
    spec.seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
    spec.scale = a.Positive("scale", 1);
    return spec;
}

/// The Car's explosion settings: the template's own values where the call gives none.
Json CarComponent(GeneratorArgs& a, const CarModel& m, const CarSpec& spec) {
    Json car = {{"type", kCarTypes[size_t(spec.look)]},
                {"_explosion", Name(a, "explosion", true)},
                {"_explosionForce", a.Positive("explosionForce", 600)},
                {"_blastRadius", a.Positive("blastRadius", 5)},
                {"_disintegrateRadius", a.Positive("disintegrateRadius", 1)},
                {"_shakeAmount", a.Get("shake", 0.3f)},
                {"_blastHitLayerMask", a.Get("blastHitLayers", LayerMask{}).value},
                {"_flyingCar", m.flying}};
    if (!(car["_shakeAmount"].get<float>() >= 0)) {
        LoadContext::Scope at(a.Ctx(), "shake");
        a.Ctx().Expected("a number of at least 0", a.At("shake"));
    }
    std::string sound = Name(a, "sound", false), debris = Name(a, "debris", false);
    if (!sound.empty())
        car["_explosionSound"] = sound;
    if (!debris.empty())
        car["_DebrisPsPrefab"] = debris;
    if (!m.flying)
        car["_wheels"] = kWheelNames;
    return car;
}

/// A wheel collider whose wheel, on level ground under the car's weight, sits where the model
/// put it: the mount stands above by the suspension less its sag.
/// A smaller car has a shorter, stiffer suspension, so that it sags by as much of its size.
Json Wheel(const char* name, const Vec3& centre, const CarModel& m, float scale,
           const std::string& mesh, const std::string& material) {
    float travel = kSuspension * scale, stiffness = kStiffness / scale;
    float sag = kGravity / (4 * stiffness);
    Vec3 mount = centre + Vec3(0, travel - sag, 0);
    return {{"name", name},
            {"position", Vec(mount)},
            {"components",
             {{{"type", "WheelCollider"},
               {"radius", m.wheelRadius},
               {"suspensionDistance", travel},
               {"suspensionStiffness", stiffness},
               {"suspensionDamping", 4 / scale},
               {"friction", 1.5f}}}},
            {"children",
             {{{"name", "Model"},
               {"components",
                {{{"type", "MeshFilter"}, {"mesh", mesh}},
                 {{"type", "MeshRenderer"}, {"materials", {material}}}}}}}}};
}

Generated CarTemplate(GeneratorArgs& a) {
    Generated out;
    std::string name = a.Name();
    CarSpec spec = ReadSpec(a);
    std::string material = Name(a, "material", true);
    std::string lamps = Name(a, "lamps", false);
    if (lamps.empty())
        lamps = material;
    CarModel m;
    try {
        m = MakeCar(spec);
    } catch (const std::invalid_argument& e) {
        LoadContext::Scope at(a.Ctx(), spec.scale != 1 ? "scale" : "tint");
        a.Ctx().Fail(e.what());
    }
    Json car = CarComponent(a, m, spec);

    const Vec3& box = m.colliderSize;
    // The same torque on smaller wheels pushes harder: a small car is made heavier by as much
    // (its full-size look's mass over its scale), so it speeds up and rocks as the look does.
    float k = spec.scale;
    float mass = kDensity * box.x * box.y * box.z / (k * k * k * k);
    Json body = {{"type", "Rigidbody"},
                 {"mass", mass},
                 {"angularDrag", 0.5f},
                 // No roll and no turn: a car keeps to its lane upright; it may still pitch
                 // over a bump. A wreck gets its freedom back when it explodes.
                 {"freezeRotation", "xy"}};
    if (m.flying)
        body["drag"] = 0.1f;
    else
        body["drag"] = 4 * kMotorTorque / m.wheelRadius / (mass * kCruiseSpeed);

    std::string bodyMesh = templates::AddMesh(out, name + "/Body", m.body);
    Json children = {{{"name", "Body"},
                      {"components",
                       {{{"type", "MeshFilter"}, {"mesh", bodyMesh}},
                        {{"type", "MeshRenderer"}, {"materials", {material, material, lamps}}}}}}};
    if (m.wheel) {
        std::string wheelMesh = templates::AddMesh(out, name + "/Wheel", m.wheel);
        for (size_t i = 0; i < kWheelNames.size(); ++i)
            children.push_back(
                Wheel(kWheelNames[i], m.wheelCentres[i], m, spec.scale, wheelMesh, material));
    }
    out.object = {
        {"name", name},
        {"layer", kCarLayer},
        {"components", {body, templates::BoxCollider(m.colliderCenter, m.colliderSize), car}},
        {"children", children}};
    return out;
}

} // namespace

void RegisterCarTemplates(LevelData& data) {
    data.RegisterTemplateGenerator("car", [](const Json& args, LoadContext& ctx) {
        GeneratorArgs a(args, ctx,
                        {"look", "tint", "seed", "scale", "material", "lamps", "explosion", "sound",
                         "debris", "explosionForce", "blastRadius", "disintegrateRadius",
                         "blastHitLayers", "shake"});
        return CarTemplate(a);
    });
}

} // namespace sm
