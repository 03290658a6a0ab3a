// The photo button in headless runs of the main scene: the picture is the view without the
// interface, written where the message says; a folder that cannot be written, or a run that
// draws nothing, gives a message and the game goes on; photos never write over each other.

#include "app/Run.h"
#include "engine/scene/GameObject.h"
#include "game/ui/PhotoMode.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace sm {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

/// A PNG as written, read back; At() counts from the bottom left, as the game does.
struct Picture {
    // Both stay 0 until stbi_load fills them in, and At() needs them to turn a point into an
    // offset.
    int width = 0, height = 0;
    // The deleter is stb's own free function, since stb allocates the buffer. A file that cannot
    // be read leaves the pointer null, so a test has to check it before calling At().
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
    explicit Picture(const fs::path& file) {
        int channels = 0;
        // Asking for 4 channels makes stb deliver RGBA whatever the file holds, which is why At()
        // can step by 4 bytes a pixel.
        pixels.reset(stbi_load(file.c_str(), &width, &height, &channels, 4));
    }
    Vec3 At(int x, int y) const {
        // stb puts the top row first, so the row is turned over: at height 360, y = 0 reads row
        // 359. Nothing checks the range, so x and y must lie inside the picture.
        const stbi_uc* p = pixels.get() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return Vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

/// Mean colour difference of two pictures over the box [x0, x1) x [y0, y1).
float Difference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    // Each pixel adds the mean of its three channel differences, so the result runs from 0 for
    // equal boxes to 1 for black against white. The box must not be empty, as its area is the
    // divisor.
    float sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Vec3 d = glm::abs(a.At(x, y) - b.At(x, y));
            sum += (d.x + d.y + d.z) / 3;
        }
    return sum / float((x1 - x0) * (y1 - y0));
}

/// The main scene of city 0 for a second at 640x360, played by `events` (a script's list
/// without its brackets), photos going into `pictures`; the run is kept to look into.
std::unique_ptr<app::HeadlessRun> PhotoRun(const std::string& events, const fs::path& pictures,
                                           bool draw, const std::string& screenshotAt = "") {
    // The script gets a folder apart from `pictures`, so that FilesIn(pictures) counts photos
    // only.
    test::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, so the script is flushed and
    // closed before the run opens it.
    std::ofstream(dir / "run.json") << "[" << events << "]";
    app::Options o;
    o.headless = true;
    o.noRender = !draw;
    o.frames = 60;
    o.city = 0;
    o.width = kWidth;
    o.height = kHeight;
    o.scriptFile = dir / "run.json";
    o.picturesDir = pictures.string();
    if (!screenshotAt.empty())
        o.screenshotsAt.push_back({0.5, screenshotAt});
    auto run = std::make_unique<app::HeadlessRun>(o);
    const Json report = run->Run();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_EQ(report.value("frames", 0), 60) << "the game went on to the end";
    return run;
}

const PhotoMode& Photo(app::HeadlessRun& run) {
    // The reference points into the run's scene, so the run has to outlive it.
    return *run.GetEngine().CurrentScene()->FindObjectOfType<PhotoMode>();
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    // With an error code the iterator does not throw on a folder that cannot be opened but starts
    // at its end. The list is then empty, which lets the tests ask about folders that were never
    // made.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        files.push_back(entry.path());
    return files;
}

TEST(Photo, IsTheViewWithoutTheInterfaceSavedWhereItsMessageSays) {
    test::TempDir dir;
    // Two levels are missing, so the parent folder has to be made as well.
    const fs::path pictures = dir.Path() / "not yet there" / "Pictures";
    // Paused first, so that the view before the press and the photo show the same world.
    auto run = PhotoRun(R"({"t": 0.2, "do": "press", "name": "Pause"},
                          {"t": 0.6, "do": "press", "name": "Photo"})",
                        pictures, true, dir / "shown.png");
    const std::vector<fs::path> files = FilesIn(pictures);
    // This has to stop the test on failure, as front() on an empty list is undefined.
    ASSERT_EQ(files.size(), 1u) << "the folder is made and holds the one photo";
    const fs::path photo = files.front();
    // The whole name must match: a four-digit year and five two-digit parts, as in
    // smithereens-2026-12-25-16-40-02.png.
    EXPECT_TRUE(std::regex_match(photo.filename().string(),
                                 std::regex(R"(smithereens-\d{4}(-\d\d){5}\.png)")))
        << photo;
    EXPECT_EQ(Photo(*run).Message(), "Photo saved to " + photo.string());

    const Picture shot(photo), shown(dir / "shown.png");
    ASSERT_TRUE(shot.pixels && shown.pixels);
    EXPECT_EQ(shot.width, kWidth);
    EXPECT_EQ(shot.height, kHeight);
    // The position is used with At() unchanged, so it counts in pixels from the bottom left too.
    const std::optional<Vec2> button = run->GetEngine().LocateElement("Photo");
    ASSERT_TRUE(button);
    const int bx = int(button->x), by = int(button->y);
    EXPECT_GT(Difference(shot, shown, bx - 6, by - 6, bx + 6, by + 6), 0.08f)
        << "no button where the photo button sits";
    EXPECT_GT(Difference(shot, shown, 0, 4, kWidth, 24), 0.05f) << "no weapon strip";
    // This box in the middle lies clear of the button and the strip. The limit of 0.01 allows a
    // mean difference of about 2.5 levels out of 255.
    EXPECT_LT(Difference(shot, shown, 200, 150, 440, 250), 0.01f) << "the same view";
}

