#pragma once
// May put up one billboard where it stands, once the whole city has been laid out.

#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class BillboardSpawner : public Component {
public:
    static constexpr const char* kTypeName = "BillboardSpawner";

    std::vector<Ref<GameObject>> _billboards;

    static void Describe(Fields<BillboardSpawner>& f);
    void CheckLoaded(LoadContext& ctx) const;

    /// At the start rather than at creation: the grid and the buildings around it make their
    /// draws while they are created, and the signs draw only after all of them.
    void OnStart() override;
};

} // namespace sm
