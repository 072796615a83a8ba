#include "flightbar/FlightBarModel.h"

#include "sys/settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Pane = FlightBarModel::Pane;
using Position = FlightBarGeometry::Position;

class FlightBarModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("flightbar-model-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::shared_ptr<UserDefaults> defaultsWith(const std::string& json) {
        std::ofstream(dir / "settings.json") << json;
        return std::make_shared<UserDefaults>(dir / "settings.json");
    }
    // What a later launch would read from the file.
    std::shared_ptr<UserDefaults> reread() { return std::make_shared<UserDefaults>(dir / "settings.json"); }

    fs::path dir;
};

TEST_F(FlightBarModelTest, ReadsStoredChoicesAndFallsBackOnAnythingElse) {
    struct Case {
        const char* json;
        Pane pane;
        bool pinned;
        Position position;
    } cases[] = {
        {"{}", Pane::flight, false, Position::besideNotch},
        {R"({"flightBar.pane":"runways","flightBar.pinned":true,"flightBar.position":"topOfScreen"})", Pane::runways,
         true, Position::topOfScreen},
        {R"({"flightBar.pane":"Review","flightBar.position":"TopOfScreen"})", Pane::flight, false,
         Position::besideNotch},
        {R"({"flightBar.pane":7,"flightBar.pinned":"yes","flightBar.position":1})", Pane::flight, false,
         Position::besideNotch},
    };
    for (const auto& c : cases) {
        FlightBarModel model(defaultsWith(c.json));
        EXPECT_EQ(model.pane(), c.pane) << c.json;
        EXPECT_EQ(model.pinned(), c.pinned) << c.json;
        EXPECT_EQ(model.position(), c.position) << c.json;
        // A pinned bar still starts collapsed and shown.
        EXPECT_FALSE(model.expanded());
        EXPECT_FALSE(model.hidden());
        EXPECT_EQ(model.rowHeight(), 36);
    }
}

TEST_F(FlightBarModelTest, ConstructionWritesNothing) {
    FlightBarModel model(defaultsWith("{}"));
    EXPECT_FALSE(reread()->contains("flightBar.pane"));
    EXPECT_FALSE(reread()->contains("flightBar.pinned"));
}

TEST_F(FlightBarModelTest, PersistsChoicesOnEveryAssignmentAndNotifiesFirst) {
    auto defaults = defaultsWith(R"({"flightBar.pane":"map"})");
    FlightBarModel model(defaults);
    std::vector<FlightBarModel::Field> heard;
    bool paneWasOldWhenTold = false;
    model.changed().subscribe([&](FlightBarModel::Field field) {
        heard.push_back(field);
        if (field == FlightBarModel::Field::pane) paneWasOldWhenTold = model.pane() == Pane::map;
    });

    defaults->remove("flightBar.pane");
    model.setPane(Pane::map);  // re-selecting the current tab stores it again
    EXPECT_TRUE(paneWasOldWhenTold);
    EXPECT_EQ(reread()->readString("flightBar.pane").value, "map");
    model.setPinned(true);
    model.setPosition(Position::topOfScreen);
    model.setHidden(true);
    model.setHidden(true);
    auto stored = reread();
    EXPECT_TRUE(stored->readBool("flightBar.pinned").value);
    EXPECT_EQ(stored->readString("flightBar.position").value, "topOfScreen");
    EXPECT_FALSE(stored->contains("hidden"));
    EXPECT_EQ(heard, (std::vector<FlightBarModel::Field>{FlightBarModel::Field::pane, FlightBarModel::Field::pinned,
                                                         FlightBarModel::Field::position, FlightBarModel::Field::hidden,
                                                         FlightBarModel::Field::hidden}));
}

TEST(FlightBarModelPane, RawValuesAndTitles) {
    EXPECT_EQ(FlightBarModel::paneFromRaw("review"), Pane::review);
    EXPECT_EQ(FlightBarModel::paneFromRaw("REVIEW"), std::nullopt);
    EXPECT_EQ(FlightBarModel::title(Pane::runways), "RUNWAYS");
}

}  // namespace
