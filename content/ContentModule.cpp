#include "content/ContentModule.h"

#include "content/Backgrounds.h"
#include "content/Billboards.h"
#include "content/CityAtlas.h"
#include "content/Numbers.h"
#include "content/Storeys.h"
#include "content/Streets.h"
#include "content/TemplateJson.h"
#include "engine/render/ResourceArgs.h"

#include <climits>
#include <stdexcept>

namespace sm {

namespace {

using Args = GeneratorArgs;
using templates::Checked;

template <class T> std::shared_ptr<void> Named(std::shared_ptr<T> resource, const Args& a) {
    resource->SetName(a.Name());
    return resource;
}

StoreySpec ReadStorey(Args& a) {
    StoreySpec spec;
    if (!a.Has("style"))
        a.Ctx().Fail("a \"style\" (one of " + StoreyStyleList() + ")");
    std::string style = a.Get<std::string>("style", "");
    std::optional<StoreyStyle> parsed = ParseStoreyStyle(style);
    if (!parsed) {
        LoadContext::Scope scope(a.Ctx(), "style");
        a.Ctx().Fail("one of " + StoreyStyleList() + ", not \"" + style + "\"");
    }
    spec.style = *parsed;
    spec.size = a.Get("size", spec.size);
    spec.tint = a.Get("tint", spec.tint);
    spec.seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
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
        int frame = a.Count("frame", 0, 0, frames - 1);
        Vec2 size = a.Get("size", Vec2(3, 1.5f));
        auto meshes = Checked(a, "size", [&] { return BillboardFrames(frames, seed, size); });
        return Named(meshes[size_t(frame)], a);
    });
}

/// A number argument from `lo` to `hi`.
float Within(Args& a, const char* key, float fallback, float lo, float hi) {
    float v = a.Get(key, fallback);
    if (!(v >= lo && v <= hi)) {
        LoadContext::Scope scope(a.Ctx(), key);
        a.Ctx().Expected("a number from " + FormatNumber(lo) + " to " + FormatNumber(hi),
                         a.At(key));
    }
    return v;
}

void RegisterGround(LevelData& data) {
    data.RegisterGenerator("mesh", "cityBlock", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"size", "street", "kerb", "skirt"});
        CityBlockLayout l;
        l.size = Within(a, "size", l.size, 2, 100);
        l.street = Within(a, "street", l.street, 0.05f, l.size * 0.5f - 0.5f);
        l.kerbHeight = Within(a, "kerb", l.kerbHeight, 0.01f, 1);
        l.skirt = Within(a, "skirt", l.skirt, 0.01f, 10);
        return Named(MakeCityBlockTile(l), a);
    });
    data.RegisterGenerator("mesh", "streetStrip", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"length", "depth", "pavementFront", "pavementBack", "kerb", "earth"});
        float length = Within(a, "length", 60, 1, 1000);
        float depth = Within(a, "depth", 5, 1, 50);
        StreetStripLayout l;
        l.pavementFront = Within(a, "pavementFront", l.pavementFront, -100, 100);
        l.pavementBack = Within(a, "pavementBack", l.pavementBack, l.pavementFront + 0.5f, 100.5f);
        l.kerbHeight = Within(a, "kerb", l.kerbHeight, 0.01f, 1);
        l.earth = Within(a, "earth", l.earth, 0.01f, 20);
        return Named(MakeStreetStrip(length, depth, l), a);
    });
}

} // namespace

void RegisterContent(LevelData& data) {
    data.RegisterGenerator("texture", "cityAtlas", [](const Json& args, LoadContext& ctx) {
        for (const auto& [key, value] : args.items())
            if (key != "kind" && key != "generator" && key != "name") {
                LoadContext::Scope scope(ctx, key);
                ctx.Fail("no arguments (the atlas has one layout, which meshes rely on), not \"" +
                         key + "\"");
            }
        Args a(args, ctx, {});
        return Named(MakeCityAtlas(), a);
    });
    RegisterStoreys(data);
    RegisterSigns(data);
    RegisterGround(data);
    RegisterBackgrounds(data);
}

} // namespace sm
