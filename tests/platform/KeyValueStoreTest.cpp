#include "engine/platform/KeyValueStore.h"

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sm {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class KeyValueStoreTest : public ::testing::Test {
protected:
    KeyValueStoreTest() {
        previousSink_ = log::SetSink([this](log::Level level, const std::string& message) {
            if (level == log::Level::Warning) {
                warnings_.push_back(message);
            }
        });
    }
    ~KeyValueStoreTest() override { log::SetSink(std::move(previousSink_)); }

    std::string ReadFile() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void WriteFile(const std::string& bytes) const {
        fs::create_directories(dir_);
        std::ofstream(file_, std::ios::binary) << bytes;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    static unsigned Mode(const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }

    test::TempDir temp_;
    // Two levels that do not exist yet: the first write has to make both.
    fs::path dir_ = temp_.Path() / "config" / "smithereens";
    fs::path file_ = dir_ / KeyValueStore::kFileName;
    std::vector<std::string> warnings_;

private:
    log::Sink previousSink_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveIntoANewInstance) {
    const std::map<std::string, int> values = {
        {"City", 4}, {"Weather", INT_MIN},      {"Resolution", INT_MAX}, {"../../etc", 1},
        {"", 2},     {"Ville \xC3\xA9/\\\"", 3}};
    {
        KeyValueStore store(dir_);
        EXPECT_FALSE(store.Has("City"));
        EXPECT_EQ(store.GetInt("City", 7), 7);
        for (const auto& [key, value] : values) {
            EXPECT_TRUE(store.SetInt(key, value)) << key;
        }
        EXPECT_TRUE(store.SetInt("Background", 9));
        EXPECT_TRUE(store.DeleteKey("Background"));
        EXPECT_FALSE(store.SetInt("\xFF", 1)) << "not UTF-8, so not storable";
        EXPECT_FALSE(store.Has("\xFF"));
    }
    EXPECT_EQ(warnings_.size(), 1u) << "only the refused key is reported";
    EXPECT_THAT(Entries(), ElementsAre(KeyValueStore::kFileName)) << "no key reached a path";
    EXPECT_EQ(Mode(dir_), 0700u);
    EXPECT_EQ(Mode(dir_.parent_path()), 0700u);
    EXPECT_EQ(Mode(file_), 0600u);

    KeyValueStore reopened(dir_);
    for (const auto& [key, value] : values) {
        EXPECT_EQ(reopened.GetInt(key, 0), value) << key;
    }
    EXPECT_FALSE(reopened.Has("Background"));
    EXPECT_TRUE(reopened.DeleteAll());
    EXPECT_FALSE(KeyValueStore(dir_).Has("City"));
}

TEST_F(KeyValueStoreTest, DamagedFileReadsAsNoKeysAndIsReplacedWhole) {
    const char* const kDamaged[] = {
        "",
        "garbage",
        "[1, 2]",
        "null",
        R"({"City": 3)",
        R"({"City": "3"})",
        R"({"City": 1.5})",
        R"({"City": true})",
        R"({"City": 2147483648})",
        R"({"City": -2147483649})",
        R"({"City": 99999999999999999999999})",
        R"({"City": 1e40})",
        R"({"Background": 2, "City": {}})",
        "{\"\xFF\": 1}",
    };
    for (const char* bytes : kDamaged) {
        SCOPED_TRACE(bytes);
        WriteFile(bytes);
        warnings_.clear();
        KeyValueStore store(dir_);
        EXPECT_FALSE(store.Has("City"));
        EXPECT_FALSE(store.Has("Background"));
        EXPECT_EQ(store.GetInt("City", -5), -5);
        EXPECT_EQ(warnings_.size(), 1u);

        EXPECT_TRUE(store.SetInt("Weather", 1));
        EXPECT_EQ(nlohmann::json::parse(ReadFile()), nlohmann::json({{"Weather", 1}}));
    }
}

// Ignores SIGXFSZ and caps the size of any file this process writes, as a full disk would:
// writes past the cap fail with EFBIG.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit capped = previous_;
        capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST_F(KeyValueStoreTest, FailedWriteKeepsOldFileWholeAndValuesInMemory) {
    enum class Fault { InterruptedBeforeReplace, DiskFull };
    const std::string longKey(4096, 'k');
    for (Fault fault : {Fault::InterruptedBeforeReplace, Fault::DiskFull}) {
        SCOPED_TRACE(fault == Fault::DiskFull ? "disk full" : "interrupted before the replace");
        fs::remove_all(dir_);
        warnings_.clear();
        bool interrupt = false;
        KeyValueStore store(dir_, [&] { return !interrupt; });
        ASSERT_TRUE(store.SetInt("City", 1));
        const std::string before = ReadFile();

        // Both changes fail; nothing is checked inside the cap, where a failure message written
        // to a redirected output file could itself be cut short.
        bool first = true, second = true;
        {
            interrupt = fault == Fault::InterruptedBeforeReplace;
            std::optional<FileSizeCap> cap;
            if (fault == Fault::DiskFull) {
                cap.emplace(before.size() + 8);
            }
            first = store.SetInt(longKey, 2);
            second = store.SetInt("City", 5);
            interrupt = false;
        }
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(warnings_.size(), 1u) << "a run of failures is reported once";
        EXPECT_EQ(ReadFile(), before);
        EXPECT_THAT(Entries(), ElementsAre(KeyValueStore::kFileName)) << "temporary file removed";
        EXPECT_EQ(store.GetInt("City"), 5);
        EXPECT_EQ(store.GetInt(longKey), 2);
        EXPECT_EQ(KeyValueStore(dir_).GetInt("City"), 1);

        // Once the disk is back, the next save carries everything kept in memory.
        EXPECT_TRUE(store.Save());
        KeyValueStore reopened(dir_);
        EXPECT_EQ(reopened.GetInt("City"), 5);
        EXPECT_EQ(reopened.GetInt(longKey), 2);
        EXPECT_EQ(warnings_.size(), 1u);
    }
}

TEST_F(KeyValueStoreTest, StoreWithoutDiskKeepsValuesInMemory) {
    KeyValueStore memoryOnly{fs::path()};
    EXPECT_TRUE(memoryOnly.SetInt("City", 3));
    EXPECT_EQ(memoryOnly.GetInt("City"), 3);
    EXPECT_TRUE(warnings_.empty());

    std::ofstream(temp_.Path() / "plain-file") << "x";
    KeyValueStore blocked(temp_.Path() / "plain-file" / "smithereens");
    EXPECT_FALSE(blocked.SetInt("City", 3));
    EXPECT_FALSE(blocked.SetInt("City", 4));
    EXPECT_EQ(blocked.GetInt("City"), 4);
    EXPECT_EQ(warnings_.size(), 2u) << "one when reading, one for the run of failed saves";
}

TEST_F(KeyValueStoreTest, TemporaryFilesOfKilledSavesAreRemovedAndRunningOnesKept) {
    WriteFile(R"({"City": 2})");
    const std::string killed = std::string(KeyValueStore::kFileName) + ".tmp-Ab12Cd";
    const std::string running = std::string(KeyValueStore::kFileName) + ".tmp-Xy34Zw";
    std::ofstream(dir_ / killed) << R"({"City": 9})";
    std::ofstream(dir_ / running) << R"({"City": 9})";
    std::ofstream(dir_ / "notes.tmp-Ab12Cd") << "mine";
    // Another run of the game in the middle of its save holds its temporary file locked.
    const int held = ::open((dir_ / running).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    KeyValueStore store(dir_);
    EXPECT_EQ(store.GetInt("City"), 2);
    std::vector<std::string> names = Entries();
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("notes.tmp-Ab12Cd", KeyValueStore::kFileName, running));
    ::close(held);
    KeyValueStore again(dir_);
    EXPECT_EQ(Entries().size(), 2u) << "released by its save: left behind";
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(KeyValueStoreTest, AFileThatIsALinkIsWrittenThroughTheLink) {
    const fs::path elsewhere = temp_.Path() / "synced" / "smithereens.json";
    fs::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << R"({"City": 1})";
    fs::create_directories(dir_);
    fs::create_symlink("../../synced/smithereens.json", file_);
    {
        KeyValueStore store(dir_);
        EXPECT_EQ(store.GetInt("City"), 1);
        EXPECT_TRUE(store.SetInt("City", 5));
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_))) << "the link stays a link";
    EXPECT_EQ(KeyValueStore(dir_).GetInt("City"), 5);
    std::ifstream in(elsewhere);
    EXPECT_EQ(nlohmann::json::parse(in)["City"], 5);
    EXPECT_EQ(Entries().size(), 1u) << "nothing left beside the link";
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.parent_path()), {}), 1)
        << "nor beside the file it leads to";
    EXPECT_TRUE(warnings_.empty());
}

TEST(KeyValueStoreLocation, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case kCases[] = {
        {"/x/config", "/home/u", "/x/config/smithereens"},
        {"relative/config", "/home/u", "/home/u/.config/smithereens"},
        {"", "/home/u", "/home/u/.config/smithereens"},
        {nullptr, "/home/u", "/home/u/.config/smithereens"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        const auto env = [&](const char* name) {
            return std::string_view(name) == "XDG_CONFIG_HOME" ? c.xdg
                   : std::string_view(name) == "HOME"          ? c.home
                                                               : nullptr;
        };
        EXPECT_EQ(KeyValueStore::DefaultDirectory(env), fs::path(c.expected));
    }
}

} // namespace
} // namespace sm
