#pragma once
// Collider pairs by key (the two collider slots), open addressing, emptied and refilled every
// step. The world keeps two: the pairs touching after the last step and after this one.
// Emptying is a new stamp rather than a sweep of the table, so a step pays for the pairs it
// has, not for the table's size.

#include <cstdint>
#include <vector>

namespace sm::physics {

class PairSet {
public:
    struct Entry {
        uint64_t key;
        uint32_t epochLo, epochHi; // the colliders' epochs when the pair began touching
        bool trigger;
        bool seen; // met again in the following step
    };

    static uint64_t Key(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
    }
    static uint32_t Lo(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
    static uint32_t Hi(uint64_t key) { return static_cast<uint32_t>(key); }

    void Clear();
    Entry* Find(uint64_t key);
    /// `entry.key` must not be present yet.
    void Insert(const Entry& entry);
    std::vector<Entry>& Entries() { return entries_; }

private:
    struct Slot {
        uint32_t stamp = 0; // the slot is empty unless this is the set's stamp
        uint32_t entry = 0;
    };
    uint32_t Home(uint64_t key) const;
    void Place(uint32_t entry);
    void Grow();

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    uint32_t stamp_ = 1;
};

} // namespace sm::physics
