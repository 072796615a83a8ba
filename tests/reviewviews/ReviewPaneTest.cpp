#include "review/views/ReviewPane.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "QtApp.h"
#include "ReviewScreensHelpers.h"
#include "review/FlightDetails.h"
#include "review/ReviewPaneText.h"
#include "review/views/ComponentBar.h"
#include "review/views/FittedLabel.h"
#include "review/views/FlightHistoryPane.h"
#include "review/views/HistoryRow.h"
#include "review/views/PilotRatingPane.h"

namespace {

using namespace jovra;
using namespace reviewscreens;
using Kind = ReviewScreen::Kind;

// Puts n in the last byte, so numbers from 0 to 255 give different ids, and the same number can be
// used again to name the same flight.
Uuid flightId(int n) {
    Uuid id;
    id.bytes[15] = static_cast<std::uint8_t>(n);
    return id;
}

// Builds a summary whose history rows carry the ids 1 to `flights`. The last flight has id 1, the
// same as the first row, so a test can tell the DETAILS link (flight 1) from a click on the second
// row (flight 2). With zero flights there is no last flight, and callers must not dereference it.
PilotReview::Summary stored(int flights, bool rated) {
    PilotReview::Summary s;
    for (int i = 1; i <= flights; ++i) {
        FlightHistoryItem item;
        item.id = flightId(i);
        item.arrivalIdent = "LSZH";
        s.history.push_back(item);
    }
    s.flightCount = flights;
    // The values go in by position. The tests see them as 2 of 5 scored flights, Landing 80,
    // Approach 64, no Consistency and a rise of 3, so a changed field order shows up in those
    // texts.
    if (rated) s.rating = PilotReview::Summary::Rating{72, true, 2, 5, 2, 80, 64, std::nullopt, 3};
    if (flights > 0) {
        PilotReview::Summary::LastFlight last;
        last.id = flightId(1);
        last.eligibility = PilotRatingEligibility::eligible;
        s.last = last;
    }
    return s;
}

// Counts the calls to each loader. Rating completions are stored and not run, which leaves a
// rating page waiting for its answer.
struct Loads {
    int flights = 0;
    int ratings = 0;
    std::vector<PilotReview::RatingCompletion> pending;
};

// The loaders hold `loads` by reference, so it must outlive the pane. Tests declare it first,
// which destroys it last.
std::unique_ptr<ReviewPane> makePane(PilotReview::Summary s, Loads& loads) {
    auto pane = std::make_unique<ReviewPane>(
        std::move(s), [&loads](const Uuid&, PilotReview::DetailsCompletion) { ++loads.flights; },
        [&loads](PilotReview::RatingCompletion done) {
            ++loads.ratings;
            loads.pending.push_back(std::move(done));
        });
    pane->resize(616, 282);
    // Showing the pane matters: a rating page asks for its data once it is on screen, and the
    // accessibility search passes over hidden widgets.
    pane->show();
    return pane;
}

QString shown(const ReviewPane& pane) { return pane.content()->objectName(); }

TEST(ReviewPane, LinksAndBackActionsMoveBetweenScreens) {
    qtApp();
    Loads loads;
    auto pane = makePane(stored(3, true), loads);
    ASSERT_EQ(shown(*pane), "summary");

    // Each step clicks what the pilot clicks and lands on the screen named.
    const struct {
        const char* click;  // a link title, or "row" for the second history row
        Kind kind;
        bool fromHistory;
        const char* content;
    } steps[] = {
        {"RATING", Kind::rating, false, "rating"},           {"REVIEW", Kind::summary, false, "summary"},
        {"FLIGHT HISTORY", Kind::history, false, "history"}, {"row", Kind::flight, true, "flight"},
        {"HISTORY", Kind::history, false, "history"},        {"REVIEW", Kind::summary, false, "summary"},
        {"DETAILS", Kind::flight, false, "flight"},          {"REVIEW", Kind::summary, false, "summary"},
    };
    // The steps form one continuous walk: each starts on the screen the step before it left, so
    // they can't be reordered freely. "row", for instance, casts the content to the history pane
    // and only works right after a step that ends there.
    for (const auto& step : steps) {
        // Fetched anew in each step, because the click replaces the content and settle() then
        // deletes the old screen.
        QWidget* before = pane->content();
        if (std::string(step.click) == "row") {
            auto rows = static_cast<FlightHistoryPane*>(before)->rows();
            ASSERT_EQ(rows.size(), 3u);
            rows[1]->click();
        } else {
            ReviewLink* target = link(*before, step.click);
            ASSERT_NE(target, nullptr) << step.click;
            target->click();
        }
        settle();
        EXPECT_EQ(pane->screen().kind, step.kind) << step.click;
        EXPECT_EQ(pane->screen().fromHistory, step.fromHistory) << step.click;
        EXPECT_EQ(shown(*pane), step.content) << step.click;
        if (step.kind == Kind::flight) {
            // The second row opens flight 2, while DETAILS on the summary opens the last flight,
            // which is flight 1.
            EXPECT_EQ(pane->screen().flightId, flightId(step.fromHistory ? 2 : 1)) << step.click;
        }
    }
    // The walk visits the rating screen once, so a second load would mean that another screen asks
    // for ratings as well.
    EXPECT_EQ(loads.ratings, 1);
}

TEST(ReviewPane, PlaceholderHidesEveryScreenUntilAFlightIsStored) {
    qtApp();
    Loads loads;
    PilotReview::Summary empty;
    // 75 seconds have to appear as 01:15 in the placeholder's description.
    empty.blackBox = BlackBoxState::finalising(75);
    auto pane = makePane(empty, loads);
    pane->showScreen(ReviewScreen::history());
    EXPECT_EQ(shown(*pane), "placeholder");
    EXPECT_TRUE(pane->content()->accessibleDescription().contains("01:15"));

    // The history asked for above was remembered behind the placeholder, so it appears as soon as
    // a flight is stored, without a second showScreen().
    pane->setReview(stored(1, false));
    EXPECT_EQ(shown(*pane), "history");
    EXPECT_EQ(static_cast<FlightHistoryPane*>(pane->content())->countText(), "1 FLIGHT");
}

// A screen reader reads the figures the summary paints, and the empty pane's message,
// as labels with their values: never as fillers, which it passes over.
TEST(ReviewPane, PaintedFiguresReadAsLabelsWithTheirValues) {
    qtApp();
    Loads loads;
    PilotReview::Summary s = stored(3, true);
    // The minus sign is expected as U+2212, not as an ASCII hyphen, and the missing Consistency
    // score as a dash in front of "/ 100".
    s.last->touchdownVsFpm = -128;
    auto pane = makePane(s, loads);
    settle();
    expectReadings(*pane, {
                              {QAccessible::StaticText, "Landing", "80 / 100"},
                              {QAccessible::StaticText, "Approach", "64 / 100"},
                              {QAccessible::StaticText, "Consistency", "\u2014 / 100"},
                              {QAccessible::StaticText, "TOUCHDOWN V/S", "\u2212128 FPM"},
                          });
    pane->setReview(PilotReview::Summary{});
    settle();
    expectReadings(*pane, {{QAccessible::StaticText, ReviewPaneText::kTitle,
                            ReviewPaneText::emptyMessage(PilotReview::Summary{})}});
}

TEST(ReviewPane, NewSummaryKeepsTheScreenAndWhatItLoaded) {
    qtApp();
    Loads loads;
    auto pane = makePane(stored(2, true), loads);
    pane->showScreen(ReviewScreen::rating());
    settle();  // the new page comes on screen and asks
    QWidget* page = pane->content();
    ASSERT_EQ(loads.ratings, 1);

    // One more flight and a running recording change the summary but not the rating, so the open
    // rating page has no reason to be rebuilt.
    auto next = stored(3, true);
    next.recording = true;
    pane->setReview(next);
    settle();
    EXPECT_EQ(pane->content(), page);  // the loaded page stays, no second load
    EXPECT_EQ(loads.ratings, 1);

    // The history screen also stays the same object, but its rows have to follow the new summary:
    // four instead of three.
    pane->showScreen(ReviewScreen::history());
    auto* history = static_cast<FlightHistoryPane*>(pane->content());
    pane->setReview(stored(4, true));
    EXPECT_EQ(pane->content(), history);
    EXPECT_EQ(history->rows().size(), 4u);

    // Opening another flight gives it a screen of its own.
    pane->openFromHistory(flightId(1));
    QWidget* first = pane->content();
    pane->leaveFlight(true);
    pane->openFromHistory(flightId(2));
    // No settle() runs between the two flights, so the first screen's deferred deletion is still
    // to come and its address can't be reused by the second.
    EXPECT_NE(pane->content(), first);
    EXPECT_EQ(pane->screen(), ReviewScreen::fromHistoryRow(flightId(2)));
}

TEST(ReviewPane, ComingBackToTheTabStartsAtTheSummary) {
    qtApp();
    Loads loads;
    auto pane = makePane(stored(2, true), loads);
    pane->showScreen(ReviewScreen::history());
    // Hiding and showing the pane stands for leaving the tab and coming back.
    pane->hide();
    pane->show();
    EXPECT_EQ(pane->screen().kind, Kind::summary);
    EXPECT_EQ(shown(*pane), "summary");
}

TEST(ReviewPane, SummaryShowsTheRatingOrWhyThereIsNone) {
    qtApp();
    Loads loads;
    auto rated = makePane(stored(2, true), loads);
    QWidget& summary = *rated->content();
    // shows() compares a label's whole text, so any change in wording or punctuation fails here.
    EXPECT_TRUE(shows(summary, "PROVISIONAL \u00b7 2 OF 5 SCORED FLIGHTS"));
    EXPECT_TRUE(shows(summary, "\u25b2 3"));
    // Consistency has no value in this rating but still gets its bar, which makes three.
    EXPECT_EQ(widgetsOf<ComponentBar>(summary).size(), 3u);
    EXPECT_NE(link(summary, "RATING"), nullptr);
    EXPECT_FALSE(shows(summary, "No rating yet"));

    auto unrated = stored(2, false);
    // Eligibility and rating are set apart from each other: this one gives the reason checked
    // below, and the missing rating removes the bars and the RATING link.
    unrated.last->eligibility = PilotRatingEligibility::interrupted;
    auto pane = makePane(unrated, loads);
    QWidget& bare = *pane->content();
    EXPECT_TRUE(shows(bare, "No rating yet"));
    EXPECT_TRUE(shows(bare, "Your Pilot Rating starts with your first scored landing."));
    EXPECT_TRUE(widgetsOf<ComponentBar>(bare).empty());
    EXPECT_EQ(link(bare, "RATING"), nullptr);
    EXPECT_TRUE(shows(bare, *notScoredReason(PilotRatingEligibility::interrupted)));
    EXPECT_TRUE(shows(bare, "\u2014"));  // route without airports
}

}  // namespace

