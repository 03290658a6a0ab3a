#pragma once
// The arguments of a resource generator call, read by the codecs of their value types, with
// checks that name the argument in the message.

#include "engine/data/KeyCheck.h"
#include "engine/scene/Fields.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sm {

/// The arguments of one generator call: only the keys it knows, each read by its codec at its
/// place in the document.
class GeneratorArgs {
public:
    GeneratorArgs(const Json& args, LoadContext& ctx, std::initializer_list<const char*> keys)
        : args_(args), ctx_(ctx) {
        // Every call may also give its kind, its generator and a name.
        std::vector<std::string_view> allowed{"kind", "generator", "name"};
        allowed.insert(allowed.end(), keys.begin(), keys.end());
        CheckKeys(args, ctx, allowed);
    }

    LoadContext& Ctx() { return ctx_; }
    bool Has(const char* key) const { return args_.contains(key); }

    template <class V> V Get(const char* key, V fallback) {
        if (!args_.contains(key))
            return fallback;
        LoadContext::Scope scope(ctx_, key);
        FieldCodec<V>::Load(args_[key], fallback, ctx_);
        return fallback;
    }

    float Positive(const char* key, float fallback) {
        float v = Get(key, fallback);
        if (!(v > 0)) {
            LoadContext::Scope scope(ctx_, key);
            ctx_.Expected("a number above 0", args_[key]);
        }
        return v;
    }

    Vec3 PositiveSize(const char* key, Vec3 fallback) {
        Vec3 v = Get(key, fallback);
        if (!(v.x > 0 && v.y > 0 && v.z > 0)) {
            LoadContext::Scope scope(ctx_, key);
            ctx_.Expected("a size with every side above 0", args_[key]);
        }
        return v;
    }

    int Count(const char* key, int fallback, int lo, int hi) {
        int v = Get(key, fallback);
        if (v < lo || v > hi) {
            LoadContext::Scope scope(ctx_, key);
            ctx_.Expected("a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
                          args_[key]);
        }
        return v;
    }

    /// Whole numbers of cells [x, y] of `cellSize` pixels that fit a texture.
    IVec2 Cells(Vec2 fallback, int cellSize) {
        Vec2 cells = Get("cells", fallback);
        float most = 4096.0f / float(cellSize);
        if (!(cells.x >= 1 && cells.y >= 1 && cells.x <= most && cells.y <= most &&
              cells == glm::floor(cells))) {
            LoadContext::Scope scope(ctx_, "cells");
            ctx_.Expected("whole numbers of cells [x, y], at most 4096 pixels in all",
                          args_["cells"]);
        }
        return IVec2(cells);
    }

    /// The "name" given, else the last segment of where the call stands.
    std::string Name() const {
        if (args_.contains("name") && args_["name"].is_string())
            return args_["name"].get<std::string>();
        std::string path = ctx_.Path();
        return path.substr(path.rfind('/') + 1);
    }

    const Json& At(const char* key) const { return args_[key]; }

private:
    const Json& args_;
    LoadContext& ctx_;
};

} // namespace sm
