#pragma once
// The object pool: for every prototype name a first-in first-out queue of inactive clones,
// refilled in batches when it runs dry. Weapons, effects, cars, fireballs and blasts come
// from here and go back here; the pool never destroys them, they end with their scene.

#include "engine/scene/GameObject.h"
#include "game/frame/Recyclable.h"

#include <deque>
#include <map>
#include <string>

namespace sm {

class PoolManager : public Component {
public:
    static constexpr const char* kTypeName = "PoolManager";

    int _initialPoolSize = 10;

    /// The pool of the current scene.
    static inline Ref<PoolManager> Instance;
    /// One queue per prototype name; replaced by an empty map whenever a pool is created.
    static inline std::map<std::string, std::deque<Ref<Recyclable>>> _recycledPool;

    static void Describe(Fields<PoolManager>& f) {
        f.Field("_initialPoolSize", &PoolManager::_initialPoolSize);
    }

    void OnCreate() override;

    /// An instance of `poolObject`'s prototype, active, placed at the world pose and
    /// initialised. nullptr when the prototype is missing or no clone could be made.
    template <class T> T* NewObject(T* poolObject, const Vec3& position, const Quat& rotation) {
        return dynamic_cast<T*>(NewRecyclable(poolObject, position, rotation));
    }
    /// Takes an instance back: velocities of its bodies zeroed, deactivated, queued.
    void RecycleObject(Recyclable* poolObject);

    /// Clones of a prototype name made so far, and how many are out of their queue now.
    struct Counts {
        int created = 0;
        int inUse = 0;
    };
    const std::map<std::string, Counts>& Stats() const { return stats_; }

private:
    Recyclable* NewRecyclable(Recyclable* poolObject, const Vec3& position, const Quat& rotation);
    std::deque<Ref<Recyclable>>& ShouldPool(Recyclable& poolObject);
    void PoolObjects(Recyclable& poolObject, std::deque<Ref<Recyclable>>& queue);

    std::map<std::string, Counts> stats_;
    /// What each name's batches are cloned from: the object NewObject was last given, or an
    /// object returned that the pool never handed out.
    std::map<std::string, Ref<Recyclable>> prototypes_;
};

} // namespace sm
