#pragma once
// The pictures a run was asked for: at given game times (--screenshot-at) and at the end
// (--screenshot), each read back from what was drawn last and written as a PNG.

#include "app/Options.h"
#include "app/TimedFiles.h"
#include "engine/render/RenderService.h"

#include <string>
#include <utility>
#include <vector>

namespace sm::app {

class Screenshots {
public:
    explicit Screenshots(const Options& options);

    bool Wanted() const { return !due_.Empty() || !atEnd_.empty(); }
    /// The pictures asked for at given times.
    const TimedFiles& Due() const { return due_; }

    /// After a frame: writes the pictures whose time has come. Throws std::runtime_error
    /// when one cannot be written.
    void AfterFrame(double gameTime, const RenderService& drawing);
    /// After the last frame: the --screenshot picture and any still due.
    void AtEnd(const RenderService& drawing);
    /// Files written so far, in order.
    const std::vector<std::string>& Written() const { return written_; }

private:
    void Write(const std::string& file, const RenderService& drawing);

    TimedFiles due_;
    std::string atEnd_;
    std::vector<std::string> written_;
};

} // namespace sm::app
