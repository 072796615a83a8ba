#include "sys/settings/AppFolders.h"
#include "sys/settings/AtomicFile.h"
#include "sys/settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

using namespace jovra;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "jovra-sys-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(UserDefaults, TypedReadsTellAbsentFromWrongType) {
    TempDir dir;
    UserDefaults defaults(dir.path() / "settings.json");
    EXPECT_EQ(defaults.loadStatus(), UserDefaults::LoadStatus::noFile);

    defaults.set("leanEnabled", false);
    defaults.set("sensitivity", 1.75);
    defaults.set("flightBar.pane", "map");
    defaults.set("count", 3);

    using S = UserDefaults::ReadStatus;
    EXPECT_EQ(defaults.readBool("leanEnabled").status, S::found);
    EXPECT_FALSE(defaults.readBool("leanEnabled").value);
    EXPECT_EQ(defaults.readBool("keepOnTop").status, S::absent);
    EXPECT_EQ(defaults.readBool("sensitivity").status, S::wrongType);
    EXPECT_EQ(defaults.readDouble("sensitivity").value, 1.75);
    EXPECT_EQ(defaults.readDouble("count").value, 3.0);  // a whole number is a number
    EXPECT_EQ(defaults.readInt("sensitivity").status, S::wrongType);
    EXPECT_EQ(defaults.readInt("count").value, 3);
    EXPECT_EQ(defaults.readString("flightBar.pane").value, "map");
    EXPECT_EQ(defaults.readString("count").status, S::wrongType);
    EXPECT_EQ(defaults.readDouble("flightBar.pane").status, S::wrongType);
    EXPECT_EQ(defaults.readBool("keepOnTop").valueOr(true), true);

    defaults.remove("count");
    EXPECT_EQ(defaults.readInt("count").status, S::absent);
}

TEST(UserDefaults, EveryChangeReachesTheFileAndSurvivesReload) {
    TempDir dir;
    const auto file = dir.path() / "nested" / "settings.json";
    {
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.set("sensitivity", 0.1 + 0.2));
        EXPECT_FALSE(defaults.set("offset", -1e300));
        EXPECT_FALSE(defaults.set("nan", std::nan("")));
        EXPECT_FALSE(defaults.set("big", std::int64_t{9007199254740993}));
    }
    // No temporary file is left beside the settings.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.loadStatus(), UserDefaults::LoadStatus::loaded);
    EXPECT_EQ(reloaded.readDouble("sensitivity").value, 0.1 + 0.2);  // exact round trip
    EXPECT_EQ(reloaded.readDouble("offset").value, -1e300);
    EXPECT_TRUE(std::isnan(reloaded.readDouble("nan").value));
    EXPECT_EQ(reloaded.readInt("big").value, 9007199254740993);  // not through a double
}

TEST(UserDefaults, NumberTextIgnoresTheCLocale) {
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            german = name;
            break;
        }
    if (!german) GTEST_SKIP() << "no locale with a decimal comma installed";

    TempDir dir;
    const auto file = dir.path() / "settings.json";
    UserDefaults(file).set("sensitivity", 1.5);
    const std::string text = readText(file);
    UserDefaults reloaded(file);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(text.find("1.5"), std::string::npos) << text;
    EXPECT_EQ(reloaded.readDouble("sensitivity").value, 1.5);
}

TEST(UserDefaults, EachUnreadableFileIsMovedAsideUnderANameOfItsOwn) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    const std::vector<std::string> damaged = {"{\"sensitivity\": 1.", "[1, 2]", "",
                                              "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}"};
    for (const std::string& broken : damaged) {
        writeText(file, broken);
        testing::internal::CaptureStderr();
        UserDefaults defaults(file);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(defaults.loadStatus(), UserDefaults::LoadStatus::unreadable) << broken;
        EXPECT_EQ(defaults.readDouble("sensitivity").status, UserDefaults::ReadStatus::absent);
        defaults.set("keepOnTop", true);
        ASSERT_TRUE(defaults.setAsideFile().has_value());
        EXPECT_EQ(readText(*defaults.setAsideFile()), broken);
        EXPECT_NE(log.find(defaults.setAsideFile()->string()), std::string::npos) << log;
        EXPECT_TRUE(UserDefaults(file).readBool("keepOnTop").value);
        fs::remove(file);
    }
    // Every damaged copy is still there, none overwritten by the next.
    std::multiset<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("settings.json.unreadable-", 0), 0u) << entry.path();
        kept.insert(readText(entry.path()));
    }
    EXPECT_EQ(kept, std::multiset<std::string>(damaged.begin(), damaged.end()));
}

