/*
 * Keeps entries dense in one vector and finds them through a slot array probed linearly from each
 * key's hash. Insertion and removal both preserve one rule: no empty slot lies between an entry's
 * home and its slot, so a lookup may stop at the first empty one.
 */
#include "engine/physics/internal/PairTable.h"

#include <algorithm>

namespace sm::physics {

uint32_t PairTable::Home(uint64_t key) const {
    // Fibonacci hashing: the slot count is a power of two.
    const uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32) & static_cast<uint32_t>(slots_.size() - 1);
}

PairTable::Entry* PairTable::Find(uint64_t key) {
    if (slots_.empty())
        return nullptr;
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    for (uint32_t i = Home(key);; i = (i + 1) & mask) {
        if (slots_[i] == 0)
            return nullptr;
        Entry& e = entries_[slots_[i] - 1];
        if (e.key == key)
            return &e;
    }
}

void PairTable::Insert(const Entry& entry) {
    if ((entries_.size() + 1) * 2 > slots_.size())
        Grow();
    entries_.push_back(entry);
    Place(static_cast<uint32_t>(entries_.size() - 1));
}

void PairTable::Place(uint32_t entry) {
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    uint32_t i = Home(entries_[entry].key);
    while (slots_[i] != 0)
        i = (i + 1) & mask;
    slots_[i] = entry + 1;
}

// Compares indices, not keys, and has no empty-slot exit, so the entry must be in the table.
uint32_t PairTable::SlotOf(uint32_t entry) const {
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    uint32_t i = Home(entries_[entry].key);
    while (slots_[i] != entry + 1)
        i = (i + 1) & mask;
    return i;
}

void PairTable::Remove(uint32_t entry) {
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    // Empty the entry's slot, shifting back the entries after it that probed past it.
    uint32_t hole = SlotOf(entry);
    for (uint32_t j = (hole + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
        const uint32_t home = Home(entries_[slots_[j] - 1].key);
        // Tells whether the home lies after the hole, going round the end if needed. With the hole
        // at 5 and an entry at 7, home 6 stays put, while home 5 would become unreachable and
        // moves into the hole.
        const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!between) {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = 0;
    // Keep the entries dense: the last one takes the freed place.
    const uint32_t last = static_cast<uint32_t>(entries_.size() - 1);
    // Sweep() runs from the back, so the entry moved here is one it has already kept.
    if (entry != last) {
        slots_[SlotOf(last)] = entry + 1;
        entries_[entry] = entries_[last];
    }
    entries_.pop_back();
}

void PairTable::Grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0u);
    for (size_t n = 0; n < entries_.size(); ++n)
        Place(static_cast<uint32_t>(n));
}

} // namespace sm::physics
