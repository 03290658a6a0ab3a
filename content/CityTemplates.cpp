#include "content/CityTemplates.h"

#include "content/Billboards.h"
#include "content/Fracture.h"
#include "content/Storeys.h"
#include "content/TemplateJson.h"
#include "engine/data/LevelData.h"
#include "engine/render/ResourceArgs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sm {

namespace {

// Layers by the names the level data gives them.
constexpr const char* kPieceLayer = "Pieces";
constexpr const char* kBlockLayer = "Blocks";
/// The shattered version every storey carries: the full cut.
constexpr const char* kFullCut = "Shattered";

using Generated = LevelData::GeneratedTemplate;

using templates::BoxCollider;
using templates::Name;
using templates::Vec;

StoreySpec ReadSpec(GeneratorArgs& a) {
    StoreySpec spec;
    {
        LoadContext::Scope at(a.Ctx(), "style");
        std::string style = a.Get<std::string>("style", "glassOffice");
        auto parsed = ParseStoreyStyle(style);
        if (!parsed)
            a.Ctx().Fail("a storey style (one of " + StoreyStyleList() + "), not \"" + style +
                         "\"");
        spec.style = *parsed;
    }
    spec.size = a.Get("size", spec.size);
    spec.tint = a.Get("tint", spec.tint);
    spec.seed = uint32_t(a.Get("seed", 1));
    try {
        CheckStoreySpec(spec);
    } catch (const std::invalid_argument& e) {
        LoadContext::Scope at(a.Ctx(), "size");
        a.Ctx().Fail(e.what());
    }
    return spec;
}

// Rubble is rough and comes to rest: enough drag and friction that a pile stops shuffling
// and the physics engine can put it to sleep.
constexpr float kPieceDrag = 0.3f;
constexpr float kPieceAngularDrag = 1.5f;
constexpr float kPieceFriction = 0.9f;

/// The box that holds a cell is about twice the cell; neighbours' boxes would overlap and
/// throw the pieces apart the moment the storey breaks. Shrunk to the cell's own volume they
/// barely touch, which costs little of the fit.
Vec3 FittedBox(const Fragment& f) {
    float box = f.boxSize.x * f.boxSize.y * f.boxSize.z;
    float shrink = box > 0 ? std::cbrt(f.volume / box) : 1.0f;
    // A little more, so that pieces in the top layer do not touch the storey above: pressed
    // between two standing storeys they would shuffle for ever instead of falling asleep.
    return f.boxSize * std::clamp(shrink, 0.6f, 1.0f) * 0.92f;
}

Json PieceCollider(const Fragment& f) {
    Json c = BoxCollider(f.boxCenter, FittedBox(f));
    c["friction"] = kPieceFriction;
    return c;
}

/// A shattered version: one loose piece per fragment, `offset` from the template's origin.
/// `cut` names its object and the meshes it makes.
Json Pieces(Generated& out, const std::string& name, const std::string& cut,
            const std::vector<Fragment>& fragments, const Vec3& offset, const std::string& material,
            float density) {
    Json pieces = Json::array();
    for (size_t i = 0; i < fragments.size(); ++i) {
        const Fragment& f = fragments[i];
        std::string piece = "Piece" + std::to_string(i);
        std::string mesh = templates::AddMesh(
            out, name + "/" + (cut == kFullCut ? "" : cut + "/") + piece, f.mesh);
        pieces.push_back({{"name", piece},
                          {"layer", kPieceLayer},
                          {"position", Vec(f.position + offset)},
                          {"rotation", Vec(math::ToEuler(f.rotation))},
                          {"components",
                           {{{"type", "Rigidbody"},
                             {"mass", std::max(0.05f, f.volume * density)},
                             {"drag", kPieceDrag},
                             {"angularDrag", kPieceAngularDrag}},
                            PieceCollider(f),
                            {{"type", "MeshFilter"}, {"mesh", mesh}},
                            {{"type", "MeshRenderer"}, {"materials", {material, material}}},
                            {{"type", "PieceRigidbody"}}}}});
    }
    if (cut == kFullCut)
        return {
            {"name", cut}, {"components", {{{"type", "DisableOnStart"}}}}, {"children", pieces}};
    // A coarser cut is only cloned, when a storey breaks on a graphics level that asks for it.
    return {{"name", cut}, {"active", false}, {"children", pieces}};
}

/// The piece counts of the coarser cuts, one per graphics level from 0; the levels after them
/// break into `pieces`.
std::vector<int> CoarseCounts(GeneratorArgs& a, int pieces) {
    std::vector<int> counts = a.Get("coarse", std::vector<int>{});
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] < kFewestPieces || counts[i] >= pieces) {
            LoadContext::Scope at(a.Ctx(), "coarse");
            LoadContext::Scope entry(a.Ctx(), i);
            a.Ctx().Expected("a whole number of pieces from " + std::to_string(kFewestPieces) +
                                 " to " + std::to_string(pieces - 1) +
                                 " (fewer than the full cut's " + std::to_string(pieces) + ")",
                             a.At("coarse")[i]);
        }
    return counts;
}

