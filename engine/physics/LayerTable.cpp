/*
 * Holds one row of collision bits per layer, where bit b of row a says whether a and b collide,
 * beside an array of names. An invalid layer changes nothing in the setters and reads as unnamed
 * or not colliding in the lookups.
 */
#include "engine/physics/LayerTable.h"

#include "engine/core/Log.h"

#include <bit>

namespace sm {

LayerTable::LayerTable() {
    rows_.fill(kAllLayers);
    names_[0] = "Default";
}

void LayerTable::SetName(int layer, std::string name) {
    if (!IsValid(layer)) {
        log::Error("physics: layer " + std::to_string(layer) + " does not exist (0-31)");
        return;
    }
    names_[layer] = std::move(name);
}

const std::string& LayerTable::Name(int layer) const {
    static const std::string kNone;
    return IsValid(layer) ? names_[layer] : kNone;
}

int LayerTable::FromName(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < kCount; ++i) {
        if (names_[i] == name)
            return i;
    }
    return -1;
}

LayerBits LayerTable::MaskOf(std::initializer_list<std::string_view> names) const {
    LayerBits mask = 0;
    for (std::string_view name : names) {
        if (int layer = FromName(name); layer >= 0)
            mask |= LayerBit(layer);
    }
    return mask;
}

void LayerTable::SetCollision(int a, int b, bool collide) {
    if (!IsValid(a) || !IsValid(b)) {
        log::Error("physics: layer pair (" + std::to_string(a) + ", " + std::to_string(b) +
                   ") does not exist (0-31)");
        return;
    }
    auto set = [collide](LayerBits& row, int bit) {
        row = collide ? (row | LayerBit(bit)) : (row & ~LayerBit(bit));
    };
    set(rows_[a], b);
    set(rows_[b], a);
}

bool LayerTable::Collides(int a, int b) const {
    return IsValid(a) && IsValid(b) && (rows_[a] & LayerBit(b)) != 0;
}

LayerBits LayerTable::CollisionMaskOf(LayerBits layers) const {
    LayerBits mask = 0;
    while (layers != 0) {
        mask |= rows_[std::countr_zero(layers)];
        // Clears the lowest set bit, so each layer is visited once: 0b1010 reads row 1, becomes
        // 0b1000, reads row 3, then ends at 0.
        layers &= layers - 1;
    }
    return mask;
}

} // namespace sm
