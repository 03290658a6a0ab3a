#pragma once
// An ordered list of objects that each remember their place in it, so that removing one is
// constant time: it leaves a hole, and holes are closed up (keeping the order) the next time
// the list is read. Used for the roots of a scene and the children of a transform, where whole
// crowds of objects (debris, a city at unload) leave one after another.

#include <cstddef>
#include <vector>

namespace sm {

template <class T, size_t T::*Slot> class OrderedSlots {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    void PushBack(T* item) {
        item->*Slot = items_.size();
        items_.push_back(item);
    }
    void Insert(size_t position, T* item) {
        Compact();
        position = position < items_.size() ? position : items_.size();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), item);
        Reindex(position);
    }
    void Remove(T* item) {
        size_t slot = item->*Slot;
        if (slot >= items_.size() || items_[slot] != item)
            return;
        items_[slot] = nullptr;
        item->*Slot = kNone;
        ++holes_;
    }
    /// The items in order, with no holes.
    const std::vector<T*>& Items() const {
        Compact();
        return items_;
    }
    size_t IndexOf(const T* item) const {
        Compact();
        return item->*Slot;
    }
    size_t Size() const { return items_.size() - holes_; }
    bool Empty() const { return Size() == 0; }

private:
    void Compact() const {
        if (holes_ == 0)
            return;
        std::erase(items_, nullptr);
        holes_ = 0;
        Reindex(0);
    }
    void Reindex(size_t from) const {
        for (size_t i = from; i < items_.size(); ++i)
            items_[i]->*Slot = i;
    }

    mutable std::vector<T*> items_;
    mutable size_t holes_ = 0;
};

} // namespace sm