/// A breakable part of a building: the intact mesh on the block layer and its pieces beside it.
Generated Breakable(GeneratorArgs& a, bool storey) {
    Generated out;
    std::string name = a.Name();
    StoreySpec spec = ReadSpec(a);
    std::string material = Name(a, "material", true);
    std::string dust = Name(a, "dust", true);
    std::string fire = Name(a, "fire", false);
    std::string roof = storey ? Name(a, "roof", false) : "";
    int pieces = a.Count("pieces", storey ? 30 : kMinPieces, kMinPieces, kMaxPieces);
    std::vector<int> coarse = CoarseCounts(a, pieces);
    float force = a.Positive("force", 2);
    float density = a.Positive("density", 0.3f);
    bool collapse = a.Get("collapse", true);

    StoreyPart part = storey ? MakeStoreyBody(spec) : MakeRoof(spec);
    // A storey's next one stands on its full height; a roof's top is its box's.
    float top = storey ? spec.size.y : part.colliderCenter.y + part.colliderSize.y / 2;
    // The pieces fill the collider's box, which the fracture takes from the bottom centre.
    StoreySpec cut = spec;
    cut.size = glm::max(part.colliderSize, Vec3(kStoreyMinSide));
    Vec3 offset = part.colliderCenter - Vec3(0, part.colliderSize.y / 2, 0);
    const uint32_t seed = spec.seed * 7919u + 17u;
    std::vector<Fragment> fragments;
    try {
        fragments = FractureStorey(cut, pieces, seed);
    } catch (const std::invalid_argument& e) {
        a.Ctx().Fail(std::string("a storey that can be broken into pieces: ") + e.what());
    }
    Json block = {{"type", "BuildingBlock"},          {"_shatteredBlock", kFullCut},
                  {"_forceRequiredToShatter", force}, {"_damagedPSPrefab", dust},
                  {"_nextSection", "Block/Top"},      {"_collapse", collapse}};
    if (!fire.empty())
        block["_firePSPrefab"] = fire;
    if (!roof.empty())
        block["_roofPrefab"] = roof;
    std::vector<std::string> coarseCuts;
    for (size_t level = 0; level < coarse.size(); ++level)
        coarseCuts.push_back(kFullCut + std::to_string(level));
    if (!coarseCuts.empty())
        block["_coarseBlocks"] = coarseCuts;
    std::string intact = templates::AddMesh(out, name + "/Intact", part.mesh);
    Json intactBlock = {{"name", "Block"},
                        {"layer", kBlockLayer},
                        {"components",
                         {{{"type", "MeshFilter"}, {"mesh", intact}},
                          {{"type", "MeshRenderer"}, {"materials", {material}}},
                          BoxCollider(part.colliderCenter, part.colliderSize),
                          block}},
                        {"children", {{{"name", "Top"}, {"position", Vec(Vec3(0, top, 0))}}}}};
    Json children = Json::array();
    children.push_back(intactBlock);
    children.push_back(Pieces(out, name, kFullCut, fragments, offset, material, density));
    for (size_t level = 0; level < coarse.size(); ++level)
        children.push_back(Pieces(out, name, coarseCuts[level],
                                  FractureStoreyCoarse(cut, coarse[level], seed), offset, material,
                                  density));
    out.object = {{"name", name}, {"children", children}};
    return out;
}

} // namespace

void RegisterCityTemplates(LevelData& data) {
    auto breakable = [](bool storey) {
        return [storey](const Json& args, LoadContext& ctx) {
            std::initializer_list<const char*> storeyKeys = {
                "style", "size", "tint", "seed",  "pieces",  "coarse",  "material",
                "dust",  "fire", "roof", "force", "density", "collapse"};
            std::initializer_list<const char*> roofKeys = {
                "style",    "size", "tint", "seed",  "pieces",  "coarse",
                "material", "dust", "fire", "force", "density", "collapse"};
            GeneratorArgs a(args, ctx, storey ? storeyKeys : roofKeys);
            return Breakable(a, storey);
        };
    };
    data.RegisterTemplateGenerator("storey", breakable(true));
    data.RegisterTemplateGenerator("roof", breakable(false));

    data.RegisterTemplateGenerator("billboard", [](const Json& args, LoadContext& ctx) {
        GeneratorArgs a(args, ctx, {"frames", "seed", "size", "speed", "material"});
        Generated out;
        std::string name = a.Name();
        int frames = a.Count("frames", 4, 3, 6);
        uint32_t seed = uint32_t(a.Get("seed", 1));
        Vec2 size = a.Get("size", Vec2(3, 1.5f));
        if (!(size.x > 0 && size.y > 0)) {
            LoadContext::Scope at(ctx, "size");
            ctx.Expected("a size with both sides above 0", a.At("size"));
        }
        float speed = a.Positive("speed", 0.5f);
        std::string material = Name(a, "material", true);
        Json meshes = Json::array();
        auto made =
            templates::Checked(a, "size", [&] { return BillboardFrames(frames, seed, size); });
        for (size_t i = 0; i < made.size(); ++i)
            meshes.push_back(templates::AddMesh(out, name + "/Frame" + std::to_string(i), made[i]));
        out.object = {{"name", name},
                      {"components",
                       {{{"type", "MeshFilter"}, {"mesh", meshes[0]}},
                        {{"type", "MeshRenderer"}, {"materials", {material}}},
                        {{"type", "Billboard"}, {"_frames", meshes}, {"_speed", speed}}}}};
        return out;
    });
}

} // namespace sm
