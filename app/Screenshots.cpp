#include "app/Screenshots.h"

#include <algorithm>
#include <stdexcept>

namespace sm::app {

Screenshots::Screenshots(const Options& options)
    : due_(options.screenshotsAt), atEnd_(options.screenshot) {
    std::stable_sort(due_.begin(), due_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void Screenshots::AfterFrame(double gameTime, const RenderService& drawing) {
    // Frame times are sums of the frame duration: allow for their rounding.
    for (; next_ < due_.size() && due_[next_].first <= gameTime + 1e-6; ++next_)
        Write(due_[next_].second, drawing);
}

void Screenshots::AtEnd(const RenderService& drawing) {
    for (; next_ < due_.size(); ++next_)
        Write(due_[next_].second, drawing);
    if (!atEnd_.empty())
        Write(atEnd_, drawing);
}

void Screenshots::Write(const std::string& file, const RenderService& drawing) {
    std::string error;
    if (!WritePng(file, drawing.ReadBack(), &error))
        throw std::runtime_error("could not write the screenshot: " + error);
    written_.push_back(file);
}

} // namespace sm::app
