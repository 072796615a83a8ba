#include "review/views/ReviewGallery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "review/ReviewWidgetText.h"
#include "review/views/ComponentBar.h"
#include "review/views/DetailCard.h"
#include "review/views/DetailsGallery.h"
#include "review/views/FlightProfileChart.h"
#include "review/views/LedgerRow.h"
#include "review/views/MetricCell.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewChips.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReplayPane.h"
#include "review/views/ReviewPaneGallery.h"
#include "review/views/ReviewStyle.h"
#include "review/views/Stat.h"

namespace jovra {

namespace {

std::unique_ptr<QWidget> reviewWidgets() {
    auto page = reviewGalleryBackdrop(420, 300);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);

    auto* links = new QHBoxLayout;
    links->addWidget(new ReviewLink("REVIEW", true, "Back to the review", [] {}));
    links->addStretch(1);
    links->addWidget(new ReviewLink("HISTORY", false, "Open the flight history", [] {}));
    column->addLayout(links);

    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new ReviewLabel("PILOT RATING"));
    heading->addStretch(1);
    heading->addWidget(new RecordingChip);
    heading->addWidget(new FinalisingChip(ReviewWidgetText::countdown(47)));
    rows->addLayout(heading);
    rows->addWidget(new ComponentBar("Landing", 72));
    rows->addWidget(new ComponentBar("Approach", 130));
    rows->addWidget(new ComponentBar("Consistency", std::nullopt));
    auto* stats = new QHBoxLayout;
    stats->addWidget(new Stat("SINK", std::string("\u2212212"), "FPM"));
    stats->addWidget(new Stat("PEAK G", std::nullopt, "G"));
    stats->addWidget(new Stat("FLIGHTS", std::string("14"), ""));
    rows->addLayout(stats);
    column->addWidget(new ReviewCard(body), 1);
    return page;
}

std::unique_ptr<QWidget> detailWidgets() {
    auto page = reviewGalleryBackdrop(460, 340);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);

    auto* metrics = new QWidget;
    auto* grid = new QGridLayout(metrics);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new MetricCell("TOUCHDOWN", "\u2212184", "FPM"), 0, 0);
    grid->addWidget(new MetricCell("PEAK G", "1.32", ""), 0, 1);
    grid->addWidget(new MetricCell("FLOAT", "1,240,000", "FT"), 0, 2);
    column->addWidget(new DetailCard("LANDING", "EDDF 25C \u00b7 12 Dec", metrics));

    auto* ledger = new QWidget;
    auto* rows = new QVBoxLayout(ledger);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new LedgerRow({"Block time", "1:42", "H:MM", ""}, false));
    rows->addWidget(
        new LedgerRow({"Distance", "412", "NM", "Measured along the recorded track, so detours count."}, false));
    rows->addWidget(new LedgerRow({"Aircraft", "A320 \u00b7 D-AIPX", "", ""}, false));
    column->addWidget(new DetailCard(
        "FLIGHT LEDGER", "A caption far too long to fit beside the title of this card is cut to one line", ledger));
    return page;
}

FlightProfile sampleProfile(double startT, double endT, bool withGap) {
    FlightProfile p;
    p.startT = startT;
    p.endT = endT;
    p.lowerFt = 0;
    p.upperFt = 4000;
    p.gridlinesFt = {0, 2000, 4000};
    FlightProfile::Run air{0, FlightProfile::Phase::air, {}};
    for (double t = startT; t <= endT; t += 5) {
        const double x = (t - startT) / (endT - startT);
        air.points.push_back({t, 3400 * std::sin(x * 3.14159) * (x < 0.85 ? 1 : 0.2)});
    }
    if (withGap) {
        FlightProfile::Run after = air;
        after.id = 1;
        const auto cut = air.points.begin() + static_cast<long>(air.points.size() / 2);
        after.points.assign(cut + 3, air.points.end());
        air.points.erase(cut, air.points.end());
        p.gaps.push_back({air.points.back().t, after.points.front().t, 0, 0});
        p.runs = {air, after};
    } else {
        p.runs = {air};
    }
    p.takeoff = FlightProfile::Marker{startT + 5, 300};
    p.touchdown = FlightProfile::Marker{endT - 40, 0};
    p.peak = FlightProfile::Marker{(startT + endT) / 2, 3400};
    return p;
}

