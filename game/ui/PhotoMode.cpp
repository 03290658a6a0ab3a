/*
 * Takes a photo over several steps: the button asks the render system to keep a view picture, and
 * OnUpdate polls until it arrives, then writes it as a PNG. Success and failure both end as a
 * message through Show, which Fade dims and finally hides. `waiting_` guards the request and
 * `shownFor_` times the message; the two run independently, so a message may still be fading while
 * the next photo is awaited.
 */
#include "game/ui/PhotoMode.h"

#include "engine/core/Log.h"
#include "engine/render/RenderService.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sm {
namespace fs = std::filesystem;

void PhotoMode::Describe(Fields<PhotoMode>& f) {
    f.Field("_message", &PhotoMode::_message);
    f.Field("_messageBack", &PhotoMode::_messageBack);
    f.Field("_messageSeconds", &PhotoMode::_messageSeconds);
    f.Field("_fadeSeconds", &PhotoMode::_fadeSeconds);
    f.Method("TakePhoto", &PhotoMode::TakePhoto);
}

void PhotoMode::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(bool(_message), "_message", "the Text the photo's message is shown in");
    ctx.Require(bool(_messageBack), "_messageBack",
                "the Image behind the message, whose object is shown with it");
    ctx.Require(_messageSeconds >= 0, "_messageSeconds", "0 seconds or more");
    // Fade divides by this value, so zero must be refused. Zero for `_messageSeconds` is fine: the
    // fade then starts at once.
    ctx.Require(_fadeSeconds > 0, "_fadeSeconds", "more than 0 seconds");
}

void PhotoMode::OnCreate() {
    // Keeps the colours as authored, since Fade overwrites the live ones. They must be read before
    // any message is shown, or a dimmed colour would become the full one.
    textColour_ = _message->GetColor();
    backColour_ = _messageBack->GetColor();
    _messageBack->GetGameObject().SetActive(false);
}

void PhotoMode::TakePhoto() {
    if (waiting_)
        return; // one photo of the frame already asked for
    RenderSystem* drawing = RenderSystem::Of(GetGameObject().GetScene());
    const RenderService* service = GetEngine().Service<RenderService>();
    if (!drawing || !service || !service->Drawing()) {
        // Returns without setting `waiting_`, so a later press can try again.
        Show("No photo: nothing is drawn in this run");
        return;
    }
    drawing->KeepViewPicture();
    waiting_ = true;
}

void PhotoMode::OnUpdate() {
    if (waiting_)
        if (RenderSystem* drawing = RenderSystem::Of(GetGameObject().GetScene()))
            if (std::optional<Image> picture = drawing->TakeViewPicture()) {
                // Cleared before saving, so a failed write does not block the next photo. Until a
                // picture arrives the flag stays set and the next frame asks again.
                waiting_ = false;
                Save(*picture);
            }
    Fade();
}

std::string PhotoMode::Message() const {
    // The text object keeps its last string after fading, so `shownFor_` decides whether it still
    // counts as a message.
    return shownFor_ >= 0 && _message ? _message->GetText() : std::string();
}

fs::path PhotoMode::CreatePhotoFile(const fs::path& folder, const std::tm& when,
                                    std::string& error) {
    // The stamp takes 19 characters and a terminator, as in 2024-05-01-09-30-00, which fits in 32.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &when);
    const std::string stem = std::string("smithereens-") + stamp;
    // If the plain name and the one ending in -2 exist, the third attempt makes -3. Trying to
    // create the file, rather than asking first whether it exists, leaves no gap for another
    // writer to take the name.
    for (int n = 1;; ++n) {
        // Appended piece by piece: GCC 12's Release build warns (-Wrestrict) on "-" + string.
        std::string name = stem;
        if (n > 1)
            name.append("-").append(std::to_string(n));
        const fs::path file = folder / (name + ".png");
        // Reset so that an old EEXIST cannot be mistaken for this attempt's result. EEXIST alone
        // continues the loop; any other error ends it, which keeps an unwritable folder from
        // looping forever.
        errno = 0;
        // "x": made here or not at all, so an older photo is never written over.
        if (FILE* made = std::fopen(file.c_str(), "wbx")) {
            std::fclose(made);
            return file;
        }
        if (errno != EEXIST) {
            error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
            return {};
        }
    }
}

void PhotoMode::Save(const Image& picture) {
    const std::string written = Write(picture);
    Show(written);
    log::Info(written);
}

std::string PhotoMode::Write(const Image& picture) {
    const fs::path folder = GetEngine().App().PicturesFolder();
    if (folder.empty())
        return "Photo not saved: no pictures folder is known ($HOME is not set)";
    std::error_code ec;
    // An existing folder is not an error here, so this can run for every photo.
    fs::create_directories(folder, ec);
    if (ec)
        return "Photo not saved: cannot make the folder " + folder.string() + ": " + ec.message();
    // The name carries the player's own date and time. The engine's clock is the seeded one
    // the city is built from in replays, and a photo must not move it on.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string error;
    const fs::path file = CreatePhotoFile(folder, local, error);
    if (file.empty())
        return "Photo not saved: " + error;
    if (!WritePng(file.string(), picture, &error)) {
        // CreatePhotoFile has already made an empty file under this name, so a failed write must
        // remove it. Passing `ec` keeps a failed removal from throwing, and the message still
        // gives the reason the write failed.
        fs::remove(file, ec);
        return "Photo not saved: " + error;
    }
    if (GetEngine().App().OfferDownload(file))
        return "Photo saved as " + file.filename().string() + " in your downloads";
    return "Photo saved to " + file.string();
}

void PhotoMode::Show(const std::string& message) {
    _message->SetText(message);
    _messageBack->GetGameObject().SetActive(true);
    // Restarting at 0 gives a new message its full time, even when it replaces one that is half
    // faded. The Fade call restores full opacity at once instead of on the next update.
    shownFor_ = 0;
    Fade();
}

void PhotoMode::Fade() {
    if (shownFor_ < 0)
        return;
    // With 4 seconds shown and 1 second of fading, `left` is 1 up to 4 seconds, 0.75 at 4.25, and
    // 0 at 5, when the message is hidden.
    const float left = 1 - std::max(0.0f, shownFor_ - _messageSeconds) / _fadeSeconds;
    if (left <= 0) {
        _messageBack->GetGameObject().SetActive(false);
        shownFor_ = -1;
        return;
    }
    // Scales the alpha of the stored colours; scaling the live ones would compound the dimming
    // frame after frame.
    auto faded = [left](Color c) {
        c.a *= left;
        return c;
    };
    _message->SetColor(faded(textColour_));
    _messageBack->SetColor(faded(backColour_));
    shownFor_ += GetTime().RealDelta();
}

} // namespace sm
