/*
 * Keeps made values in two maps, one for the load under way and one for the last finished load.
 */
#include "engine/data/KeptValues.h"

namespace sm {

std::shared_ptr<const void>
KeptValues::Get(const std::string& key, const std::function<std::shared_ptr<const void>()>& make) {
    if (auto it = thisLoad_.find(key); it != thisLoad_.end())
        return it->second;
    std::shared_ptr<const void> value;
    if (auto it = lastLoad_.find(key); it != lastLoad_.end())
        value = it->second;
    else
        value = make();
    // Recorded even when found in lastLoad_, or LoadFinished would drop it.
    thisLoad_[key] = value;
    return value;
}

void KeptValues::LoadFinished() {
    lastLoad_ = std::move(thisLoad_);
    thisLoad_.clear();
}

} // namespace sm
