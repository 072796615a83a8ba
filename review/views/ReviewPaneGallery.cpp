#include "review/views/ReviewPaneGallery.h"

#include <QBoxLayout>

#include <chrono>

#include "review/FlightDetails.h"
#include "review/views/PilotRatingPane.h"
#include "review/views/ReviewGallery.h"
#include "review/views/ReviewPane.h"

namespace jovra {

namespace {

using std::chrono::hours;
using std::chrono::minutes;

// The Flight Bar's pane area, on the bar's backdrop.
constexpr int kWidth = 616;
constexpr int kHeight = 282;

Uuid flightId(int n) {
    Uuid id;
    id.bytes[15] = static_cast<std::uint8_t>(n);
    return id;
}

WallDate daysAgo(int days, int hour, int minute) {
    const auto now = std::chrono::system_clock::now();
    return now - hours(24 * days) - hours(2) + hours(hour - 9) + minutes(minute);
}

std::vector<FlightHistoryItem> history() {
    const struct {
        const char* from;
        const char* to;
        double duration;
        std::optional<double> touchdown;
        bool interrupted;
        std::optional<double> mad;
    } flights[] = {
        {"EDDF", "LSZH", 3120, -184, false, 96},
        {"LSZH", "LSGG", 2480, -322, false, 141},
        {"LSGG", nullptr, 1210, std::nullopt, true, std::nullopt},
        {"EGLL", "EHAM", 4100, -95, false, 72},
        {"KSFO", "KLAX", 4850, -260, false, 188},
        {nullptr, "EDDM", 900, -410, false, std::nullopt},
        {"EDDM", "LOWW", 3600, -150, false, 120},
    };
    std::vector<FlightHistoryItem> items;
    int n = 0;
    for (const auto& f : flights) {
        FlightHistoryItem item;
        item.id = flightId(++n);
        item.startedAt = daysAgo(n - 1, 9 + n, 5 * n);
        if (f.from) item.departureIdent = f.from;
        if (f.to) item.arrivalIdent = f.to;
        item.simDurationSec = f.duration;
        item.touchdownVsFpm = f.touchdown;
        item.interrupted = f.interrupted;
        item.madVsFpm = f.mad;
        items.push_back(item);
    }
    return items;
}

PilotReview::Summary summary(bool rated) {
    PilotReview::Summary s;
    s.history = history();
    s.trend = FlightTrendPoint::points(s.history);
    s.flightCount = static_cast<std::int64_t>(s.history.size());
    if (rated) s.rating = PilotReview::Summary::Rating{78, false, 7, 5, 5, 81, 74, 69, 3};
    PilotReview::Summary::LastFlight last;
    last.id = s.history.front().id;
    last.aircraft = "A20N";
    last.startedAt = s.history.front().startedAt;
    last.departure = "EDDF";
    last.arrival = "LSZH";
    last.durationMinutes = 52;
    last.airborneMinutes = 41;
    last.distanceNM = 153.6;
    last.touchdownVsFpm = -184;
    last.peakLandingG = 1.23;
    last.touchdownIasKt = 132;
    last.eligibility = rated ? PilotRatingEligibility::eligible : PilotRatingEligibility::interrupted;
    s.last = last;
    return s;
}

PilotRatingOverview overview(bool provisional) {
    PilotRatingOverview o;
    o.rating = provisional ? 64 : 78;
    o.isProvisional = provisional;
    o.scoredFlights = provisional ? 3 : 12;
    o.provisionalUntil = 5;
    o.landing = {81, 4};
    o.approach = {74, -2};
    o.consistency = provisional ? PilotRatingOverview::Component{} : PilotRatingOverview::Component{69, 0};
    const auto items = history();
    const char* icao[] = {"A20N", "C172", "", "B738", nullptr};
    for (int i = 0; i < (provisional ? 3 : 5); ++i)
        o.recent.push_back({items[i].id, items[i].startedAt, items[i].arrivalIdent,
                            icao[i] ? std::optional<std::string>(icao[i]) : std::nullopt, 70 + i, 80 - 3 * i, 75 - i});
    o.notScoredInSpan = 1;
    const int ratings[] = {52, 58, 61, 66, 63, 70, 72, 75, 74, 78};
    const int count = provisional ? 3 : 10;
    for (int i = 0; i < count; ++i)
        o.progress.push_back({flightId(40 + i), (provisional ? 1 : 3) + i, ratings[i], provisional || i < 2});
    o.sinceFirst = provisional ? std::optional<int>(9) : std::optional<int>(26);
    o.fromLast = 4;
    o.fromLastFlightAt = items.front().startedAt;
    if (!provisional) o.highestFull = 78;
    return o;
}

std::unique_ptr<QWidget> onBar(QWidget* content) {
    auto page = reviewGalleryBackdrop(kWidth + 24, kHeight + 24);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content);
    return page;
}

std::unique_ptr<QWidget> pane(PilotReview::Summary s, ReviewScreen screen, bool provisional = false) {
    auto* p = new ReviewPane(
        std::move(s), [](const Uuid&, PilotReview::DetailsCompletion done) { done(std::nullopt); },
        [provisional](PilotReview::RatingCompletion done) { done(overview(provisional)); });
    p->showScreen(screen);
    return onBar(p);
}

std::unique_ptr<QWidget> ratingPage(std::function<void(PilotReview::RatingCompletion)> load, int height) {
    auto page = onBar(new PilotRatingPane(std::move(load), [] {}));
    page->resize(kWidth + 24, height);
    return page;
}

}  // namespace

std::map<std::string, std::function<std::unique_ptr<QWidget>()>> reviewPaneGalleryStates() {
    return {
        {"review-pane-finalising",
         [] {
             PilotReview::Summary s;
             s.blackBox = BlackBoxState::finalising(75);
             return pane(s, ReviewScreen::summary());
         }},
        {"review-pane-summary",
         [] {
             auto s = summary(true);
             s.recording = true;
             return pane(s, ReviewScreen::summary());
         }},
        {"review-pane-summary-unrated", [] { return pane(summary(false), ReviewScreen::summary()); }},
        {"review-pane-history", [] { return pane(summary(true), ReviewScreen::history()); }},
        {"review-pane-rating", [] { return pane(summary(true), ReviewScreen::rating()); }},
        {"review-rating-reading", [] { return ratingPage([](PilotReview::RatingCompletion) {}, kHeight + 24); }},
        {"review-rating-none",
         [] { return ratingPage([](PilotReview::RatingCompletion done) { done(std::nullopt); }, 560); }},
        {"review-rating-full",
         [] { return ratingPage([](PilotReview::RatingCompletion done) { done(overview(false)); }, 1100); }},
        {"review-rating-provisional",
         [] { return ratingPage([](PilotReview::RatingCompletion done) { done(overview(true)); }, 1100); }},
    };
}

}  // namespace jovra
