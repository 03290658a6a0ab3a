// What the game's folders may include: the input reaches the menu only through the selector
// interface of its own folder, and the platform's calls (the browser, the window) go through
// the engine, never straight to SDL from game code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sm::test {
namespace {

const std::filesystem::path kGame = std::filesystem::path(SMITHEREENS_DATA_DIR) / "../game";

/// "file: included" for each include line of the sources under `dir` that names `prefix`.
std::vector<std::string> Including(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("#include") && line.find(prefix) != std::string::npos)
                found.push_back(entry.path().filename().string() + ": " + line);
    }
    return found;
}

TEST(GameLayers, TheInputIncludesNothingOfTheMenuAndNoGameCodeIncludesSdl) {
    ASSERT_TRUE(std::filesystem::is_directory(kGame / "input")) << kGame;
    EXPECT_EQ(Including(kGame / "input", "game/ui/"), std::vector<std::string>{});
    EXPECT_EQ(Including(kGame, "<SDL"), std::vector<std::string>{});
}

} // namespace
} // namespace sm::test
