#include "tracking/Diagnostics.h"

#include "sys/settings/UserDefaults.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace jovra;

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char name[] = "/tmp/jovra-diagnostics-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

Diagnostics::FrameRow noFace() {
    Diagnostics::FrameRow r;
    r.t = 12.5;
    r.frameAgeMs = 3.25;
    r.procMs = 1.5;
    r.link = DesktopPoseSender::Link::waiting;
    return r;
}

Diagnostics::FrameRow full() {
    Diagnostics::FrameRow r = noFace();
    r.detectMs = 2.0;
    r.landmarksMs = 1.0;
    r.measured = true;
    r.verdict = SampleGate::Verdict::rejectUnconfirmed;
    r.fit = 0.0123;
    r.landmarkConfidence = 0.75f;
    r.raw = HeadPose{0.01f, -0.02f, -0.6f, 5.5f, -3.25f, 1.0f};
    r.sent = PosePacket::Fields{true, 42, 9.0, 0.5f, 0.25f, -0.125f, 1.5f, -2.5f, 0.75f};
    r.link = DesktopPoseSender::Link::notResponding;
    r.endToEndMs = 18.5;
    r.blend = 1.0f;
    return r;
}

const char* kNoFaceRow = "12.5000,3.2500,1.5000,,,0,,,,,,,,,,,,,0,,,,,,,,,waiting,,";
const char* kFullRow =
    "12.5000,3.2500,1.5000,2.0000,1.0000,1,confirm,0.0123,0.7500,5.5000,-3.2500,1.0000,0.0100,-0.0200,-0.6000,,,,"
    "1,1,42,1.5000,-2.5000,0.7500,0.5000,0.2500,-0.1250,notResponding,18.5000,1.0000";

}  // namespace

TEST(Diagnostics, FrameRows) {
    EXPECT_EQ(Diagnostics::formatRow(noFace()), kNoFaceRow);
    EXPECT_EQ(Diagnostics::formatRow(full()), kFullRow);
    // Every header column has a cell.
    const auto commas = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
    EXPECT_EQ(commas(kNoFaceRow), commas(Diagnostics::framesHeader));
    EXPECT_EQ(commas(kFullRow), commas(Diagnostics::framesHeader));
}

TEST(Diagnostics, NumbersKeepTheirDotsUnderACommaLocale) {
    // Build a German locale of our own when the system has none installed.
    TempDir locales;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (locales.path / "de_DE.utf8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) GTEST_SKIP() << "no localedef";
    ::setenv("LOCPATH", locales.path.c_str(), 1);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (!german || std::string(probe) != "1,5") {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    const std::string row = Diagnostics::formatRow(full());
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    EXPECT_EQ(row, kFullRow);
}

TEST(Diagnostics, WritesRowsToFilesThatASecondRunDoesNotTouch) {
    TempDir dir;
    const auto folder = dir.path / "logs" / "deep";
    const std::time_t created = 1700000000;
    auto first = Diagnostics::create(folder, created, 60);
    ASSERT_TRUE(first);
    first->logFrame(noFace());
    first->logFrame(full());
    first->queue().drain();

    auto second = Diagnostics::create(folder, created, 60);
    ASSERT_TRUE(second);
    EXPECT_NE(second->framesPath(), first->framesPath());
    EXPECT_NE(second->resourcesPath(), first->resourcesPath());
    EXPECT_EQ(first->framesPath().filename().string().substr(0, 7), "frames-");
    EXPECT_EQ(first->framesPath().extension(), ".csv");

    first->close();
    first->logFrame(noFace());  // closed: dropped
    first->queue().drain();
    EXPECT_EQ(lines(first->framesPath()), (std::vector<std::string>{Diagnostics::framesHeader, kNoFaceRow, kFullRow}));
    EXPECT_EQ(lines(first->resourcesPath()), (std::vector<std::string>{Diagnostics::resourcesHeader}));
    second->close();
    EXPECT_EQ(lines(second->framesPath()), (std::vector<std::string>{Diagnostics::framesHeader}));

    EXPECT_FALSE(Diagnostics::create("/proc/no-such-folder", created, 60));
}

TEST(Diagnostics, SamplesResourcesFromTheSecondTickOn) {
    TempDir dir;
    auto d = Diagnostics::create(dir.path, std::time(nullptr), 0.05);
    ASSERT_TRUE(d);
    std::vector<std::string> rows;
    test::eventually([&] {
        d->queue().drain();
        rows = lines(d->resourcesPath());
        return rows.size() >= 3;
    });
    d->close();
    ASSERT_GE(rows.size(), 3u);
    // "t,cpu,footprint": three decimals, then one and one.
    std::istringstream row(rows[1]);
    std::string t, cpu, memory;
    std::getline(row, t, ',');
    std::getline(row, cpu, ',');
    std::getline(row, memory, ',');
    EXPECT_EQ(t.size() - t.find('.'), 4u) << rows[1];
    EXPECT_EQ(cpu.size() - cpu.find('.'), 2u) << rows[1];
    EXPECT_GT(std::stod(memory), 0.0) << rows[1];
}

TEST(Diagnostics, MadeOnlyForANamedFolder) {
    TempDir dir;
    UserDefaults defaults(dir.path / "settings.json");
    EXPECT_FALSE(Diagnostics::make(defaults));
    defaults.set(Diagnostics::directoryKey, "");
    EXPECT_FALSE(Diagnostics::make(defaults));
    defaults.set(Diagnostics::directoryKey, (dir.path / "logs").string());
    auto d = Diagnostics::make(defaults);
    ASSERT_TRUE(d);
    d->close();
    EXPECT_EQ(d->framesPath().parent_path(), dir.path / "logs");
}
