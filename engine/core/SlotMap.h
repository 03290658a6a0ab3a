#pragma once
// Records addressed by index and generation: the one table behind every handle of the engine
// (scene objects and components, physics bodies, colliders, joints and wheels). A slot's
// generation rises when a record comes and when it goes (odd while live), so old handles go
// stale instead of naming a newcomer, generation 0 never names a record, and a walk over the
// slots tells live ones from the generation beside the record's first fields. Freed slots are
// reused in a fixed order, so two tables fed the same calls hand out the same handles.
//
// The generation's parity is the only record of whether a slot holds a value, so a slot is
// the generation and the record's bytes, no more: 16 bytes for a pointer, where a generation
// beside a std::optional would take 24.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace sm {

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
        ::new (static_cast<void*>(&slot.value)) T(std::forward<Args>(args)...);
        ++slot.generation;
        return {index, slot.generation};
    }

    /// Destroys the live record at `index`.
    void Erase(uint32_t index) {
        Slot& slot = slots_[index];
        slot.value.~T();
        ++slot.generation;
        free_.push_back(index);
    }

    T* Find(uint32_t index, uint32_t generation) {
        if (index >= slots_.size() || slots_[index].generation != generation || !IsLive(index))
            return nullptr;
        return &slots_[index].value;
    }
    const T* Find(uint32_t index, uint32_t generation) const {
        return const_cast<SlotMap*>(this)->Find(index, generation);
    }

    /// The live record at `index` (which must be live).
    T& operator[](uint32_t index) { return slots_[index].value; }
    const T& operator[](uint32_t index) const { return slots_[index].value; }
    uint32_t Generation(uint32_t index) const { return slots_[index].generation; }
    bool IsLive(uint32_t index) const {
        return index < slots_.size() && (slots_[index].generation & 1) != 0;
    }
    uint32_t Capacity() const { return static_cast<uint32_t>(slots_.size()); }
    /// Live records.
    size_t Size() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        Slot() {}
        Slot(Slot&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
            : generation(other.generation) {
            if (Live())
                ::new (static_cast<void*>(&value)) T(std::move(other.value));
        }
        Slot& operator=(Slot&&) = delete;
        ~Slot() {
            if (Live())
                value.~T();
        }
        bool Live() const { return (generation & 1) != 0; }

        uint32_t generation = 0;
        union {
            T value;
        };
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace sm
