#include "engine/scene/Object.h"

namespace sm {

Object::Object() : id_(HandleTable::Add(this)) {}
Object::~Object() {
    HandleTable::Remove(id_);
}

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    static std::vector<Slot> slots;
    return slots;
}

std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

ObjectId HandleTable::Add(Object* object) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void HandleTable::Remove(ObjectId id) {
    auto& slots = Slots();
    if (id.index >= slots.size() || slots[id.index].generation != id.generation)
        return;
    Slot& s = slots[id.index];
    s.object = nullptr;
    if (++s.generation == 0)
        s.generation = 1;
    FreeList().push_back(id.index);
}

size_t HandleTable::LiveCount() {
    return Slots().size() - FreeList().size();
}

} // namespace sm
