/*
 * Builds meshes, materials, textures and post-processing profiles from the arguments that level
 * data gives their generators. Each generator wraps its JSON in Args with the keys it takes, reads
 * values with defaults, checks them and returns the finished object as a shared_ptr<void>. The
 * stored type is therefore known only by the resource kind, and a user must cast back to exactly
 * that type. Mesh and texture generators share MakeMesh and MakeTexture for their common options,
 * so those option names must be in each generator's key list.
 */
#include "engine/render/RenderResources.h"

#include "engine/render/Primitives.h"
#include "engine/render/RenderFields.h"
#include "engine/render/RenderService.h"
#include "engine/render/ResourceArgs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace sm {

// `settings` is a copy, so the caller's own stay unchanged. The profile overrides these five
// values whole, and the other settings pass through.
RenderSettings PostProcessProfile::AppliedTo(RenderSettings settings) const {
    settings.profile = effects;
    settings.toneKnee = toneKnee;
    settings.bloomThreshold = bloomThreshold;
    settings.bloomIntensity = bloomIntensity;
    settings.grading = grading;
    return settings;
}

namespace {

using Args = GeneratorArgs;

// ---- meshes ---------------------------------------------------------------------------------

/// Reads the vertex colours, calls `make` with the top colour and finishes the mesh: name,
/// and the blend towards "bottomColor" from the top of the mesh to its bottom.
template <class Make> std::shared_ptr<void> MakeMesh(Args& a, Make make) {
    Color top = a.Get("color", Color::White());
    std::shared_ptr<Mesh> mesh = make(top);
    mesh->SetName(a.Name());
    if (a.Has("bottomColor")) {
        Color bottom = a.Get("bottomColor", top);
        const Bounds& b = mesh->GetBounds();
        // The floor on the height keeps the division below from being by zero if a mesh is flat;
        // its vertices then get the bottom colour.
        float lo = b.Min().y, height = std::max(b.Size().y, 1e-6f);
        std::vector<Color> colors;
        // One colour per position, in the same order, replacing the single colour `make` filled
        // in. On a sphere of radius 0.5, lo is -0.5 and height 1, so a vertex at y = 0 gets (0 +
        // 0.5) / 1 = 0.5, half way between the two colours.
        for (const Vec3& p : mesh->Positions())
            colors.push_back(math::Lerp(bottom, top, (p.y - lo) / height));
        mesh->SetColors(std::move(colors));
    }
    return mesh;
}

void RegisterMeshes(LevelData& data) {
    data.RegisterGenerator("mesh", "box", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"size", "color", "bottomColor"});
        Vec3 size = a.PositiveSize("size", Vec3(1));
        return MakeMesh(a, [&](const Color& c) { return MakeBox(size, c); });
    });
    data.RegisterGenerator("mesh", "quad", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"size", "color", "bottomColor"});
        Vec2 size = a.Get("size", Vec2(1));
        // Written as a negated test so that a NaN side is refused as well. args["size"] is present
        // whenever this branch is entered, because the default (1, 1) passes.
        if (!(size.x > 0 && size.y > 0)) {
            LoadContext::Scope scope(ctx, "size");
            ctx.Expected("a size with both sides above 0", args["size"]);
        }
        return MakeMesh(a, [&](const Color& c) { return MakeQuad(size, c); });
    });
    data.RegisterGenerator("mesh", "sphere", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"radius", "segments", "rings", "color", "bottomColor"});
        float radius = a.Positive("radius", 0.5f);
        // The lower bounds here and for rings are the ones MakeSphere clamps to, so its clamps
        // leave these values alone. At 256 by 256 the sphere has 257 * 257 = 66049 vertices, more
        // than 16-bit indices can reach.
        int segments = a.Count("segments", 24, 3, 256);
        int rings = a.Count("rings", 12, 2, 256);
        return MakeMesh(a, [&](const Color& c) { return MakeSphere(radius, segments, rings, c); });
    });
    data.RegisterGenerator("mesh", "cylinder", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"radius", "height", "segments", "color", "bottomColor"});
        float radius = a.Positive("radius", 0.5f);
        float height = a.Positive("height", 1.0f);
        // With the default 24 segments the mesh has 100 vertices: 50 for the sides with their
        // repeated seam and 25 for each cap.
        int segments = a.Count("segments", 24, 3, 256);
        return MakeMesh(a,
                        [&](const Color& c) { return MakeCylinder(radius, height, segments, c); });
    });
}

