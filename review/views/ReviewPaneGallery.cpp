/*
 * Supplies the review tab's named gallery states from the fixed flight list. Each state builds
 * either a whole ReviewPane, through pane(), or a PilotRatingPane alone, through ratingPage();
 * both go through onBar(), which sets them on a backdrop. The loaders passed in answer at once or
 * not at all, so a state does not depend on a running review or on timing.
 */
#include "review/views/ReviewPaneGallery.h"

#include <QBoxLayout>

#include "review/FlightDetails.h"
#include "review/views/GalleryFlights.h"
#include "review/views/PilotRatingPane.h"
#include "review/views/ReviewGallery.h"
#include "review/views/ReviewPane.h"

namespace jovra {

namespace {

// The Flight Bar's pane area, on the bar's backdrop.
constexpr int kWidth = 616;
// onBar() adds 24 to each side length for its two 12 pixel margins: the page is 640 by 306, which
// leaves 616 by 282 for the content.
constexpr int kHeight = 282;

// The pilot with every gallery flight stored, or only the first `count` of them.
PilotReview::Summary summary(std::optional<std::size_t> count = std::nullopt) {
    return PilotReview::summarise(count ? firstGalleryFlights(*count) : galleryFlights(), RatingConfiguration{});
}

// Takes its flights the same way as summary(), so equal counts describe the same pilot. The result
// can be none, which the rating loaders pass on as it is.
std::optional<PilotRatingOverview> overview(std::optional<std::size_t> count = std::nullopt) {
    return PilotRatingOverview::make(count ? firstGalleryFlights(*count) : galleryFlights(), RatingConfiguration{});
}

// Adding the content to the layout makes it a child of the page, so the returned pointer owns
// both.
std::unique_ptr<QWidget> onBar(QWidget* content) {
    auto page = reviewGalleryBackdrop(kWidth + 24, kHeight + 24);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content);
    return page;
}

std::unique_ptr<QWidget> pane(PilotReview::Summary s, ReviewScreen screen) {
    // A flight load always answers none here, while a rating load answers with the overview of
    // every gallery flight.
    auto* p = new ReviewPane(
        std::move(s), [](const Uuid&, PilotReview::DetailsCompletion done) { done(std::nullopt); },
        [](PilotReview::RatingCompletion done) { done(overview()); });
    p->showScreen(screen);
    return onBar(p);
}

std::unique_ptr<QWidget> ratingPage(std::function<void(PilotReview::RatingCompletion)> load, int height) {
    auto page = onBar(new PilotRatingPane(std::move(load), [] {}));
    // Replaces the height onBar() gave: the long rating pages ask for 1100, well over the 306 of
    // the bar.
    page->resize(kWidth + 24, height);
    return page;
}

}  // namespace

std::map<std::string, std::function<std::unique_ptr<QWidget>()>> reviewPaneGalleryStates() {
    return {
        {"review-pane-finalising",
         [] {
             auto s = summary();
             // recording is set beside the stopped black box. The rating card looks for a
             // finalising countdown first, so it falls back to the recording chip only if there is
             // none.
             s.recording = true;
             s.blackBox = galleryStoppedAfterLanding();
             return pane(s, ReviewScreen::summary());
         }},
        {"review-pane-summary",
         [] {
             auto s = summary();
             // Set by hand on a copy; the gallery flights stay as they are.
             s.recording = true;
             return pane(s, ReviewScreen::summary());
         }},
        // The first flight alone, cut short: nothing scored yet.
        {"review-pane-summary-unrated", [] { return pane(summary(1), ReviewScreen::summary()); }},
        {"review-pane-history", [] { return pane(summary(), ReviewScreen::history()); }},
        {"review-pane-rating", [] { return pane(summary(), ReviewScreen::rating()); }},
        {"review-rating-reading", [] { return ratingPage([](PilotReview::RatingCompletion) {}, kHeight + 24); }},
        {"review-rating-none",
         [] { return ratingPage([](PilotReview::RatingCompletion done) { done(std::nullopt); }, 560); }},
        {"review-rating-full",
         [] { return ratingPage([](PilotReview::RatingCompletion done) { done(overview()); }, 1100); }},
        {"review-rating-provisional",
         [] { return ratingPage([](PilotReview::RatingCompletion done) { done(overview(4)); }, 1100); }},
    };
}

}  // namespace jovra
