/*
 * Keeps one child widget in place for the current screen and swaps it as the summary or the screen
 * changes. Links and rows call showScreen(), new summaries come in through setReview(), and both
 * end in present(), which picks the widget and has replace() install it. screen_ is the screen
 * asked for, while shown_ and shownScreen_ record what was last put up; present() compares them to
 * decide whether a widget can stay. The cards are built once from review_ and do not follow it, so
 * a changed summary means new cards.
 */
#include "review/views/ReviewPane.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>

#include <chrono>

#include "flightbar/views/BarPaint.h"
#include "platform/qt/AccessibleRole.h"
#include "review/FlightDetails.h"
#include "review/ReviewPaneText.h"
#include "scoring/FlightReviewCopy.h"
#include "review/views/ComponentBar.h"
#include "review/views/ElidedLabel.h"
#include "review/views/FlightDetailsPane.h"
#include "review/views/FlightHistoryPane.h"
#include "review/views/PilotRatingPane.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewChips.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"
#include "review/views/ReviewText.h"
#include "review/views/Stat.h"

namespace jovra {

namespace {

using ReviewStyle::Weight;
using ReviewText::label;

// The card that fills the pane while no flight is stored.
class Placeholder : public QWidget {
public:
    explicit Placeholder(const std::string& message) : message_(ReviewStyle::text(message)) {
        // The text is painted, not held by a label, so a screen reader learns of it only through
        // the role, name and description set here.
        AccessibleRole::set(this, QAccessible::StaticText);
        // Read as it shows, the title and the message together.
        setAccessibleName(QString(ReviewPaneText::kTitle) + " " + message_);
        setAccessibleDescription(message_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        barpaint::emptyPane(p, rect(), ReviewPaneText::kTitle, message_);
    }

private:
    QString message_;
};

// Wraps the loader for the details page. The lambda holds its own copy of `load`, so the page does
// not depend on the caller's object. An empty loader answers none at once, which keeps the page
// from waiting for a result that would not come.
QWidget* flightScreen(const Uuid& id, const std::string& backTitle, const ReviewPane::LoadFlight& load,
                      std::function<void()> back) {
    return new FlightDetailsPane(
        id, backTitle,
        [load](Uuid flight, std::function<void(std::optional<PilotReview::FlightDetails>)> done) {
            if (load)
                load(flight, std::move(done));
            else if (done)
                done(std::nullopt);
        },
        std::move(back));
}

// Lets `content` take all of a card's height, so what it puts last sits at the bottom.
void fill(ReviewCard* card, QWidget* content) {
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    card->add(content);
    // Relies on the card's layout being a QBoxLayout; the cast is not checked.
    auto* stack = static_cast<QBoxLayout*>(card->layout());
    stack->setStretch(stack->indexOf(content), 1);
    // The layout's last item gives up its stretch, leaving the spare height to the content. The
    // content must not be that last item itself, or this line would undo the one above.
    stack->setStretch(stack->count() - 1, 0);
}

QBoxLayout* column(QWidget* host, int spacing) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A negative spacing leaves the style's default gap in force. The row has no parent yet; the
// layout it is added to takes it over.
QHBoxLayout* row(int spacing = -1) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0) layout->setSpacing(spacing);
    return layout;
}

QColor muted() { return ReviewStyle::color(ReviewPalette::muted); }

}  // namespace

ReviewPane::ReviewPane(PilotReview::Summary review, LoadFlight loadFlight, LoadRating loadRating, QWidget* parent)
    : QWidget(parent),
      review_(std::move(review)),
      loadFlight_(std::move(loadFlight)),
      loadRating_(std::move(loadRating)),
      stack_(new QVBoxLayout(this)) {
    // Every initialiser has run by now, which present() needs: it reads the review and may pass
    // the loaders on to a new screen.
    stack_->setContentsMargins(0, 0, 0, 0);
    present(true);
}

