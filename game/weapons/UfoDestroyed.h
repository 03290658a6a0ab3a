#pragma once
// The wreckage of a saucer shot down: a pooled effect whose parts fall from where they sit
// inside it, and start from that arrangement again at every use, wherever they fell last.

#include "game/frame/GfxEffect.h"

#include <vector>

namespace sm {

class UfoDestroyed : public GfxEffect {
public:
    static constexpr const char* kTypeName = "UfoDestroyed";

    /// Where one direct child of the effect stood when the effect was made.
    struct OriginalTransform {
        Vec3 Position{0};
        Vec3 LocalPosition{0};
        Quat Rotation = math::Identity();
        Quat LocalRotation = math::Identity();
    };
    std::vector<OriginalTransform> _ufoOriginalTransform;

    static void Describe(Fields<UfoDestroyed>& f) { GfxEffect::Describe(f); }

    void OnCreate() override;
    void Initialise() override;
};

} // namespace sm
