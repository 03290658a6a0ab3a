#pragma once
// CPU time per named part of the frame (physics, drawing, merging ...), summed over the run, so
// that a report can say what share of the frame each part took. A part is measured by a scope
// around it; a part measured in several places sums them.

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace sm {

class Profile {
public:
    class Scope {
    public:
        Scope(Profile& profile, std::string_view part)
            : profile_(profile), part_(part), start_(Clock::now()) {}
        ~Scope() {
            profile_.Add(part_,
                         std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Profile& profile_;
        std::string_view part_;
        std::chrono::steady_clock::time_point start_;
    };

    void Add(std::string_view part, double ms);
    /// Milliseconds per part since the run began.
    const std::map<std::string, double, std::less<>>& TotalsMs() const { return totals_; }

private:
    using Clock = std::chrono::steady_clock;
    std::map<std::string, double, std::less<>> totals_;
};

} // namespace sm