// The lambdas hold the review weakly and lock it anew for each load, so an open pane does not keep
// it alive. During a load call the locked pointer keeps it there until the call returns.
ReviewPane* ReviewPane::make(const std::weak_ptr<PilotReview>& review, QWidget* parent) {
    const auto now = review.lock();
    return new ReviewPane(
        now ? now->current() : PilotReview::Summary{},
        [review](const Uuid& id, PilotReview::DetailsCompletion done) {
            if (const auto r = review.lock())
                r->loadFlight(id, std::move(done));
            else if (done)
                done(std::nullopt);
        },
        [review](PilotReview::RatingCompletion done) {
            if (const auto r = review.lock())
                r->loadRating(std::move(done));
            else if (done)
                done(std::nullopt);
        },
        parent);
}

void ReviewPane::refresh(ReviewPane& pane, const std::weak_ptr<PilotReview>& review) {
    // Once the review is gone the pane keeps the last summary it was given.
    if (const auto r = review.lock()) pane.setReview(r->current());
}

void ReviewPane::setReview(const PilotReview::Summary& review) {
    // An equal summary ends here, so calling this on each tick does not rebuild cards that would
    // look the same.
    if (review == review_) return;
    // Stored before present(), which builds its widgets from review_ and not from an argument.
    review_ = review;
    present(false);
}

void ReviewPane::showScreen(const ReviewScreen& screen) {
    // Asking for the screen already on show still builds it afresh, and a loading screen then
    // loads again. With no flight stored the placeholder stays up, and this screen appears once a
    // flight arrives.
    screen_ = screen;
    present(true);
}

void ReviewPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window. They
    // leave the screen as it was.
    if (event->spontaneous()) return;
    // Coming back after another tab or a hidden bar starts at the summary again.
    if (startOver_) {
        // The flag is set only by a real hide, so a screen chosen before the pane is first shown
        // survives that first show.
        startOver_ = false;
        screen_ = ReviewScreen::summary();
        present(true);
    } else if (shown_ == Shown::summary) {
        present(true);  // the date label says TODAY or YESTERDAY as of now
    }
}

void ReviewPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) startOver_ = true;
}

void ReviewPane::present(bool fresh) {
    // The placeholder hides every screen; the screen itself is kept for later.
    if (review_.flightCount == 0) {
        replace(new Placeholder(ReviewPaneText::emptyMessage(review_)), Shown::placeholder);
        return;
    }
    // The screen on show may stay only if the same one is still wanted. Each case below checks
    // shown_ as well: after a placeholder shownScreen_ can still match, though the widget it stood
    // for is gone.
    const bool same = !fresh && shownScreen_ == screen_;
    switch (screen_.kind) {
    // Always rebuilt, since the summary loads nothing that would be lost.
    case ReviewScreen::Kind::summary: replace(summaryScreen(), Shown::summary); break;
    case ReviewScreen::Kind::history:
        // An open history is given the new lists in place, so a new summary does not replace its
        // widget.
        if (same && shown_ == Shown::history) {
            history_->setLists(review_.history, review_.trend);
            break;
        }
        replace(new FlightHistoryPane(
                    review_.history, review_.trend, [this](const Uuid& id) { openFromHistory(id); },
                    [this] { showScreen(ReviewScreen::summary()); }),
                Shown::history);
        break;
    case ReviewScreen::Kind::rating:
        // A loaded page keeps its overview while new summaries arrive.
        if (same && shown_ == Shown::rating) break;
        replace(new PilotRatingPane(loadRating_, [this] { showScreen(ReviewScreen::summary()); }), Shown::rating);
        break;
    case ReviewScreen::Kind::flight: {
        if (same && shown_ == Shown::flight) break;
        // Copied out because the lambda runs later and leaving the flight overwrites screen_.
        const bool fromHistory = screen_.fromHistory;
        replace(flightScreen(screen_.flightId, screen_.backTitle(), loadFlight_,
                             [this, fromHistory] { leaveFlight(fromHistory); }),
                Shown::flight);
        break;
    }
    }
    // Not reached for the placeholder, which returns early above.
    shownScreen_ = screen_;
}

