#pragma once
// Identity of every scene object and component, and the handle table behind Ref<T>.
//
// Handles are slot-map ids (engine/core/SlotMap.h): an index and a generation. Destroying an
// object frees its slot and bumps the generation, so every handle to it tests false from then
// on. The table is shared by the whole process: a handle kept in a static field across a scene
// reload (or across engines in a test run) then simply tests false instead of pointing at
// freed memory.

#include "engine/core/SlotMap.h"

#include <cstdint>
#include <string>

namespace sm {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live object

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
    friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

/// The process-wide slot table. Resolve is constant time.
class HandleTable {
public:
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    static Object* Resolve(ObjectId id) {
        Object* const* object = Table().Find(id.index, id.generation);
        return object ? *object : nullptr;
    }
    /// Objects alive now (for leak checks in tests).
    static size_t LiveCount() { return Table().Size(); }

private:
    static SlotMap<Object*>& Table();
};

} // namespace sm
