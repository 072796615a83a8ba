#include "flightbar/MapPaneState.h"

#include "link/Geo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jovra;

// Metres north of a point, in degrees of latitude on the runway maths' sphere.
double north(double metres) { return metres / geo::kMeanEarthRadiusMetres * geo::kDegreesPerRadian; }

FlightMapInputs inputsAt(double lat, double lon, std::optional<double> track = std::nullopt) {
    FlightMapInputs in;
    in.fix = MapFix{lat, lon, track};
    return in;
}

TEST(MapProjectionTest, CentreMapsToTheMiddleAndHeadingPointsUp) {
    const MapCamera camera{47, 8, 4000, 90};
    const MapProjection p(camera, 400, 200);
    const auto centre = p.point(47, 8);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 200, 1e-6);
    EXPECT_NEAR(centre->y, 100, 1e-6);
    // A point to the east is straight up on a map turned to 090.
    const auto east = p.point(47, 8.01);
    EXPECT_NEAR(east->x, 200, 1e-6);
    EXPECT_LT(east->y, 100);
    const auto [lat, lon] = p.coordinate(*east);
    EXPECT_NEAR(lat, 47, 1e-9);
    EXPECT_NEAR(lon, 8.01, 1e-9);
    // The viewport's height covers the camera distance.
    const MapProjection up({0, 0, 4000, 0}, 400, 200);
    EXPECT_NEAR(up.point(north(2000), 0)->y, 0, 0.5);
    EXPECT_FALSE(up.point(89, 0));
    EXPECT_FALSE(up.point(std::nan(""), 0));
}

// How far the picture moves between two cameras: at the corners, where a turn or a zoom
// moves it most; a glide of a few metres moves it by a fraction of a point.
TEST(MapProjectionTest, LargestShiftIsTheCornersMove) {
    const MapCamera at{47, 8, 4000, 90};
    const double corner = std::hypot(308.0, 141.0);  // of a 616 × 282 view
    const struct {
        const char* what;
        MapCamera to;
        double shift;
    } cases[] = {
        {"still", at, 0},
        {"one metre on", {47 + 1 / 111'200.0, 8, 4000, 90}, 1 / (4000 / 282.0)},
        {"a degree turned", {47, 8, 4000, 91}, corner * M_PI / 180},
        {"one per cent closer", {47, 8, 3960, 90}, corner * (4000 / 3960.0 - 1)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MapProjection::largestShift(at, c.to, 616, 282), c.shift, 0.01 + c.shift * 0.01) << c.what;
}

TEST(MapPaneStateTest, FollowsThenExploresAfterAFarPan) {
    MapPaneState map;
    EXPECT_FALSE(map.appear());  // no fix: placeholder, no camera
    map.setInputs(inputsAt(10, 20, -90));
    const auto first = map.appear();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->camera, (MapCamera{10, 20, 4000, 270}));
    EXPECT_EQ(first->durationSec, 0);
    EXPECT_EQ(map.fixChanged()->durationSec, MapPaneState::kFollowSec);

    // A pan ending 120 m away at 1500 m snaps back (threshold 150 m) at the new distance.
    auto snap = map.cameraChanged({10 + north(120), 20, 1500, 270}, true);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->durationSec, MapPaneState::kSnapBackSec);
    EXPECT_EQ(snap->camera.distance, 1500);
    EXPECT_FALSE(map.exploring());
    map.cameraChanged(snap->camera, false);  // the snap-back's own end
    // 200 m away switches to exploring; fixes no longer move the camera.
    EXPECT_FALSE(map.cameraChanged({10 + north(200), 20, 1500, 270}, true));
    EXPECT_TRUE(map.exploring());
    EXPECT_FALSE(map.fixChanged());
    const auto back = map.recentre();
    ASSERT_TRUE(back);
    EXPECT_FALSE(map.exploring());
    EXPECT_EQ(back->camera.latitude, 10);

    // At 4000 m the threshold is 8 %: 320 m.
    map.cameraChanged({10, 20, 4000, 270}, false);
    map.cameraChanged({10 + north(310), 20, 4000, 270}, true);
    EXPECT_FALSE(map.exploring());
}

// Shown before any position, the map stands nowhere: the first fix is jumped to (a
// glide would start at 0° N 0° E), later ones are glided to.
TEST(MapPaneStateTest, TheFirstFixAfterAppearingWithoutOneIsJumpedTo) {
    MapPaneState map;
    EXPECT_FALSE(map.appear());
    EXPECT_FALSE(map.hasPosition());
    map.setInputs(inputsAt(37.6, -122.4, 298));
    const auto first = map.fixChanged();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->durationSec, 0);
    EXPECT_EQ(first->camera.latitude, 37.6);
    EXPECT_TRUE(map.hasPosition());
    map.setInputs(inputsAt(37.61, -122.4, 298));
    EXPECT_EQ(map.fixChanged()->durationSec, MapPaneState::kFollowSec);
}

