/*
 * Writes the pictures that have fallen due during a run and then the closing one, each from what
 * the drawing service reads back at that moment.
 */
#include "app/Screenshots.h"

#include <stdexcept>

namespace sm::app {

Screenshots::Screenshots(const Options& options)
    : due_(options.screenshotsAt), atEnd_(options.screenshot) {}

void Screenshots::AfterFrame(double gameTime, const RenderService& drawing) {
    due_.WriteDue(gameTime, false, [&](const std::string& file) { Write(file, drawing); });
}

void Screenshots::AtEnd(const RenderService& drawing) {
    due_.WriteDue(0, true, [&](const std::string& file) { Write(file, drawing); });
    if (!atEnd_.empty())
        Write(atEnd_, drawing);
}

void Screenshots::Write(const std::string& file, const RenderService& drawing) {
    std::string error;
    if (!WritePng(file, drawing.ReadBack(), &error))
        throw std::runtime_error("could not write the screenshot: " + error);
    // Reached only after a successful write, so a file whose writing threw is not listed.
    written_.push_back(file);
}

} // namespace sm::app
