/*
 * Gathers a session's pointer changes and frame durations into a script and writes it to a file.
 * Add only queues a change; EndFrame, which knows how long the frame took, gives the queued
 * changes their time and moves them into the script. Write puts out the whole script afresh each
 * time and leaves the recording as it is.
 */
#include "app/Recorder.h"

#include "engine/core/Log.h"

#include <fstream>
#include <stdexcept>

namespace sm::app {

namespace {

void WriteFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Without the flush, a full disk might show only when the stream is destroyed, after the test
    // below.
    out.flush();
    if (!out)
        throw std::runtime_error("could not write the recording to " + file);
}

ScriptEvent::Kind KindOf(PointerChange::Kind kind) {
    switch (kind) {
    case PointerChange::Kind::Down:
        return ScriptEvent::Kind::Down;
    case PointerChange::Kind::Move:
        return ScriptEvent::Kind::Move;
    case PointerChange::Kind::Scroll:
        return ScriptEvent::Kind::Scroll;
    case PointerChange::Kind::Pinch:
        return ScriptEvent::Kind::Pinch;
    case PointerChange::Kind::Up:
        break;
    }
    return ScriptEvent::Kind::Up;
}

} // namespace

Recorder::Recorder(std::string file, Script start)
    : file_(std::move(file)), script_(std::move(start)) {
    script_.events.clear();
    script_.frameMicros.clear();
    // Better to learn now than after a long session that it cannot be kept.
    Write();
}

void Recorder::Add(const PointerChange& change) {
    pending_.push_back(change);
}

void Recorder::EndFrame(uint32_t micros) {
    // The same sum the engine's clock makes, of the same floats.
    double dt = FrameSeconds(micros);
    for (const PointerChange& c : pending_) {
        ScriptEvent e;
        // In a first frame of 0.016 s, every queued change gets the time 0.008.
        e.t = time_ + dt / 2;
        e.kind = KindOf(c.kind);
        if (e.Zooms())
            e.by = c.by;
        else
            e.at = c.at;
        e.index = script_.events.size();
        script_.events.push_back(e);
    }
    pending_.clear();
    // Frames without input are noted too, since the replay takes its frame durations from this
    // list by position.
    script_.frameMicros.push_back(micros);
    time_ += dt;
}

void Recorder::Write() const {
    WriteFile(file_, WriteScript(script_));
    if (resized_)
        log::Warning("the window was resized during the recording; its replay keeps the first "
                     "size and may differ from the session");
}

} // namespace sm::app