void ReviewPane::replace(QWidget* content, Shown shown) {
    // Indexed by the value of Shown, so the order must match the enum: Shown::history is 4 and
    // gives "history". A new enumerator needs its name at the same place.
    static const char* const names[] = {"", "placeholder", "summary", "rating", "history", "flight"};
    content->setObjectName(names[static_cast<int>(shown)]);
    if (content_) {
        // The old screen may be running the click that replaces it.
        content_->hide();
        // Taking a widget out of the layout neither hides it nor changes its parent, hence the
        // hide() before it. It stays a child of the pane until it is deleted.
        stack_->removeWidget(content_);
        // Deletion waits for the event loop, so a link's lambda and the values it captured outlive
        // the click that called it.
        content_->deleteLater();
    }
    content_ = content;
    // Set back to null for every other screen, or it would point at a history pane that is about
    // to be deleted. The cast holds because present() passes Shown::history only with a
    // FlightHistoryPane.
    history_ = shown == Shown::history ? static_cast<FlightHistoryPane*>(content) : nullptr;
    shown_ = shown;
    stack_->addWidget(content);
}

QWidget* ReviewPane::summaryScreen() {
    auto* screen = new QWidget;
    auto* layout = new QHBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QWidget* rating = ratingCard();
    // The rating card keeps this width and the last flight card takes the rest. Without a last
    // flight a stretch fills the space, which keeps the rating card at the left.
    rating->setFixedWidth(268);
    layout->addWidget(rating);
    if (review_.last)
        layout->addWidget(lastFlightCard(*review_.last), 1);
    else
        layout->addStretch(1);
    return screen;
}

QWidget* ReviewPane::ratingCard() {
    auto* card = new ReviewCard;
    auto* body = new QWidget;
    auto* stack = column(body, 6);

    auto* header = row();
    header->addWidget(new ReviewLabel("PILOT RATING"));
    header->addStretch(1);
    // A finalising countdown goes before recording: when both hold, only the finalising chip
    // shows.
    if (const auto countdown = ReviewPaneText::finalisingCountdown(review_))
        header->addWidget(new FinalisingChip(*countdown));
    else if (review_.recording)
        header->addWidget(new RecordingChip);
    stack->addLayout(header);

    // Without a rating the card says so in words, and the link to the rating page further down is
    // left out too.
    if (const auto& r = review_.rating) {
        auto* figures = row(6);
        auto* number =
            label(FlightReviewCopy::digits(r->rating), ReviewText::ratingFont(44), ReviewStyle::color(Palette::text));
        number->setObjectName("rating");
        // The figures differ in size, from 44 down to 12, so they are lined up on the baseline and
        // not by their centres.
        figures->addWidget(number, 0, Qt::AlignBaseline);
        figures->addWidget(label("/ 100", ReviewStyle::font(13, Weight::semibold), muted()), 0, Qt::AlignBaseline);
        // ratingDelta() may give nothing to show, and then no label is made.
        if (const auto delta = ReviewPaneText::ratingDelta(r->delta)) {
            auto* change = label(*delta, ReviewStyle::font(12, Weight::bold), muted());
            change->setObjectName("delta");
            figures->addWidget(change, 0, Qt::AlignBaseline);
        }
        figures->addStretch(1);
        stack->addLayout(figures);
        auto* basis = label(ReviewPaneText::ratingBasis(*r), ReviewStyle::font(9, Weight::semibold, 1.1),
                            ReviewStyle::color(Palette::dim), true);
        basis->setObjectName("basis");
        stack->addWidget(basis);
        stack->addSpacing(4);
        stack->addWidget(new ComponentBar("Landing", r->landing));
        stack->addWidget(new ComponentBar("Approach", r->approach));
        stack->addWidget(new ComponentBar("Consistency", r->consistency));
    } else {
        stack->addSpacing(6);
        stack->addWidget(
            label(ReviewPaneText::kNoRating, ReviewStyle::font(18, Weight::bold), ReviewStyle::color(Palette::text)));
        stack->addWidget(
            label(ReviewPaneText::kNoRatingSentence, ReviewStyle::font(12, Weight::regular), muted(), true));
    }
    // Takes the spare height, so the link below sits at the bottom of the card.
    stack->addStretch(1);

    if (review_.rating) {
        auto* links = row();
        links->addStretch(1);
        links->addWidget(new ReviewLink("RATING", false, ReviewPaneText::kRatingLinkHelp,
                                        [this] { showScreen(ReviewScreen::rating()); }));
        stack->addLayout(links);
        stack->addSpacing(19);
    }
    fill(card, body);
    return card;
}

