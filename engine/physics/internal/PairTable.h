#pragma once
// The collider pairs touching after the last step, keyed by the two collider slots. One table
// lives across steps and is updated in place: a pair that goes on touching costs one lookup,
// and only pairs that begin or end change the table. Open addressing with linear probing;
// removal shifts later entries back, so the table never fills with tombstones.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sm::physics {

class PairTable {
public:
    struct Entry {
        uint64_t key;
        uint32_t epochLo, epochHi; // the colliders' epochs when the pair began touching
        uint32_t step;             // the last step in which the pair touched
        bool trigger;
    };

    static uint64_t Key(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
    }
    static uint32_t Lo(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
    static uint32_t Hi(uint64_t key) { return static_cast<uint32_t>(key); }

    Entry* Find(uint64_t key);
    /// `entry.key` must not be present yet.
    void Insert(const Entry& entry);
    /// Hands every entry not touched in `step` to `ended`, then removes it.
    template <class Ended> void Sweep(uint32_t step, Ended&& ended) {
        for (std::size_t n = entries_.size(); n-- > 0;) {
            if (entries_[n].step != step) {
                ended(entries_[n]);
                Remove(static_cast<uint32_t>(n));
            }
        }
    }

private:
    uint32_t Home(uint64_t key) const;
    uint32_t SlotOf(uint32_t entry) const;
    void Place(uint32_t entry);
    void Remove(uint32_t entry);
    void Grow();

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_; // entry index + 1; 0 is empty
};

} // namespace sm::physics
