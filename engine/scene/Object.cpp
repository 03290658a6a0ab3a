/*
 * Ties an object's lifetime to its handle: construction claims a slot in the shared table,
 * destruction frees it, and removing a stale id does nothing.
 */
#include "engine/scene/Object.h"

namespace sm {

Object::Object() : id_(HandleTable::Add(this)) {}
Object::~Object() {
    HandleTable::Remove(id_);
}

SlotMap<Object*>& HandleTable::Table() {
    static SlotMap<Object*> table;
    return table;
}

ObjectId HandleTable::Add(Object* object) {
    auto [index, generation] = Table().Emplace(object);
    return {index, generation};
}

void HandleTable::Remove(ObjectId id) {
    if (Table().Find(id.index, id.generation))
        Table().Erase(id.index);
}

} // namespace sm
