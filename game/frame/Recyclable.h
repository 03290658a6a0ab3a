#pragma once
// The pool's contract with every pooled object: Initialise each time it is handed out, and
// Recycle to ask to go back.

#include "engine/scene/Component.h"

namespace sm {

class Recyclable : public Component {
public:
    static constexpr const char* kTypeName = "Recyclable";

    template <class T> static void Describe(Fields<T>& f) {
        f.Method("Recycle", &Recyclable::Recycle);
    }

    /// Back to the pool (at once, unless a derived class delays it).
    virtual void Recycle();
    /// Resets the object for a new use; run by the pool each time it hands the object out.
    virtual void Initialise() = 0;

    /// In its queue, waiting to be handed out (the guard against a second return).
    bool InPool() const { return inPool_; }

private:
    friend class PoolManager;
    bool inPool_ = false;
};

} // namespace sm
