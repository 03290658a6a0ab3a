/*
 * Sums the milliseconds given for each named part in one map of totals.
 */
#include "engine/core/Profile.h"

namespace sm {

void Profile::Add(std::string_view part, double ms) {
    // The map's transparent comparison lets a string_view be looked up directly; a std::string is
    // built only for a new part.
    auto it = totals_.find(part);
    if (it == totals_.end())
        it = totals_.emplace(std::string(part), 0.0).first;
    it->second += ms;
}

} // namespace sm
