#include "review/views/PilotRatingPane.h"

#include <gtest/gtest.h>

#include "QtApp.h"
#include "ReviewScreensHelpers.h"
#include "review/views/ProgressChart.h"

namespace {

using namespace jovra;
using namespace reviewscreens;

struct Loads {
    std::vector<PilotReview::RatingCompletion> pending;
};

std::unique_ptr<PilotRatingPane> makePage(Loads& loads, int* back = nullptr) {
    auto page = std::make_unique<PilotRatingPane>(
        [&loads](PilotReview::RatingCompletion done) { loads.pending.push_back(std::move(done)); },
        [back] {
            if (back) ++*back;
        });
    page->resize(616, 900);
    return page;
}

PilotRatingOverview overview(int progressPoints, bool provisional) {
    PilotRatingOverview o;
    o.rating = 64;
    o.isProvisional = provisional;
    o.scoredFlights = 3;
    o.provisionalUntil = 5;
    o.landing = {81, 4};
    o.approach = {70, std::nullopt};
    o.consistency = {std::nullopt, std::nullopt};
    o.fromLast = 4;
    for (int i = 0; i < progressPoints; ++i) o.progress.push_back({{}, i + 1, 50 + i, provisional});
    PilotRatingOverview::Flight f;
    f.arrivalIdent = "LSZH";
    o.recent = {f, f};
    return o;
}

TEST(PilotRatingPane, ReadsUntilTheFirstAnswerAndAsksOncePerAppearance) {
    qtApp();
    Loads loads;
    int back = 0;
    auto page = makePage(loads, &back);
    EXPECT_TRUE(loads.pending.empty());  // nothing is asked before it is on screen
    page->show();
    ASSERT_EQ(loads.pending.size(), 1u);
    EXPECT_EQ(page->body()->objectName(), "reading");
    EXPECT_TRUE(shows(*page, "Reading your flights\u2026"));
    EXPECT_EQ(page->countText(), "");
    EXPECT_TRUE(shows(*page, "PILOT RATING"));

    // Shown again while the first call is out: it asks again, and the first answer wins.
    page->hide();
    page->show();
    ASSERT_EQ(loads.pending.size(), 2u);
    loads.pending[1](overview(2, true));
    settle();
    EXPECT_TRUE(page->loaded());
    EXPECT_EQ(page->countText(), "3 ELIGIBLE FLIGHTS");
    EXPECT_EQ(page->body()->objectName(), "cards");
    loads.pending[0](std::nullopt);
    settle();
    EXPECT_FALSE(page->overview().has_value());

    // Once loaded, coming back on screen asks nothing more.
    page->hide();
    page->show();
    EXPECT_EQ(loads.pending.size(), 2u);
    link(*page, "REVIEW")->click();
    EXPECT_EQ(back, 1);
}

TEST(PilotRatingPane, LateAnswerForAPageThatIsGoneIsDropped) {
    qtApp();
    Loads loads;
    auto first = makePage(loads);
    first->show();
    first.reset();
    auto second = makePage(loads);
    second->show();
    ASSERT_EQ(loads.pending.size(), 2u);
    loads.pending[0](overview(2, false));  // the old page's answer
    EXPECT_FALSE(second->loaded());
    loads.pending[1](std::nullopt);
    EXPECT_TRUE(second->loaded());
}

TEST(PilotRatingPane, CardsFollowWhatWasLoaded) {
    qtApp();
    const struct {
        std::optional<PilotRatingOverview> answer;
        bool topRow;
        bool progress;
        bool hollowNote;
        const char* chartName = nullptr;  // how a screen reader reads the progress chart
        const char* chartValue = nullptr;
    } cases[] = {
        {std::nullopt, false, false, false},
        {overview(1, true), true, false, false},
        {overview(2, false), true, true, false, "Pilot Rating over your last 2 eligible flights", "50, 51"},
        {overview(3, true), true, true, true, "Pilot Rating over your last 3 eligible flights", "50, 51, 52"},
    };
    for (const auto& c : cases) {
        Loads loads;
        auto page = makePage(loads);
        page->show();
        loads.pending[0](c.answer);
        settle();
        const QWidget& body = *page->body();
        EXPECT_EQ(shows(body, "No rating yet"), !c.topRow);
        EXPECT_EQ(shows(body, "WHAT IT IS MADE OF"), c.topRow);
        EXPECT_EQ(shows(body, "FLIGHTS USED FOR YOUR RATING"), c.topRow);
        EXPECT_EQ(shows(body, "YOUR PROGRESS"), c.progress);
        EXPECT_EQ(widgetsOf<ProgressChart>(body).size(), c.progress ? 1u : 0u);
        if (c.progress) expectReadings(body, {{QAccessible::Chart, c.chartName, c.chartValue}});
        EXPECT_EQ(shows(body, "Hollow points are provisional ratings."), c.hollowNote);
        // The rules are the same with or without a rating.
        EXPECT_TRUE(shows(body, "HOW YOUR RATING WORKS"));
        for (const char* text : {"40%", "20%", "LANDING", "APPROACH", "CONSISTENCY", "A FLIGHT COUNTS WHEN"})
            EXPECT_TRUE(shows(body, text)) << text;
    }
}

TEST(PilotRatingPane, RatingCardHidesTheChangeWhenTheLatestFlightWasNotScored) {
    qtApp();
    for (const bool latestNotScored : {false, true}) {
        Loads loads;
        auto page = makePage(loads);
        page->show();
        auto o = overview(2, true);
        if (latestNotScored) o.latestNotScoredAt = WallDate{} + std::chrono::hours(24 * 400);
        loads.pending[0](o);
        settle();
        const QWidget& body = *page->body();
        auto* change = body.findChild<QLabel*>("change");
        EXPECT_EQ(change == nullptr, latestNotScored);
        if (change) {
            EXPECT_EQ(change->text(), "\u2191 +4");
            EXPECT_EQ(change->accessibleName(), "Change from the previous rating: \u2191 +4");
        }
        bool noteShown = false;
        for (const QString& text : labelTexts(body)) noteShown |= text.startsWith("Your latest flight (");
        EXPECT_EQ(noteShown, latestNotScored);
        // The progress tile still shows the change.
        EXPECT_TRUE(shows(body, "\u2191 +4"));
        EXPECT_TRUE(shows(body, "PROVISIONAL \u00b7 3 OF 5 ELIGIBLE FLIGHTS"));
        EXPECT_TRUE(shows(body, "Available after 2 eligible flights."));
    }
}

}  // namespace