TEST(MapPaneStateTest, UserDistanceIgnoresSettlingAndIsClamped) {
    MapPaneState map;
    map.setInputs(inputsAt(0, 0));
    map.appear();
    map.cameraChanged({0, 0, 4015, 0}, false);
    EXPECT_EQ(map.userDistance(), 4000);
    map.cameraChanged({0, 0, 4030, 0}, false);
    EXPECT_EQ(map.userDistance(), 4030);
    map.follow(0);
    map.cameraChanged({0, 0, 450000, 0}, true);
    EXPECT_EQ(map.userDistance(), 400000);
    map.cameraChanged({0, 0, 400000, std::nan("")}, false);
    EXPECT_EQ(map.cameraHeading(), 0);
}

FlightMapInputs withAirports() {
    auto in = inputsAt(0, 0, 90);
    AirportReport report;
    report.indexReady = true;
    report.airports = {{"AAA", 0, 0.02}, {"BBB", 0.1, 0}, {"CCC", 0, -0.2}};
    report.runways = {{0, "09", "27", 45, 0, 0.015, 0, 0.025}, {0, "", "36", 45, 0, 0, 0, 0}};
    in.airports = report;
    return in;
}

TEST(MapPaneStateTest, DrawnAirportsRunwaysAndLabels) {
    MapPaneState map;
    map.setInputs(withAirports());
    map.appear();
    auto airports = map.drawnAirports();
    ASSERT_EQ(airports.size(), 3u);
    EXPECT_TRUE(airports[0].named);
    EXPECT_FALSE(airports[1].named);
    const auto ends = map.drawnRunwayEnds();
    ASSERT_EQ(ends.size(), 3u);  // the empty designator is left out
    EXPECT_EQ(ends[2].id, "1B");
    EXPECT_EQ(map.drawnRunways()[1].id, "near1");

    map.cameraChanged({0, 0, 12000, 90}, true);
    EXPECT_EQ(map.drawnRunwayEnds().size(), 3u);
    map.cameraChanged({0, 0, 12001 * 1.01, 90}, true);
    EXPECT_TRUE(map.drawnRunwayEnds().empty());
    EXPECT_EQ(map.drawnRunways().size(), 2u);

    auto hidden = withAirports();
    hidden.airports->indexReady = false;
    map.setInputs(hidden);
    EXPECT_TRUE(map.drawnAirports().empty());
}

TEST(MapPaneStateTest, ExploringInspectsNearbyAirportsAndTheirCachedRunways) {
    MapPaneState map;
    auto in = withAirports();
    AirportReport detail;
    detail.runways = {{0, "18", "36", 45, 0.11, 0, 0.09, 0}};
    in.airportDetail["BBB"] = detail;
    map.setInputs(in);
    map.appear();
    std::vector<std::string> inspected;
    map.onInspect = [&](const std::string& id) { inspected.push_back(id); };
    // Exploring at 20000 m, 11 km from BBB (limit 12 km).
    map.cameraChanged({0.1 + north(11000), 0, 20000, 0}, true);
    EXPECT_EQ(map.inspectedAirport(), "BBB");
    EXPECT_EQ(inspected, std::vector<std::string>{"BBB"});
    EXPECT_EQ(map.drawnRunways().back().id, "far0");
    EXPECT_TRUE(map.drawnAirports()[1].named);
    map.cameraChanged({0.1 + north(11000), 0, 35000, 0}, true);
    EXPECT_FALSE(map.inspectedAirport());
}

