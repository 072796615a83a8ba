#include <gtest/gtest.h>

#include "QtApp.h"
#include "review/views/ChartCanvas.h"
#include "review/views/FlightProfileChart.h"
#include "tests/support/Eventually.h"

namespace {

using namespace jovra;

FlightProfile profile() {
    FlightProfile p;
    p.startT = 90;
    p.endT = 120;
    p.upperFt = 2000;
    p.runs.push_back({0, FlightProfile::Phase::air, {{100, 500}, {106, 1000}}});
    return p;
}

// Where the scrub point is drawn: the dot of 70 square points.
std::optional<ChartSpec::Point> scrubDot(const FlightProfileChart& chart) {
    for (const auto& mark : chart.canvas()->spec().marks)
        if (const auto* dot = std::get_if<ChartSpec::Dot>(&mark); dot && dot->symbolSize == 70) return dot->at;
    return std::nullopt;
}

bool waitFor(const std::function<bool()>& done) {
    return test::eventually(done, [] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
}

TEST(FlightProfileChart, ScrubPointGlidesToTheNextPointUnlessMotionIsReduced) {
    qtApp();
    const ChartSpec::Point first{100, 500};
    const ChartSpec::Point second{106, 1000};
    for (const bool reduce : {true, false}) {
        FlightProfileChart chart(profile(), std::nullopt, "", 4, {});
        chart.setReduceMotion(reduce);
        chart.setScrubT(101);
        EXPECT_EQ(scrubDot(chart), first);  // the first point appears where it is
        chart.setScrubT(105);
        if (reduce) {
            EXPECT_EQ(scrubDot(chart), second);
        } else {
            EXPECT_EQ(scrubDot(chart), first);                                // it starts from where it was…
            EXPECT_TRUE(waitFor([&] { return scrubDot(chart) == second; }));  // …and arrives
        }
        chart.setScrubT(std::nullopt);
        EXPECT_EQ(scrubDot(chart), std::nullopt);
    }
}

}  // namespace