// ---- materials ------------------------------------------------------------------------------

PropertyValue ReadProperty(const Json& v, LoadContext& ctx) {
    // The JSON type chooses the kind of property: 0.5 is a float, [1, 0, 0, 1] or "#ff8000" a
    // vector, and another string or an object a texture.
    if (v.is_number()) {
        float f = 0;
        FieldCodec<float>::Load(v, f, ctx);
        return f;
    }
    // This test must come before the general string case, or "#ff8000" would be looked up as a
    // texture.
    if (v.is_array() || (v.is_string() && v.get<std::string>().starts_with('#'))) {
        Color c;
        FieldCodec<Color>::Load(v, c, ctx);
        return c.ToVec4();
    }
    if (v.is_string() || v.is_object())
        return std::static_pointer_cast<Texture>(ctx.ResolveResource("texture", v));
    ctx.Expected("a number, a colour or vector, or a texture", v);
}

void RegisterMaterials(LevelData& data, const RenderService& service) {
    data.RegisterGenerator("material", "material", [&service](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"shader", "blend", "cull", "color", "properties"});
        std::string shader = a.Get<std::string>("shader", "Lit");
        // Checking the name here makes a wrong shader fail during loading, with its place in the
        // data and the list of valid names.
        if (!service.KnowsShader(shader)) {
            LoadContext::Scope scope(ctx, "shader");
            ctx.Fail("a shader (one of " + service.ShaderList() + "), not \"" + shader + "\"");
        }
        auto material = std::make_shared<Material>(shader, a.Get("blend", BlendMode::Opaque));
        material->SetName(a.Name());
        material->SetCull(a.Get("cull", CullMode::Back));
        if (a.Has("color"))
            material->SetColor("_Color", a.Get("color", Color::White()));
        // Properties are set after "color", so a "_Color" entry among them is written last.
        if (a.Has("properties")) {
            const Json& properties = a.At("properties");
            if (!properties.is_object()) {
                LoadContext::Scope scope(ctx, "properties");
                ctx.Expected("an object of shader properties", properties);
            }
            for (const auto& [name, value] : properties.items()) {
                // One segment, not two: a texture named here that fails leaves the loader's
                // path at that texture's own, and every scope open around it pops from that.
                LoadContext::Scope at(ctx, "properties/" + name);
                if (!name.starts_with('_'))
                    ctx.Fail("a shader property name starting with '_', not \"" + name + "\"");
                material->Properties().Set(name, ReadProperty(value, ctx));
            }
        }
        return std::static_pointer_cast<void>(material);
    });
}

// ---- textures -------------------------------------------------------------------------------

void PutPixel(std::vector<uint8_t>& rgba, size_t index, const Color& c) {
    const float channels[4] = {c.r, c.g, c.b, c.a};
    // Clamping comes first because the narrowing to 8 bits would wrap: 1.2 * 255 = 306 would end
    // up as 50. Rounding goes to the nearest step, so 0.75 gives 191.25 and is stored as 191.
    // `index` counts pixels, not bytes.
    for (size_t k = 0; k < 4; ++k)
        rgba[index * 4 + k] = uint8_t(std::lround(math::Clamp01(channels[k]) * 255.0f));
}

/// Reads the sampling options and finishes the texture of `width` x `height` pixels that
/// `color(x, y)` paints (rows bottom-up).
template <class Paint>
std::shared_ptr<void> MakeTexture(Args& a, int width, int height, Paint color) {
    // The sizes are widened before they are multiplied, so the byte count is not worked out in
    // int.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PutPixel(rgba, size_t(y) * size_t(width) + size_t(x), color(x, y));
    auto texture = std::make_shared<Texture>(width, height, std::move(rgba),
                                             a.Get("filter", TextureFilter::Linear),
                                             a.Get("wrap", TextureWrap::Clamp));
    texture->SetName(a.Name());
    return texture;
}

