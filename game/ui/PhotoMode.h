#pragma once
// The top bar's photo button: the next frame is drawn without the interface and saved as a
// PNG of the view at the screen's size into the player's pictures folder (the folder the run
// was given, else the user's own; made when missing), named by the local date and time and
// never over an older photo. A message says where it went, or why it could not be written,
// and fades after a while in real time (a paused game still takes photos); nothing else
// changes, whatever the outcome.
//   {"type": "PhotoMode", "_message": "Canvas/PhotoBar/Message/Text",
//    "_messageBack": "Canvas/PhotoBar/Message", "_messageSeconds": 4, "_fadeSeconds": 1}

#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace sm {

struct Image;

class PhotoMode : public Component {
public:
    static constexpr const char* kTypeName = "PhotoMode";

    /// The message's text, inside `_messageBack`, whose object is shown only with a message.
    Ref<UiText> _message;
    Ref<UiImage> _messageBack;
    /// How long a message stays before it fades, and how long it fades for (real seconds).
    float _messageSeconds = 4;
    float _fadeSeconds = 1;

    static void Describe(Fields<PhotoMode>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;

    /// The button: asks for the next frame's view.
    void TakePhoto();
    /// What the message says now ("" when none shows).
    std::string Message() const;

    /// Makes the photo's file in `folder` for the local time `when`, empty and new:
    /// smithereens-YYYY-MM-DD-hh-mm-ss.png, or the first of -2, -3 ... after the seconds that
    /// no file has. Creating it keeps any other writer from the name. Empty, with the reason
    /// in `error`, when the folder cannot be written.
    static std::filesystem::path CreatePhotoFile(const std::filesystem::path& folder,
                                                 const std::tm& when, std::string& error);

private:
    void Save(const Image& picture);
    /// The photo written, or the reason it was not.
    std::string Write(const Image& picture);
    void Show(const std::string& message);
    void Fade();

    bool waiting_ = false;
    /// Real seconds the message has shown for; below 0 while none shows.
    float shownFor_ = -1;
    Color textColour_;
    Color backColour_;
};

} // namespace sm