std::unique_ptr<QWidget> profileChart() {
    auto page = reviewGalleryBackdrop(520, 240);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);
    const FlightProfile profile = sampleProfile(0, 900, true);
    auto* chart =
        new FlightProfileChart(profile, 3412.0, "Altitude profile", 4,
                               profile.captions(std::string("T/O 0:05"), std::string("TDN 14:20"), std::nullopt));
    column->addWidget(new DetailCard("PROFILE", "15 MIN", chart));
    return page;
}

// An approach that ends at (lat, lon) at 75 s, coming from dLat, dLon a second away.
std::unique_ptr<QWidget> replayAt(double lat, double lon, double dLat, double dLon, double track, const char* title) {
    ApproachReplayScene scene;
    auto& r = scene.replay;
    for (int t = 0; t <= 75; ++t) {
        TrackSample s;
        s.simTimeSec = t;
        s.lat = lat + dLat * (75 - t);
        s.lon = lon + dLon * (75 - t);
        s.altFt = std::max(364.0, 364.0 + 15.0 * (60 - t));
        s.iasKt = 140 - t * 0.3;
        s.trackTrueDeg = track;
        if (t < 30 || t > 36) r.samples.push_back(s);
    }
    r.startT = 0;
    r.endT = 75;
    r.touchdownT = 60;
    r.anchor = ApproachReplay::Anchor::touchdown;
    r.startsLate = true;
    r.gaps.push_back({29, 37});
    r.runs = {{r.samples.begin(), r.samples.begin() + 30}, {r.samples.begin() + 30, r.samples.end()}};
    r.flightRuns = r.runs;
    r.touchdownFix = r.samples[r.samples.size() - 16];
    scene.title = title;
    for (const auto& run : r.runs) {
        ApproachReplayScene::Polyline line;
        for (const auto& sample : run) line.push_back({sample.lat, sample.lon});
        scene.approachLines.push_back(line);
    }
    scene.region = ApproachReplay::region(r.samples, 1.5, 0.01);
    scene.profile = sampleProfile(0, 75, false);
    auto pane = std::make_unique<ReplayPane>(
        scene, [] {}, true, [] { return 0.0; });
    pane->resize(720, 320);
    pane->seek(52);
    return pane;
}

std::unique_ptr<QWidget> replay() { return replayAt(50.02, 8.53, 0.00018, 0.0006, 250, "EDDF 25C \u00b7 A320"); }

// Nice's 04R, over the sea to the runway on the shore.
std::unique_ptr<QWidget> replayAtCoast() {
    return replayAt(43.6585, 7.2105, -0.00045, -0.00060, 44, "LFMN 04R \u00b7 A320");
}

}  // namespace

std::unique_ptr<QWidget> reviewGalleryBackdrop(int width, int height) {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ReviewStyle::color(Palette::background));
    page->setPalette(pal);
    page->resize(width, height);
    return page;
}

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& reviewGalleryStates() {
    static const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> all = [] {
        std::map<std::string, std::function<std::unique_ptr<QWidget>()>> states{
            {"review-widgets", reviewWidgets},      {"review-detail-widgets", detailWidgets},
            {"review-profile-chart", profileChart}, {"review-replay", replay},
            {"review-replay-coast", replayAtCoast},
        };
        states.insert(detailsGalleryStates().begin(), detailsGalleryStates().end());
        states.merge(reviewPaneGalleryStates());
        return states;
    }();
    return all;
}

}  // namespace jovra
