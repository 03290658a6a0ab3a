#pragma once
// The 32 physics layers: a name for each and a symmetric matrix of which layers collide.
// The numbers are fixed by the game's code; names and the matrix come from level data.

#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sm {

class LayerTable {
public:
    static constexpr int kCount = 32;

    /// Every layer collides with every layer; layer 0 is named "Default", the rest unnamed.
    LayerTable();

    static bool IsValid(int layer) { return layer >= 0 && layer < kCount; }

    /// Names a layer; an invalid layer is refused with an error.
    void SetName(int layer, std::string name);
    /// The layer's name, empty when unnamed or invalid.
    const std::string& Name(int layer) const;
    /// The layer with this name, or -1.
    int FromName(std::string_view name) const;
    /// The mask of the named layers; unknown names add nothing.
    LayerBits MaskOf(std::initializer_list<std::string_view> names) const;

    /// Sets both (a, b) and (b, a): the matrix stays symmetric by construction.
    void SetCollision(int a, int b, bool collide);
    bool Collides(int a, int b) const;
    /// The layers that layer `layer` collides with.
    LayerBits CollisionMask(int layer) const { return IsValid(layer) ? rows_[layer] : 0; }
    /// The layers that any layer of `layers` collides with.
    LayerBits CollisionMaskOf(LayerBits layers) const;

    friend bool operator==(const LayerTable&, const LayerTable&) = default;

private:
    std::array<std::string, kCount> names_;
    std::array<LayerBits, kCount> rows_;
};

} // namespace sm
