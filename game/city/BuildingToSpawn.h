#pragma once
// Marks a building template that the strip generator may place, with the footprint it needs.
// Also home of the check every city generator makes of its lists of templates.

#include "engine/scene/GameObject.h"

#include <string>
#include <vector>

namespace sm {

class BuildingToSpawn : public Component {
public:
    static constexpr const char* kTypeName = "BuildingToSpawn";

    /// Half-width along world x and half-depth along world z of the footprint.
    Vec2 _dimensions{0};

    static void Describe(Fields<BuildingToSpawn>& f);
    void CheckLoaded(LoadContext& ctx) const;
};

/// Refuses an empty list, or one with an empty entry, in the field `field` of the component
/// being loaded: a generator draws an index into the list and uses what it finds there.
/// `what` names one entry ("storey template").
template <class V>
void RequireEntries(LoadContext& ctx, const char* field, const std::vector<V>& list,
                    const std::string& what) {
    LoadContext::Scope s(ctx, field);
    if (list.empty())
        ctx.Fail("at least one " + what);
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) {
            LoadContext::Scope at(ctx, i);
            ctx.Fail("a " + what + ", not null");
        }
}

} // namespace sm