// What is not a regular file is never read: a FIFO would block the launch and a
// device may never end. It is set aside like a damaged file, as is a file larger
// than settings ever are; a link to a regular file is read as that file.
TEST(UserDefaults, OnlyARegularFileOfModestSizeIsRead) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    const auto big = dir.path() / "big.json";
    writeText(big, "{\"x\": \"" + std::string(2 << 20, 'a') + "\"}");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;  // in the name it is set aside under
    };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "not-a-file"},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "not-a-file"},
        {"folder", [&] { fs::create_directory(file); }, "not-a-file"},
        {"over a megabyte", [&] { fs::rename(big, file); }, "unreadable"},
    };
    for (const Case& c : cases) {
        c.make();
        testing::internal::CaptureStderr();
        UserDefaults defaults(file);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(defaults.loadStatus(), UserDefaults::LoadStatus::unreadable) << c.name;
        ASSERT_TRUE(defaults.setAsideFile().has_value()) << c.name;
        EXPECT_EQ(defaults.setAsideFile()->filename().string().rfind(std::string("settings.json.") + c.reason, 0), 0u)
            << c.name << ": " << *defaults.setAsideFile();
        EXPECT_NE(log.find(defaults.setAsideFile()->string()), std::string::npos) << log;
        EXPECT_FALSE(defaults.set("keepOnTop", true)) << c.name;
        EXPECT_TRUE(UserDefaults(file).readBool("keepOnTop").value) << c.name;
        fs::remove(file);
    }

    const auto kept = dir.path() / "dotfiles" / "settings.json";
    fs::create_directories(kept.parent_path());
    writeText(kept, "{\"sensitivity\": 1.5}");
    fs::create_symlink(kept, file);
    UserDefaults linked(file);
    EXPECT_EQ(linked.loadStatus(), UserDefaults::LoadStatus::loaded);
    EXPECT_EQ(linked.readDouble("sensitivity").value, 1.5);
}

TEST(UserDefaults, ModestNestingStillLoads) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    writeText(file, "{\"sensitivity\": 1.5, \"x\": " + std::string(20, '[') + std::string(20, ']') + "}");
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.loadStatus(), UserDefaults::LoadStatus::loaded);
    EXPECT_FALSE(defaults.set("keepOnTop", true));
    EXPECT_EQ(UserDefaults(file).readDouble("sensitivity").value, 1.5);
}

TEST(UserDefaults, AnUnreadableFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    writeText(file, "{\"sensitivity\": 1.");
    // Every name it could be moved to in the next seconds is taken.
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    for (std::time_t t = now; t < now + 3; ++t) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
        const std::string taken = file.string() + ".unreadable-" + stamp;
        writeText(taken, "");
        for (int n = 2; n < 1000; ++n) writeText(taken + "-" + std::to_string(n), "");
    }
    testing::internal::CaptureStderr();
    UserDefaults defaults(file);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(defaults.loadStatus(), UserDefaults::LoadStatus::unreadable);
    ASSERT_FALSE(defaults.setAsideFile().has_value());
    EXPECT_TRUE(defaults.set("keepOnTop", true));
    EXPECT_TRUE(defaults.readBool("keepOnTop").value);  // kept for this session
    EXPECT_EQ(readText(file), "{\"sensitivity\": 1.");
}

