/*
 * Turns level-data calls into meshes and the city's atlas texture, by registering callbacks under
 * generator names with LevelData. A callback wraps its JSON in Args with the argument names it
 * takes, reads them, often into a spec whose initial values serve as defaults, calls the function
 * that builds the resource and returns the result through Named. RegisterContent is the way in and
 * runs the helpers above it. The order of reads inside a callback matters, because the limits of
 * some arguments are worked out from ones read earlier.
 */
#include "content/ContentModule.h"

#include "content/Backgrounds.h"
#include "content/Billboards.h"
#include "content/CityAtlas.h"
#include "content/Monster.h"
#include "content/Numbers.h"
#include "content/Outskirts.h"
#include "content/PortalRing.h"
#include "content/Props.h"
#include "content/Storeys.h"
#include "content/StreetLamps.h"
#include "content/Streets.h"
#include "content/TemplateJson.h"
#include "content/Volcano.h"
#include "engine/render/ResourceArgs.h"

#include <climits>
#include <stdexcept>

namespace sm {

namespace {

using Args = GeneratorArgs;
using templates::Checked;

// The name is set while the type is still known; the conversion to shared_ptr<void> then drops the
// type but keeps the right deleter.
template <class T> std::shared_ptr<void> Named(std::shared_ptr<T> resource, const Args& a) {
    resource->SetName(a.Name());
    return resource;
}

// Shared by the storey and roof generators, so both read the same arguments in the same way and a
// roof can match its building. Only the style has no default.
StoreySpec ReadStorey(Args& a) {
    StoreySpec spec;
    if (!a.Has("style"))
        a.Ctx().Fail("a \"style\" (one of " + StoreyStyleList() + ")");
    std::string style = a.Get<std::string>("style", "");
    std::optional<StoreyStyle> parsed = ParseStoreyStyle(style);
    if (!parsed) {
        // The scope ties the message to the "style" key. Reading *parsed further down relies on
        // Fail not returning.
        LoadContext::Scope scope(a.Ctx(), "style");
        a.Ctx().Fail("one of " + StoreyStyleList() + ", not \"" + style + "\"");
    }
    spec.style = *parsed;
    spec.size = a.Get("size", spec.size);
    spec.tint = a.Get("tint", spec.tint);
    // The range starts at 0, so the cast to unsigned cannot wrap a negative seed into a huge one.
    spec.seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
    // Runs last, because CheckStoreySpec looks at the filled-in spec.
    Checked(a, "size", [&] { CheckStoreySpec(spec); });
    return spec;
}

void RegisterStoreys(LevelData& data) {
    data.RegisterGenerator("mesh", "storey", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"style", "size", "tint", "seed"});
        return Named(MakeStoreyBody(ReadStorey(a)).mesh, a);
    });
    data.RegisterGenerator("mesh", "roof", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"style", "size", "tint", "seed"});
        return Named(MakeRoof(ReadStorey(a)).mesh, a);
    });
}

void RegisterSigns(LevelData& data) {
    data.RegisterGenerator("mesh", "billboard", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"seed", "size", "frames", "frame"});
        auto seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
        int frames = a.Count("frames", 4, kMinBillboardFrames, kMaxBillboardFrames);
        // The limit follows from the frame count just read: 4 frames allow 0 to 3, which keeps the
        // index into the meshes below in range.
        int frame = a.Count("frame", 0, 0, frames - 1);
        Vec2 size = a.Get("size", Vec2(3, 1.5f));
        // Asks for the whole set and keeps one mesh of it, so the calls for the frames of one sign
        // should repeat the same seed, size and frame count.
        auto meshes = Checked(a, "size", [&] { return BillboardFrames(frames, seed, size); });
        return Named(meshes[size_t(frame)], a);
    });
}

/// A number argument from `lo` to `hi`.
float Within(Args& a, const char* key, float fallback, float lo, float hi) {
    float v = a.Get(key, fallback);
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    // The fallback passes through the same test, so a default outside limits computed by the
    // caller is also refused.
    if (!(v >= lo && v <= hi)) {
        LoadContext::Scope scope(a.Ctx(), key);
        a.Ctx().Expected("a number from " + FormatNumber(lo) + " to " + FormatNumber(hi),
                         a.At(key));
    }
    return v;
}

void RegisterPortals(LevelData& data) {
    data.RegisterGenerator("mesh", "portalRing", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"radius", "width", "rim", "glow", "arms", "twist", "segments"});
        PortalRingSpec spec;
        spec.radius = a.Positive("radius", spec.radius);
        spec.width = a.Positive("width", spec.width);
        spec.rim = a.Get("rim", spec.rim);
        spec.glow = a.Get("glow", spec.glow);
        spec.arms = a.Count("arms", spec.arms, 1, 16);
        spec.twist = Within(a, "twist", spec.twist, -4, 4);
        spec.segments = a.Count("segments", spec.segments, 8, 256);
        // The reads above test each number by itself; how radius and width go together is left to
        // MakePortalRing.
        return Named(Checked(a, "width", [&] { return MakePortalRing(spec); }), a);
    });
}

