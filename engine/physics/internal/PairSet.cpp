/*
 * Finds pairs by hashing the key to a home slot and stepping forward until the key or an empty
 * slot turns up. Entries sit densely in one vector while the slots hold only indices, so growing
 * rebuilds the slots and leaves the entries alone.
 */
#include "engine/physics/internal/PairSet.h"

#include <algorithm>

namespace sm::physics {

uint32_t PairSet::Home(uint64_t key) const {
    // Fibonacci hashing: the slot count is a power of two.
    const uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32) & static_cast<uint32_t>(slots_.size() - 1);
}

void PairSet::Clear() {
    entries_.clear();
    if (++stamp_ == 0) { // wrapped: old stamps could come back to life
        std::fill(slots_.begin(), slots_.end(), Slot{});
        stamp_ = 1;
    }
}

PairSet::Entry* PairSet::Find(uint64_t key) {
    if (slots_.empty())
        return nullptr;
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    for (uint32_t i = Home(key);; i = (i + 1) & mask) {
        // This end is always reached, because Insert() keeps at least half the slots empty.
        if (slots_[i].stamp != stamp_)
            return nullptr;
        Entry& e = entries_[slots_[i].entry];
        if (e.key == key)
            return &e;
    }
}

void PairSet::Insert(const Entry& entry) {
    // 32 entries fit in 64 slots; the 33rd needs 66 and doubles the table. Growing comes before
    // the push, or Grow() would place the new entry a second time.
    if ((entries_.size() + 1) * 2 > slots_.size())
        Grow();
    entries_.push_back(entry);
    Place(static_cast<uint32_t>(entries_.size() - 1));
}

void PairSet::Place(uint32_t entry) {
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    uint32_t i = Home(entries_[entry].key);
    while (slots_[i].stamp == stamp_)
        i = (i + 1) & mask;
    slots_[i] = {stamp_, entry};
}

void PairSet::Grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot{});
    for (size_t n = 0; n < entries_.size(); ++n)
        Place(static_cast<uint32_t>(n));
}

} // namespace sm::physics