QWidget* ReviewPane::lastFlightCard(const PilotReview::Summary::LastFlight& last) {
    auto* card = new ReviewCard;
    auto* body = new QWidget;
    auto* stack = column(body, 6);

    auto* header = row();
    header->addWidget(new ReviewLabel("LAST FLIGHT"), 0, Qt::AlignBaseline);
    header->addStretch(1);
    // The header text is fixed once built. That is why showEvent() builds the summary again on a
    // return to the pane.
    const auto now = std::chrono::system_clock::now();
    auto* when = new ElidedLabel(ReviewStyle::text(ReviewPaneText::lastFlightHeader(last, now)));
    when->setObjectName("when");
    when->setFont(ReviewStyle::monoFont(10.5, Weight::regular));
    ReviewStyle::setInk(*when, muted());
    header->addWidget(when, 0, Qt::AlignBaseline);
    stack->addLayout(header);

    auto* route = row(8);
    const QFont routeFont = ReviewText::ratingFont(20);
    const QColor ink = ReviewStyle::color(Palette::text);
    auto* from = label(ReviewPaneText::routeAirport(last.departure), routeFont, ink);
    from->setObjectName("departure");
    auto* to = label(ReviewPaneText::routeAirport(last.arrival), routeFont, ink);
    to->setObjectName("arrival");
    route->addWidget(from, 0, Qt::AlignBaseline);
    route->addWidget(label("\u2192", routeFont, ReviewStyle::color(Palette::dim)), 0, Qt::AlignBaseline);
    route->addWidget(to, 0, Qt::AlignBaseline);
    ReviewText::addFlexibleSpace(route, 6);
    auto* figures =
        label(ReviewPaneText::durationAndDistance(last), ReviewStyle::monoFont(11, Weight::regular), muted());
    figures->setObjectName("durationAndDistance");
    route->addWidget(figures, 0, Qt::AlignBaseline);
    stack->addSpacing(4);
    stack->addLayout(route);
    stack->addSpacing(4);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const auto stats = ReviewPaneText::lastFlightStats(last);
    // Two stats to a row: index 2 starts the second row at row 1, column 0.
    for (std::size_t i = 0; i < stats.size(); ++i)
        grid->addWidget(new Stat(stats[i].label, stats[i].value, stats[i].unit), static_cast<int>(i / 2),
                        static_cast<int>(i % 2));
    stack->addLayout(grid);

    // The line appears only when the eligibility gives a reason; otherwise it takes no space.
    if (const auto reason = notScoredReason(last.eligibility)) {
        auto* line = label(*reason, ReviewStyle::font(11, Weight::regular), ReviewStyle::color(Palette::warn), true);
        line->setObjectName("notScored");
        stack->addWidget(line);
    }
    stack->addStretch(1);

    auto* links = row(16);
    links->addStretch(1);
    // `last` refers into review_, which a later setReview() overwrites, so the link keeps its own
    // copy of the id.
    const Uuid id = last.id;
    links->addWidget(
        new ReviewLink("DETAILS", false, ReviewPaneText::kDetailsHelp, [this, id] { openLastFlight(id); }));
    links->addWidget(new ReviewLink("FLIGHT HISTORY", false, ReviewPaneText::kHistoryHelp,
                                    [this] { showScreen(ReviewScreen::history()); }));
    stack->addLayout(links);
    // Two lines at full size rather than one cut short: the card is narrower than the sentence.
    auto* footer = label(ReviewPaneText::kFooter, ReviewStyle::font(10.5, Weight::regular),
                         ReviewStyle::color(Palette::dim), true);
    footer->setObjectName("footer");
    stack->addWidget(footer);
    fill(card, body);
    return card;
}

}  // namespace jovra
