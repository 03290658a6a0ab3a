#pragma once
// What generators made from their arguments alone, kept from one scene load to the next: a
// restart or another city loads the main scene again, and synthesising its sounds and painting
// its backdrops are most of a load's time.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sm {

class KeptValues {
public:
    /// The value made from `key`, made by `make` unless this load or the last finished one
    /// made it.
    std::shared_ptr<const void> Get(const std::string& key,
                                    const std::function<std::shared_ptr<const void>()>& make);
    /// A load finished: what it used is kept for the next and the rest goes. A refused load
    /// drops nothing, so that what a good load made survives a broken document in between.
    void LoadFinished();

private:
    std::map<std::string, std::shared_ptr<const void>> thisLoad_, lastLoad_;
};

} // namespace sm