TEST(MapPaneStateTest, TapsSelectWithinTwentyTwoPointsAndTheCardShowsElevation) {
    MapPaneState map;
    auto in = withAirports();
    map.setInputs(in);
    map.tap(std::pair{std::string("AAA"), 21.0});
    EXPECT_EQ(map.selectedIdent(), "AAA");
    ASSERT_TRUE(map.airportCard());
    EXPECT_EQ(map.airportCard()->elevation, "\u2014");
    in.airportDetail["AAA"].fieldElevationFt = 1234;
    map.setInputs(in);
    EXPECT_EQ(map.airportCard()->elevation, "1,234");
    map.tap(std::pair{std::string("AAA"), 23.0});
    EXPECT_FALSE(map.selectedIdent());

    map.appear();
    const MapProjection projection({0, 0, 4000, 90}, 400, 300);
    const auto nearest = map.nearestAirport({200, 150}, projection);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->first, "AAA");
}

TEST(MapPaneStateTest, OrientationAircraftAndWeatherOverlay) {
    MapPaneState map;
    map.setInputs(inputsAt(0, 0, 90));
    map.appear();
    EXPECT_EQ(map.orientationText(), "TRACK UP");
    EXPECT_EQ(map.aircraftRotation(), 0);
    map.cameraChanged({0, 0, 4000, 0}, false);
    EXPECT_EQ(map.orientationText(), "NORTH UP");
    EXPECT_EQ(map.aircraftRotation(), 90);
    map.setInputs(inputsAt(0, 0));
    EXPECT_EQ(map.orientationText(), "NORTH UP");

    EXPECT_FALSE(map.weather());
    auto in = inputsAt(0, 0);
    in.weather = WeatherReport{WeatherConditions{270, 12, 1013, 10, 15}, std::nullopt};
    map.setInputs(in);
    auto w = map.weather();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windText, "270T/12");
    EXPECT_EQ(w->windArrowDeg, 90);  // blowing towards the east on a north-up map
    EXPECT_FALSE(w->enabled);
    EXPECT_EQ(w->accessibilityLabel, "Weather");
    in.weather->conditions->windSpeedKt = 0.6;
    in.weather->metar = MetarReport{"EGLL", "EGLL 171150Z 27012KT CAVOK"};
    map.setInputs(in);
    w = map.weather();
    EXPECT_EQ(w->windText, "CALM");
    EXPECT_FALSE(w->windArrowDeg);
    EXPECT_EQ(w->accessibilityLabel, "Weather, tap for METAR");
    EXPECT_FALSE(w->metar);
    map.toggleMetar();
    EXPECT_EQ(map.weather()->metar->station, "EGLL");
    in.weather->conditions.reset();
    map.setInputs(in);
    EXPECT_TRUE(map.weather()->metarOnly);
    in.weather = WeatherReport{};
    map.setInputs(in);
    EXPECT_FALSE(map.weather());
}

}  // namespace

namespace {

TEST(MapPaneStateTest, ScaleBarTakesTheLongestRoundDistanceThatFits) {
    const struct {
        double metresPerPoint;
        double points;
        const char* label;
    } cases[] = {
        {4000.0 / 282, 1852 * 0.5 / (4000.0 / 282), "0.5 NM"},
        {400000.0 / 282, 1852 * 50 / (400000.0 / 282), "50 NM"},
        {1852.0 / 80, 80, "1 NM"},  // exactly the room
        {1, 1852 * 0.1, "0.1 NM"},  // nothing fits: the shortest
    };
    for (const auto& c : cases) {
        const auto bar = jovra::MapPaneState::scaleBar(c.metresPerPoint, 80);
        EXPECT_NEAR(bar.points, c.points, 1e-9) << c.label;
        EXPECT_EQ(bar.label, c.label);
    }
}

TEST(MapPaneStateTest, ParallelRunwayLabelsNeverCoverEachOther) {
    using jovra::MapPaneState;
    // 16L, 16C, 16R side by side, 8 points apart, each label 20 wide: all three would overlap.
    const std::vector<MapPaneState::LabelBox> boxes{{0, 0, 20, 12}, {8, 0, 20, 12}, {16, 0, 20, 12}};
    const std::vector<jovra::PointF> north(3, jovra::PointF{0, -1});
    const auto placed = MapPaneState::placeLabels(boxes, north);
    ASSERT_EQ(placed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(placed[i]);
        EXPECT_EQ(placed[i]->x, boxes[i].x);  // moved only along the runway
        for (std::size_t j = 0; j < i; ++j) {
            const auto &a = *placed[i], &b = *placed[j];
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height);
        }
    }
    EXPECT_EQ(placed[0]->y, 0);  // the first keeps its place
}

}  // namespace