namespace {

TEST(FittedLabel, ShrinksToFitDownToItsSmallestScale) {
    qtApp();
    jovra::FittedLabel label("Recorded on this computer from X-Plane's own data. Nothing leaves it.", QFont(),
                             Qt::white, 0.8);
    // The size hint is the width at scale 1, and the other widths are derived from it, so the test
    // doesn't depend on the font installed.
    const int full = label.sizeHint().width();
    const struct {
        int width;
        double scale;
    } cases[] = {{full + 20, 1}, {full, 1}, {full * 9 / 10, 0.9}, {full / 2, 0.8}};
    // Nine tenths of the width gives a scale of 0.9. Half the width would need 0.5, but the label
    // stops at its smallest scale, 0.8. The tolerance of 0.01 covers rounding to whole pixels.
    for (const auto& c : cases) {
        label.resize(c.width, label.sizeHint().height());
        EXPECT_NEAR(label.scale(), c.scale, 0.01) << c.width;
    }
}

}  // namespace

namespace {

// At the pane's size in the expanded bar, the privacy footer is shown whole: every
// line of it inside the label and the label inside its card.
TEST(ReviewPane, SummaryFooterFitsAtThePanesRealWidth) {
    qtApp();
    Loads loads;
    auto pane = makePane(stored(2, true), loads);
    // Lets pending layout work finish, so that the footer has its final size before it is
    // measured.
    QApplication::processEvents();
    auto* footer = pane->content()->findChild<QLabel*>("footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text().toStdString(), "Recorded on this computer from X-Plane's own data. Nothing leaves it.");
    // The height of 10000 leaves room for as many wrapped lines as the text needs at the label's
    // width. The result is what the text takes, to compare with what the label has.
    const QRect needed =
        footer->fontMetrics().boundingRect(QRect(0, 0, footer->width(), 10000), Qt::TextWordWrap, footer->text());
    EXPECT_LE(needed.width(), footer->width());
    EXPECT_LE(needed.height(), footer->height());
    // Moves the label's rectangle into the pane's coordinates, so a footer pushed below the pane's
    // height of 282 fails the check.
    const QRect inCard = QRect(footer->mapTo(pane.get(), QPoint(0, 0)), footer->size());
    EXPECT_TRUE(pane->rect().contains(inCard)) << inCard.y() << "+" << inCard.height();
}

TEST(ReviewPane, WithoutAReviewEveryLoadAnswersNoneAtOnce) {
    qtApp();
    std::unique_ptr<jovra::ReviewPane> pane(jovra::ReviewPane::make({}));
    EXPECT_EQ(pane->review(), jovra::PilotReview::Summary{});
    pane->resize(616, 282);
    pane->show();
    EXPECT_EQ(pane->content()->objectName(), "placeholder");

    // The rating page on such a pane turns to "no rating" as soon as it is shown.
    auto stored = pane->review();
    // With no flights the placeholder would cover the rating screen. The count alone lifts it,
    // even though the history is still empty.
    stored.flightCount = 1;
    pane->setReview(stored);
    pane->showScreen(jovra::ReviewScreen::rating());
    reviewscreens::settle();
    auto* page = dynamic_cast<jovra::PilotRatingPane*>(pane->content());
    ASSERT_NE(page, nullptr);
    // loaded() separates an answer of "none" from a page still waiting, since both have no
    // overview.
    EXPECT_TRUE(page->loaded());
    EXPECT_FALSE(page->overview().has_value());
}

}  // namespace