void RegisterGround(LevelData& data) {
    data.RegisterGenerator("mesh", "cityBlock", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"size", "street", "kerb", "skirt"});
        CityBlockLayout l;
        l.size = Within(a, "size", l.size, 2, 100);
        // The upper limit depends on the size: 7 allows a street of up to 3, but 2 allows only
        // 0.5. That is less than the documented default of 1.25, so so small a block has to give
        // its own street.
        l.street = Within(a, "street", l.street, 0.05f, l.size * 0.5f - 0.5f);
        l.kerbHeight = Within(a, "kerb", l.kerbHeight, 0.01f, 1);
        l.skirt = Within(a, "skirt", l.skirt, 0.01f, 10);
        return Named(MakeCityBlockTile(l), a);
    });
    data.RegisterGenerator("mesh", "streetStrip", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx,
               {"length", "depth", "pavementFront", "pavementBack", "kerb", "earth", "front",
                "frontDrop", "frontDepth"});
        float length = Within(a, "length", 60, 1, 1000);
        float depth = Within(a, "depth", 5, 1, 50);
        StreetStripLayout l;
        l.pavementFront = Within(a, "pavementFront", l.pavementFront, -100, 100);
        // Keeps the pavement at least 0.5 deep. The top of 100.5 leaves a valid value even when
        // pavementFront is at its own limit of 100.
        l.pavementBack = Within(a, "pavementBack", l.pavementBack, l.pavementFront + 0.5f, 100.5f);
        l.kerbHeight = Within(a, "kerb", l.kerbHeight, 0.01f, 1);
        l.earth = Within(a, "earth", l.earth, 0.01f, 20);
        // Where the road ends in front of the pavement: with pavementFront -2.5 and depth 5 it is
        // -7.5, and "front" must then be -7.51 or less.
        float road = l.pavementFront - depth;
        // Read only when given, since leaving it out means no front face. The fallback of road - 1
        // is therefore never the value used.
        if (a.Has("front"))
            l.front = Within(a, "front", road - 1, -200, road - 0.01f);
        l.frontDrop = Within(a, "frontDrop", l.frontDrop, 0, 50);
        l.frontDepth = Within(a, "frontDepth", l.frontDepth, 0.01f, 100);
        return Named(MakeStreetStrip(length, depth, l), a);
    });
    data.RegisterGenerator("mesh", "outskirts", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx,
               {"block", "cityBlocks", "road", "ground", "extent", "parkBlocks", "riverFrom",
                "riverBlocks", "riverDepth", "trees", "seed"});
        OutskirtsLayout l;
        l.block = Within(a, "block", l.block, 1, 100);
        l.cityBlocks = a.Count("cityBlocks", l.cityBlocks, 1, 50);
        l.road = Within(a, "road", l.road, 0.1f, l.block - 0.1f);
        l.ground = Within(a, "ground", l.ground, -100, 100);
        l.parkBlocks = a.Count("parkBlocks", l.parkBlocks, 0, 50);
        // The river has to start beyond the park, so parkBlocks must be read first.
        l.riverFrom = a.Count("riverFrom", l.riverFrom, l.parkBlocks + 1, 200);
        l.riverBlocks = a.Count("riverBlocks", l.riverBlocks, 1, 50);
        l.riverDepth = Within(a, "riverDepth", l.riverDepth, 0.05f, 10);
        // Distance from the middle of the city to the far side of the river. With 5 city blocks,
        // riverFrom 4, riverBlocks 2 and block 10 it is (2.5 + 6) * 10 = 85, so the extent must be
        // at least 86. Halving as a float keeps the odd half block. If this passes 1999, no extent
        // fits and the call fails.
        float reached = (float(l.cityBlocks) / 2 + float(l.riverFrom + l.riverBlocks)) * l.block;
        l.extent = Within(a, "extent", l.extent, reached + 1, 2000);
        l.treesPerBlock = a.Count("trees", l.treesPerBlock, 0, 20);
        l.seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
        return Named(Checked(a, "extent", [&] { return MakeOutskirts(l); }), a);
    });
    data.RegisterGenerator("mesh", "streetLamps", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx,
               {"length", "spacing", "height", "reach", "halo", "haloColor", "rows", "rowSpacing"});
        StreetLampRow row;
        row.length = Within(a, "length", row.length, 1, 1000);
        // Limited by the length just read, so the spacing never exceeds the row.
        row.spacing = Within(a, "spacing", row.spacing, 1, row.length);
        row.height = Within(a, "height", row.height, 1, 20);
        row.reach = Within(a, "reach", row.reach, 0, 5);
        row.halo = Within(a, "halo", row.halo, 0.1f, 20);
        row.haloColor = a.Get("haloColor", row.haloColor);
        row.rows = a.Count("rows", row.rows, 1, 20);
        row.rowSpacing = Within(a, "rowSpacing", row.rowSpacing, 0.5f, 100);
        return Named(MakeStreetLamps(row), a);
    });
}