void RegisterTextures(LevelData& data) {
    data.RegisterGenerator("texture", "solid", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"color", "filter", "wrap"});
        Color c = a.Get("color", Color::White());
        return MakeTexture(a, 1, 1, [&](int, int) { return c; });
    });
    data.RegisterGenerator("texture", "gradient", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"top", "bottom", "height", "filter", "wrap"});
        Color top = a.Get("top", Color::White());
        Color bottom = a.Get("bottom", Color::Black());
        // At least 2 rows, because the row position is divided by height - 1. Row 0 is then
        // exactly `bottom` and the last row exactly `top`; with a height of 5, row 1 is a quarter
        // of the way up.
        int height = a.Count("height", 64, 2, 4096);
        return MakeTexture(a, 1, height, [&](int, int y) {
            return math::Lerp(bottom, top, float(y) / float(height - 1));
        });
    });
    data.RegisterGenerator("texture", "checker", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx, {"colors", "cells", "cellSize", "filter", "wrap"});
        std::vector<Color> colors =
            a.Get("colors", std::vector<Color>{Color::White(), Color(0.75f, 0.75f, 0.75f)});
        // The painter indexes colours 0 and 1, so any other count has to be refused before it
        // runs.
        if (colors.size() != 2) {
            LoadContext::Scope scope(ctx, "colors");
            ctx.Expected("two colours", a.At("colors"));
        }
        int cellSize = a.Count("cellSize", 8, 1, 256);
        // Cells times pixels per cell: the defaults give 8 * 8 = 64 pixels a side.
        IVec2 size = a.Cells(Vec2(8), cellSize) * cellSize;
        return MakeTexture(a, size.x, size.y, [&](int x, int y) {
            // Integer division gives the cell, and the parity of the cell's column plus row picks
            // the colour. With 8-pixel cells, pixel (9, 3) is in cell (1, 0), so the sum is 1 and
            // it gets the second colour; the bottom left cell gets the first.
            return colors[size_t((x / cellSize + y / cellSize) % 2)];
        });
    });
    data.RegisterGenerator("texture", "grid", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx,
               {"cells", "cellColor", "lineColor", "lineWidth", "cellSize", "filter", "wrap"});
        int cellSize = a.Count("cellSize", 16, 2, 256);
        IVec2 size = a.Cells(Vec2(4), cellSize) * cellSize;
        Color cell = a.Get("cellColor", Color(0.3f, 0.35f, 0.45f));
        Color line = a.Get("lineColor", Color::White());
        Vec2 width = a.Get("lineWidth", Vec2(0.25f));
        // A share of 0 is allowed and draws no lines in that direction; a share of 1 would leave
        // no pane.
        if (!(width.x >= 0 && width.x < 1 && width.y >= 0 && width.y < 1)) {
            LoadContext::Scope scope(ctx, "lineWidth");
            ctx.Expected("[x, y] shares of a cell from 0 to below 1", a.At("lineWidth"));
        }
        // Each cell: a pane in the middle, lines of the given share of the cell around it.
        auto onLine = [&](int p, float share) {
            float f = (float(p % cellSize) + 0.5f) / float(cellSize);
            return f < share * 0.5f || f > 1.0f - share * 0.5f;
        };
        return MakeTexture(a, size.x, size.y, [&](int x, int y) {
            // x is tested against width.x, so that share sets the vertical lines and width.y the
            // horizontal ones.
            return onLine(x, width.x) || onLine(y, width.y) ? line : cell;
        });
    });
}

// ---- post-processing profiles ---------------------------------------------------------------

void RegisterProfiles(LevelData& data) {
    data.RegisterGenerator("postProfile", "profile", [](const Json& args, LoadContext& ctx) {
        Args a(args, ctx,
               {"effects", "toneKnee", "bloomThreshold", "bloomIntensity", "exposure", "saturation",
                "contrast", "tint"});
        auto p = std::make_shared<PostProcessProfile>();
        p->name = a.Name();
        // Each fallback is the field's own initial value, so the defaults are kept in
        // PostProcessProfile alone and a key left out does not change them.
        p->effects = a.Get("effects", p->effects);
        p->toneKnee = a.Get("toneKnee", p->toneKnee);
        p->bloomThreshold = a.Get("bloomThreshold", p->bloomThreshold);
        p->bloomIntensity = a.Get("bloomIntensity", p->bloomIntensity);
        ColorGrading& g = p->grading;
        g.exposure = a.Get("exposure", g.exposure);
        g.saturation = a.Get("saturation", g.saturation);
        g.contrast = a.Get("contrast", g.contrast);
        g.tint = a.Get("tint", g.tint);
        return std::static_pointer_cast<void>(p);
    });
}

} // namespace

// The material generator keeps a reference to `service` after this returns, so the service must
// live as long as `data` can still load materials. Materials can be registered before textures
// because a texture name is resolved only when a material is built.
void RegisterRenderResources(LevelData& data, const RenderService& service) {
    RegisterMeshes(data);
    RegisterMaterials(data, service);
    RegisterTextures(data);
    RegisterProfiles(data);
}

} // namespace sm
