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
    /// The value made from `key`, made by `make` unless this load or the one before made it.
    std::shared_ptr<const void> Get(const std::string& key,
                                    const std::function<std::shared_ptr<const void>()>& make);
    /// A new load starts: what the last load used stays and the rest goes, so what is kept
    /// never grows past what two loads used.
    void NextLoad();

private:
    std::map<std::string, std::shared_ptr<const void>> thisLoad_, lastLoad_;
};

} // namespace sm