void RegisterProps(LevelData& data) {
    data.RegisterGenerator("mesh", "crate", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"size"});
        return Named(MakeCrate(Within(a, "size", 1, 0.2f, 5)), a);
    });
    // Makes a generator for an upright round prop from its builder and default sizes. The inner
    // lambda captures by value because LevelData calls it after this function has returned.
    auto round = [](auto make, float radius, float height) {
        return [=](const Json& args, LoadContext& ctx) {
            Args a(args, ctx, {"radius", "height", "tint"});
            float r = Within(a, "radius", radius, 0.05f, 3);
            float h = Within(a, "height", height, 0.2f, 6);
            Color tint = a.Get("tint", Color::White());
            return Named(Checked(a, "tint", [&] { return make(r, h, tint); }), a);
        };
    };
    // These defaults go through Within as well, so they must stay inside its limits: 0.05 to 3 for
    // the radius, 0.2 to 6 for the height.
    data.RegisterGenerator("mesh", "barrel", round(MakeBarrel, 0.45f, 1.2f));
    data.RegisterGenerator("mesh", "gasTank", round(MakeGasTank, 0.3f, 1.3f));
}

void RegisterCreatures(LevelData& data) {
    data.RegisterGenerator("mesh", "monsterPart", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"part"});
        std::string name = a.Get<std::string>("part", "");
        std::optional<MonsterPart> part = ParseMonsterPart(name);
        if (!part) {
            // As with a storey's style, the message is tied to the key and lists the accepted
            // names.
            LoadContext::Scope scope(a.Ctx(), "part");
            a.Ctx().Fail("one of " + MonsterPartList() + ", not \"" + name + "\"");
        }
        return Named(MakeMonsterPart(*part), a);
    });
}

void RegisterVolcano(LevelData& data) {
    data.RegisterGenerator("mesh", "volcanoCone", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx,
               {"radius", "height", "crater", "depth", "flowLength", "segments", "rings", "seed",
                "color", "topColor"});
        VolcanoConeSpec s;
        s.radius = Within(a, "radius", s.radius, 0.5f, 200);
        // Read after the radius, which limits it: a radius of 10 allows a crater of up to 8,
        // leaving room for the slope.
        s.crater = Within(a, "crater", s.crater, 0.05f, s.radius * 0.8f);
        s.height = Within(a, "height", s.height, 0.1f, 200);
        // At most nine tenths of the height read above, so a cone 10 high takes a depth of up to
        // 9.
        s.depth = Within(a, "depth", s.depth, 0, s.height * 0.9f);
        s.flowLength = Within(a, "flowLength", s.flowLength, 0.1f, 1000);
        s.segments = a.Count("segments", s.segments, 8, 256);
        s.rings = a.Count("rings", s.rings, 2, 128);
        s.seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
        s.color = a.Get("color", s.color);
        s.topColor = a.Get("topColor", s.topColor);
        return Named(MakeVolcanoCone(s), a);
    });
}

} // namespace

void RegisterContent(LevelData& data) {
    data.RegisterGenerator("texture", "cityAtlas", [](const Json& args, LoadContext& ctx) {
        // Checked by hand before Args is made, so that a stray argument gets a message saying why
        // the atlas takes none.
        for (const auto& [key, value] : args.items())
            if (key != "kind" && key != "generator" && key != "name") {
                LoadContext::Scope scope(ctx, key);
                ctx.Fail("no arguments (the atlas has one layout, which meshes rely on), not \"" +
                         key + "\"");
            }
        Args a(args, ctx, {});
        // Drawn once for a restart and the next load; each load gets a texture of its own.
        auto atlas = ctx.Kept<Texture>("cityAtlas", [] { return *MakeCityAtlas(); });
        // Named changes the resource it is given, so it gets a copy and the kept atlas stays as
        // drawn.
        return Named(std::make_shared<Texture>(*atlas), a);
    });
    // A new helper in this file has no effect until it is called here. RegisterBackgrounds comes
    // from Backgrounds.h.
    RegisterStoreys(data);
    RegisterSigns(data);
    RegisterGround(data);
    RegisterProps(data);
    RegisterVolcano(data);
    RegisterBackgrounds(data);
    RegisterCreatures(data);
    RegisterPortals(data);
}

} // namespace sm
