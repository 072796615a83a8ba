/*
 * Builds named sample widgets from the gallery's fixed flight list and collects them in one map.
 * Each builder derives its data from galleryFlights() or galleryFlightAt(), puts the widgets on a
 * backdrop page (a replay pane stands alone) and hands the result to the caller as a unique_ptr.
 * reviewGalleryStates() joins these builders with the maps of the details gallery and the review
 * pane gallery. The map holds functions, not widgets, so nothing is built until a caller runs an
 * entry, and each run builds anew.
 */
#include "review/views/ReviewGallery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "review/FlightDetails.h"
#include "review/FlightDetailsFigures.h"
#include "review/FlightDetailsText.h"
#include "review/ReviewPaneText.h"
#include "review/views/GalleryFlights.h"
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

// One stored flight's details within all the gallery's flights.
PilotReview::FlightDetails detailsOf(const FlightRecord& record) {
    // Details are worked out against the whole flight list, not from the record alone, so a change
    // to one gallery flight can alter what another flight's page shows.
    return PilotReview::details(record, galleryFlights());
}

// Sets links, chip, component bars and stats out on one page. The page's layout takes each widget
// in as a child, so the returned pointer owns them all.
std::unique_ptr<QWidget> reviewWidgets() {
    const auto summary = PilotReview::summarise(galleryFlights(), RatingConfiguration{});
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
    rows->addLayout(heading);
    // A summary without a rating adds no bars; the heading and stats still show.
    if (const auto& r = summary.rating) {
        rows->addWidget(new ComponentBar("Landing", r->landing));
        rows->addWidget(new ComponentBar("Approach", r->approach));
        rows->addWidget(new ComponentBar("Consistency", r->consistency));
    }
    auto* stats = new QGridLayout;
    // Without a last flight the grid stays empty, and adding it below does no harm.
    if (summary.last) {
        const auto cells = ReviewPaneText::lastFlightStats(*summary.last);
        // Two cells to a row, filled left to right: index 3 lands in row 3 / 2 = 1, column 3 % 2 =
        // 1.
        for (std::size_t i = 0; i < cells.size(); ++i)
            stats->addWidget(new Stat(cells[i].label, cells[i].value, cells[i].unit), static_cast<int>(i / 2),
                             static_cast<int>(i % 2));
    }
    rows->addLayout(stats);
    column->addWidget(new ReviewCard(body), 1);
    return page;
}

// Shows the landing metrics and the ledger of the first gallery flight. front() needs a list with
// at least one flight in it.
std::unique_ptr<QWidget> detailWidgets() {
    namespace F = FlightDetailsFigures;
    const auto d = detailsOf(galleryFlights().front());
    auto page = reviewGalleryBackdrop(460, 340);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);

    auto* metrics = new QWidget;
    auto* grid = new QGridLayout(metrics);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto cells = F::landingCells(d.debrief, d.bounced);
    // Three cells to a row here: index 4 goes to row 4 / 3 = 1, column 4 % 3 = 1.
    for (std::size_t i = 0; i < cells.size(); ++i)
        grid->addWidget(new MetricCell(cells[i].label, cells[i].value, cells[i].unit), static_cast<int>(i / 3),
                        static_cast<int>(i % 3));
    column->addWidget(new DetailCard("LANDING", F::landingCaption(d.profile), metrics));

    auto* ledger = new QWidget;
    auto* rows = new QVBoxLayout(ledger);
    rows->setContentsMargins(0, 0, 0, 0);
    // Spacing is zeroed so that the ledger rows touch; the layout would otherwise put the style's
    // default gap between them.
    rows->setSpacing(0);
    for (const auto& row : F::ledgerRows(d.debrief)) rows->addWidget(new LedgerRow(row, false));
    column->addWidget(new DetailCard("FLIGHT LEDGER", FlightDetailsText::aircraft(d.debrief), ledger));
    return page;
}

// The profile of a flight that lost a few seconds of telemetry on the final.
std::unique_ptr<QWidget> profileChart() {
    namespace T = FlightDetailsText;
    const auto d = detailsOf(galleryFlightAt("EDDM"));
    auto page = reviewGalleryBackdrop(520, 240);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);
    // The chart takes its height scale input, summary and captions from the same details object,
    // so they describe one flight. The card's caption gets nullopt because no point on the profile
    // is picked.
    auto* chart = new FlightProfileChart(d.profile, d.debrief.maxAltFt, T::profileSummary(d.profile, d.debrief),
                                         T::kScrubToleranceSec, T::chartCaptions(d.profile, d.debrief));
    column->addWidget(new DetailCard("PROFILE", T::profileCaption(d.profile, std::nullopt), chart));
    return page;
}

// The approach replay of the newest landing at `ident`, eight seconds before touchdown.
std::unique_ptr<QWidget> replayAt(const std::string& ident) {
    const auto d = detailsOf(galleryFlightAt(ident));
    // A debrief without a touchdown passes nullopt on, and make() may then still give a scene that
    // has no touchdown time of its own.
    const auto touchdown = d.debrief.touchdown ? std::optional(d.debrief.touchdown->simTimeSec) : std::nullopt;
    auto scene = ApproachReplayScene::make(d.record, touchdown, FlightDetailsText::replayTitle(d.debrief));
    // No scene means an empty page of the same 720 by 320 size, so the state still returns a
    // widget.
    if (!scene) return reviewGalleryBackdrop(720, 320);
    // Counts back from the touchdown, or from the end of the replay if there is none: a touchdown
    // at 95 gives 87. This must be read before the next statement moves the scene away.
    const double at = (scene->replay.touchdownT ? *scene->replay.touchdownT : scene->replay.endT) - 8;
    auto pane = std::make_unique<ReplayPane>(
        std::move(*scene), [] {}, true, [] { return 0.0; });
    pane->resize(720, 320);
    pane->seek(at);
    return pane;
}

// Munich's 26R, with a few seconds of telemetry lost on the final.
std::unique_ptr<QWidget> replay() { return replayAt("EDDM"); }

// Nice's 04R, over the sea to the runway on the shore.
std::unique_ptr<QWidget> replayAtCoast() { return replayAt("LFMN"); }

}  // namespace

// Shared with the other galleries. The size is only a starting one, and a caller may resize the
// page afterwards.
std::unique_ptr<QWidget> reviewGalleryBackdrop(int width, int height) {
    auto page = std::make_unique<QWidget>();
    // Qt then fills the widget with the palette's Window colour, even when the page is placed
    // inside another widget.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ReviewStyle::color(Palette::background));
    page->setPalette(pal);
    page->resize(width, height);
    return page;
}

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& reviewGalleryStates() {
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // returned reference.
    static const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> all = [] {
        std::map<std::string, std::function<std::unique_ptr<QWidget>()>> states{
            {"review-widgets", reviewWidgets},      {"review-detail-widgets", detailWidgets},
            {"review-profile-chart", profileChart}, {"review-replay", replay},
            {"review-replay-coast", replayAtCoast},
        };
        // Both insert and merge keep the entry that is already there, so when two sources use the
        // same name the earlier one wins: this file first, then the details gallery, then the pane
        // gallery.
        states.insert(detailsGalleryStates().begin(), detailsGalleryStates().end());
        states.merge(reviewPaneGalleryStates());
        return states;
    }();
    return all;
}

}  // namespace jovra