TEST(Photo, ThatCannotBeTakenOrWrittenSaysWhyAndTheGameGoesOn) {
    test::TempDir dir;
    // A plain file bearing the name of the parent folder makes it impossible to create "Pictures"
    // below it.
    std::ofstream(dir / "file") << "in the way";
    struct Case {
        const char* what;
        fs::path pictures;
        bool draw;
        // Only the start of the message: the first case ends at the colon, so the system's own
        // wording of the error is left open.
        std::string message;
    };
    const Case cases[] = {
        {"a file where the folder would be", dir.Path() / "file" / "Pictures", true,
         "Photo not saved: cannot make the folder " + (dir / "file/Pictures") + ": "},
        {"a run that draws nothing", dir.Path() / "Pictures", false,
         "No photo: nothing is drawn in this run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = PhotoRun(R"({"t": 0.5, "do": "press", "name": "Photo"})", c.pictures, c.draw);
        EXPECT_EQ(Photo(*run).Message().substr(0, c.message.size()), c.message)
            << Photo(*run).Message();
        EXPECT_TRUE(FilesIn(c.pictures).empty());
        // The message fades in real time: five seconds on it is gone.
        Engine& engine = run->GetEngine();
        // 300 frames of 1/60 s are the five seconds.
        for (int i = 0; i < 300; ++i)
            engine.Frame(1.0f / 60);
        EXPECT_EQ(Photo(*run).Message(), "");
        EXPECT_FALSE(engine.CurrentScene()->Find("Canvas/PhotoBar/PhotoMessage")->ActiveSelf());
    }
    std::ifstream kept(dir / "file");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "in the way");
}

TEST(Photo, InAReadOnlyFolderSaysItCannotWrite) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder whatever its mode says";
    test::TempDir dir;
    const fs::path pictures = dir.Path() / "Pictures";
    fs::create_directories(pictures);
    // The folder can still be listed and entered, but no file can be made in it.
    fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec);
    auto run = PhotoRun(R"({"t": 0.5, "do": "press", "name": "Photo"})", pictures, true);
    EXPECT_EQ(Photo(*run).Message(),
              "Photo not saved: cannot write in " + pictures.string() + ": Permission denied");
    // Only EXPECTs stand between taking the permission away and giving it back, so a failed check
    // still gets here.
    fs::permissions(pictures, fs::perms::owner_all);
    EXPECT_TRUE(FilesIn(pictures).empty());
}

TEST(PhotoFile, IsNamedByTheSecondAndNeverWritesOverAnotherPhoto) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    // Months in std::tm count from 0 and years from 1900, so 11 gives the "12" in the stem.
    when.tm_mon = 11;
    when.tm_mday = 25;
    when.tm_hour = 16;
    when.tm_min = 40;
    when.tm_sec = 2;
    const std::string stem = "smithereens-2026-12-25-16-40-02";
    struct Case {
        std::vector<std::string> there;
        std::string made;
    };
    // The first free name wins, and numbering starts at -2. In the fourth case -2 is taken but the
    // plain name is free, so the plain name is used; in the fifth a photo of another second is no
    // obstacle.
    const Case cases[] = {
        {{}, stem + ".png"},
        {{stem + ".png"}, stem + "-2.png"},
        {{stem + ".png", stem + "-2.png"}, stem + "-3.png"},
        {{stem + "-2.png"}, stem + ".png"},
        {{"smithereens-2026-12-25-16-40-01.png"}, stem + ".png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        test::TempDir dir;
        // Each file holds its own name, so the check below would notice one that was emptied or
        // overwritten.
        for (const std::string& name : c.there)
            std::ofstream(dir / name) << name;
        std::string error;
        EXPECT_EQ(PhotoMode::CreatePhotoFile(dir.Path(), when, error), dir.Path() / c.made);
        EXPECT_EQ(error, "");
        for (const std::string& name : c.there) {
            std::ifstream kept(dir / name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), name);
        }
    }
    std::string error;
    // A missing folder is not made here: the result is an empty path, and the reason is in
    // `error`.
    EXPECT_EQ(PhotoMode::CreatePhotoFile("/no/such/folder", when, error), fs::path());
    EXPECT_EQ(error, "cannot write in /no/such/folder: No such file or directory");
}

} // namespace
} // namespace sm
