#pragma once
// Records addressed by index and generation. A slot's generation rises when a record comes
// and when it goes (odd while live), so old handles go stale instead of naming a newcomer, and
// a walk over the slots tells live ones from the generation beside the record's first fields.
// Freed slots are reused in a fixed order, so two worlds fed the same calls hand out the same
// handles.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sm::physics {

template <class T> class SlotMap {
public:
    struct Key {
        uint32_t index;
        uint32_t generation;
    };

    template <class... Args> Key Emplace(Args&&... args) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::forward<Args>(args)...);
        ++slot.generation;
        return {index, slot.generation};
    }

    void Erase(uint32_t index) {
        Slot& slot = slots_[index];
        slot.value.reset();
        ++slot.generation;
        free_.push_back(index);
    }

    T* Find(uint32_t index, uint32_t generation) {
        if (index >= slots_.size() || slots_[index].generation != generation || !IsLive(index))
            return nullptr;
        return &*slots_[index].value;
    }
    const T* Find(uint32_t index, uint32_t generation) const {
        return const_cast<SlotMap*>(this)->Find(index, generation);
    }

    /// The live record at `index` (which must be live).
    T& operator[](uint32_t index) { return *slots_[index].value; }
    const T& operator[](uint32_t index) const { return *slots_[index].value; }
    uint32_t Generation(uint32_t index) const { return slots_[index].generation; }
    bool IsLive(uint32_t index) const {
        return index < slots_.size() && (slots_[index].generation & 1) != 0;
    }
    uint32_t Capacity() const { return static_cast<uint32_t>(slots_.size()); }

private:
    struct Slot {
        uint32_t generation = 0;
        std::optional<T> value;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace sm::physics