TEST(UserDefaults, AWriteThatCannotHappenReportsAnError) {
    TempDir dir;
    const auto blocker = dir.path() / "file";
    writeText(blocker, "x");
    UserDefaults defaults(blocker / "settings.json");  // parent is a plain file
    EXPECT_TRUE(defaults.set("keepOnTop", true));
    EXPECT_TRUE(defaults.readBool("keepOnTop").value);  // kept for this session
}

TEST(AtomicFile, ReplacesContentWholly) {
    TempDir dir;
    const auto file = dir.path() / "flight.json";
    ASSERT_FALSE(writeFileAtomically(file, "old"));
    ASSERT_FALSE(writeFileAtomically(file, "new content"));
    EXPECT_EQ(readText(file), "new content");
    for (const auto& entry : fs::directory_iterator(dir.path())) EXPECT_EQ(entry.path().filename(), "flight.json");
}

TEST(AtomicFile, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
    TempDir dir;
    auto modeOf = [](const fs::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    struct Case {
        mode_t umask;
        std::optional<mode_t> existing;
        mode_t expected;
    } cases[] = {
        {077, std::nullopt, 0600}, {022, std::nullopt, 0644}, {027, std::nullopt, 0640},
        {022, 0600, 0600},         {077, 0664, 0664},         {022, 0640, 0640},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto file = dir.path() / ("flight-" + std::to_string(n++) + ".json");
        if (c.existing) {
            writeText(file, "old");
            fs::permissions(file, fs::perms(*c.existing));
        }
        const mode_t before = ::umask(c.umask);
        const auto error = writeFileAtomically(file, "new");
        ::umask(before);
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(readText(file), "new");
        EXPECT_EQ(modeOf(file), c.expected) << "umask " << std::oct << c.umask;
    }
}

// A link planted at a flight's name must not lend the write its target's mode (a
// world-writable file made a stored flight 0666), nor have the target changed.
TEST(AtomicFile, ALinkAtTheNameIsReplacedByANewFileAndItsTargetIsLeftAlone) {
    TempDir dir;
    auto modeOf = [](const fs::path& file) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0 ? st.st_mode : 0u;
    };
    for (const mode_t targetMode : {0666u, 0600u}) {
        const auto target = dir.path() / ("elsewhere-" + std::to_string(targetMode));
        writeText(target, "not ours");
        fs::permissions(target, fs::perms(targetMode));
        const auto file = dir.path() / "flight.json";
        fs::remove(file);
        fs::create_symlink(target, file);
        const mode_t before = ::umask(022);
        const auto error = writeFileAtomically(file, "new");
        ::umask(before);
        ASSERT_FALSE(error) << error.message();
        EXPECT_TRUE(S_ISREG(modeOf(file)));
        EXPECT_EQ(modeOf(file) & 07777, 0644u) << std::oct << targetMode;
        EXPECT_EQ(readText(file), "new");
        EXPECT_EQ(readText(target), "not ours");
        EXPECT_EQ(modeOf(target) & 07777, targetMode);
    }
}

TEST(AppFolders, FollowXdgVariablesWithHomeDefaults) {
    ScopedEnv home("HOME", "/home/pilot");
    {
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv data("XDG_DATA_HOME", "");
        EXPECT_EQ(AppFolders::configDirectory(), fs::path("/home/pilot/.config/JOVRA Desktop"));
        EXPECT_EQ(AppFolders::supportDirectory(), fs::path("/home/pilot/.local/share/JOVRA Desktop"));
        EXPECT_EQ(UserDefaults::standardFile(), fs::path("/home/pilot/.config/JOVRA Desktop/settings.json"));
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(AppFolders::configDirectory(), fs::path("/xdg/config/JOVRA Desktop"));
        EXPECT_EQ(AppFolders::supportDirectory(), fs::path("/home/pilot/.local/share/JOVRA Desktop"));
    }
}

TEST(AppFolders, EnsureSupportDirectoryCreatesIt) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "a" / "b").c_str());
    const auto made = AppFolders::ensureSupportDirectory();
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(*made));
    EXPECT_EQ(made->filename(), "JOVRA Desktop");
}
