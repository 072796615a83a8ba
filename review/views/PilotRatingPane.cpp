/*
 * Shows the rating page and swaps its body when the data arrives. showEvent calls the loader, the
 * answer comes back through receive, and present replaces the widget below the header with one
 * built from the current state. loaded_ is kept apart from overview_ because an empty overview can
 * mean both "no answer yet" and "answered, but no rating". The cards are not updated in place:
 * each call of present builds them anew.
 */
#include "review/views/PilotRatingPane.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include "flightbar/views/BarPaint.h"
#include "review/RatingPaneText.h"
#include "review/ReviewWidgetText.h"
#include "review/views/DetailCard.h"
#include "review/views/RatingCards.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"
#include "review/views/ReviewText.h"
#include "scoring/FlightReviewCopy.h"
#include "scoring/FlightScoreBreakdown.h"

namespace jovra {

namespace {
using ReviewStyle::Weight;
using ReviewText::label;

QColor primary() { return ReviewStyle::color(ReviewPalette::textPrimary); }
QColor secondary() { return ReviewStyle::color(ReviewPalette::textSecondary); }
QFont caption(double tracking = 0) { return ReviewStyle::font(ReviewPalette::captionFont, tracking); }
QFont body11() { return ReviewStyle::font(11, Weight::regular); }

// A component's thin bar: the track, and the fill for its points clamped to 0…100.
class ThinBar : public QWidget {
public:
    explicit ThinBar(std::optional<int> points) : points_(points) {
        // The height is fixed at 3 pixels, so the corner radius of h / 2 gives fully rounded ends.
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double h = height();
        p.setBrush(ReviewStyle::color(Palette::hairline));
        p.drawRoundedRect(QRectF(0, 0, width(), h), h / 2, h / 2);
        // Missing points leave the bare track. A fill width of zero or less ends the same way at
        // the next check, so no rounded stub is drawn for it.
        if (!points_) return;
        const double fill = ReviewWidgetText::componentFillWidth(points_, width());
        if (fill <= 0) return;
        p.setBrush(ReviewStyle::color(Palette::jovraLight));
        p.drawRoundedRect(QRectF(0, 0, fill, h), h / 2, h / 2);
    }

private:
    std::optional<int> points_;
};

// Stacks the parts in the given order and skips null ones, so a caller may pass an optional part
// directly. The layout makes the parts children of the returned host, which has no parent until
// the caller places it.
QWidget* stackOf(std::initializer_list<QWidget*> parts, int spacing) {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* part : parts)
        if (part) column->addWidget(part);
    return host;
}

// Stands in for the whole top row when the answer holds no overview. The sentence is worded from a
// default RatingConfiguration, as there is no overview to take anything from.
QWidget* noRatingCard() {
    return new DetailCard(
        "YOUR RATING", "",
        stackOf({label(RatingPaneText::kNoRating, ReviewStyle::font(18, Weight::bold), primary()),
                 label(RatingPaneText::noRatingSentence(RatingConfiguration{}), body11(), secondary(), true)},
                6));
}

QWidget* ratingCard(const PilotRatingOverview& overview) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* line = new QHBoxLayout;
    line->setSpacing(5);
    line->addWidget(label(FlightReviewCopy::digits(overview.rating), ReviewText::ratingFont(44), primary()), 0,
                    Qt::AlignBaseline);
    line->addWidget(label(ReviewWidgetText::kOutOfHundred, ReviewStyle::font(ReviewPalette::monoFont), secondary()), 0,
                    Qt::AlignBaseline);
    ReviewText::addFlexibleSpace(line, 4);
    // The change label exists only when there is a last delta to show. It gets its own spoken
    // wording where ratingChangeLine supplies one; otherwise a screen reader falls back to the
    // label's visible text.
    if (const auto change = FlightReviewCopy::fromLastDelta(overview)) {
        auto* text = label(*change, ReviewStyle::font(ReviewPalette::labelFont), secondary());
        text->setObjectName("change");
        if (const auto spoken = FlightReviewCopy::ratingChangeLine(overview))
            text->setAccessibleName(ReviewStyle::text(*spoken));
        line->addWidget(text, 0, Qt::AlignBaseline);
    }
    column->addLayout(line);
    // Optional like the change above: when there is no such line no label is added, and the column
    // closes up without an extra gap.
    if (const auto note = FlightReviewCopy::latestNotScoredLine(overview))
        column->addWidget(label(*note, body11(), secondary(), true));
    // A provisional rating has its basis line in the warning colour, and the hint below may
    // explain it. Both stay out of the big number, which looks the same in either case.
    const QColor basisColour = overview.isProvisional ? ReviewStyle::color(Palette::warn) : secondary();
    auto* basis = label(RatingPaneText::basis(overview), caption(1.2), basisColour, true);
    basis->setObjectName("basis");
    column->addWidget(basis);
    if (const auto hint = RatingPaneText::provisionalHint(overview)) {
        auto* text = label(*hint, body11(), secondary(), true);
        text->setObjectName("hint");
        column->addWidget(text);
    }
    auto* card = new DetailCard("YOUR RATING", "", content);
    card->setAccessibleName("YOUR RATING");
    return card;
}

// Builds one component from top to bottom: a head line with name, change and points, then the bar,
// then the wrapped description. The change is left out when there is no delta, and the flexible
// space before it keeps the points at the right.
QWidget* componentRow(const RatingPaneText::ComponentRow& row) {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(label(row.name, ReviewStyle::font(12.5, Weight::semibold), primary()), 0, Qt::AlignBaseline);
    ReviewText::addFlexibleSpace(head, 6);
    if (const auto change = FlightReviewCopy::delta(row.component.delta))
        head->addWidget(label(*change, caption(), secondary()), 0, Qt::AlignBaseline);
    // Tests whether points exist, not their value: a component with 0 points still gets the
    // primary colour, and just a missing one is dimmed. The bar below receives the same optional.
    const bool missing = !row.component.points;
    auto* points =
        label(ReviewWidgetText::componentPoints(row.component.points), ReviewStyle::monoFont(13, Weight::medium),
              missing ? ReviewStyle::color(ReviewPalette::textTertiary) : primary());
    points->setObjectName("points");
    head->addWidget(points, 0, Qt::AlignBaseline);
    head->addWidget(label(ReviewWidgetText::kOutOfHundred, caption(), secondary()), 0, Qt::AlignBaseline);
    column->addLayout(head);
    column->addWidget(new ThinBar(row.component.points));
    column->addWidget(label(row.description, body11(), secondary(), true));
    host->setAccessibleName(ReviewStyle::text(row.name));
    return host;
}

QWidget* topRow(const PilotRatingOverview& overview) {
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QWidget* rating = ratingCard(overview);
    // The rating card keeps 210 pixels and the component card takes the rest through its stretch
    // of 1. In a row 600 wide that leaves 600 - 210 - 8 = 382 pixels, so longer descriptions wrap
    // there.
    rating->setFixedWidth(210);
    row->addWidget(rating);
    auto* components = new QWidget;
    auto* column = new QVBoxLayout(components);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const auto& component : RatingPaneText::componentRows(overview, RatingConfiguration{}))
        column->addWidget(componentRow(component));
    row->addWidget(new DetailCard("WHAT IT IS MADE OF", "", components), 1);
    // Both cards as tall as the taller one, the row no taller than that.
    host->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return host;
}

}  // namespace

// present() comes last because it uses frame_ and count_, neither of which has a default value. It
// runs here so that the page already has its reading text before it is first shown.
PilotRatingPane::PilotRatingPane(Load load, std::function<void()> back, QWidget* parent)
    : QWidget(parent), load_(std::move(load)), back_(std::move(back)), frame_(new QVBoxLayout(this)) {
    // The bottom margin is zero so the scrolled cards run down to the page's edge. cards() adds
    // its own 12 pixels below the last card instead.
    frame_->setContentsMargins(12, 10, 12, 0);
    frame_->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ReviewLink("REVIEW", true, RatingPaneText::kBackHelp,
                                     [this] {
                                         // A page built without a back callback ignores the click;
                                         // calling an empty std::function would throw.
                                         if (back_) back_();
                                     }),
                      0, Qt::AlignBaseline);
    ReviewText::addFlexibleSpace(header, 8);
    header->addWidget(new ReviewLabel(RatingPaneText::kTitle), 0, Qt::AlignBaseline);
    ReviewText::addFlexibleSpace(header, 8);
    // Created empty; present() fills in the text, before the answer as well as after it.
    count_ = label({}, caption(), secondary());
    header->addWidget(count_, 0, Qt::AlignBaseline);
    frame_->addLayout(header);
    present();
}

QString PilotRatingPane::countText() const { return count_->text(); }

void PilotRatingPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every appearance before the answer asks again; the first answer wins the page.
    if (loaded_ || !load_) return;
    // QPointer becomes null when the widget is destroyed, so the loader may keep the callback
    // longer than the page lives. A captured plain "this" would dangle in that case.
    QPointer<PilotRatingPane> page(this);
    load_([page](std::optional<PilotRatingOverview> overview) {
        // A page that has gone never shows a late answer; a new page asked for its own.
        if (page) page->receive(std::move(overview));
    });
}

void PilotRatingPane::receive(std::optional<PilotRatingOverview> overview) {
    overview_ = std::move(overview);
    // Must be set before present(), which picks the body by it. It is set for an empty answer too,
    // so the page then moves on to the card without a rating instead of staying on the reading
    // text.
    loaded_ = true;
    present();
}

void PilotRatingPane::present() {
    // body_ is null on the first call, from the constructor. Later the old body leaves the layout
    // at once, but its deletion waits for the event loop, so a body that is still handling an
    // event is not destroyed under it.
    if (body_) {
        frame_->removeWidget(body_);
        body_->deleteLater();
    }
    count_->setText(ReviewStyle::text(RatingPaneText::eligibleCount(overview_)));
    if (!loaded_) {
        auto* reading = label(RatingPaneText::kReading, ReviewStyle::font(12, Weight::regular),
                              ReviewStyle::color(ReviewPalette::muted));
        reading->setAlignment(Qt::AlignCenter);
        reading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        body_ = reading;
    } else {
        body_ = ReviewText::scrollView(cards(), Qt::ScrollBarAlwaysOn);
    }
    // The object name tells the two states apart for lookups such as findChild.
    body_->setObjectName(loaded_ ? "cards" : "reading");
    // The stretch of 1 gives the body all the height the header leaves.
    frame_->addWidget(body_, 1);
}

QWidget* PilotRatingPane::cards() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The 10 pixels at the right keep the cards clear of the edge where the scroll bar sits.
    column->setContentsMargins(0, 0, 10, 12);
    column->setSpacing(8);
    const RatingConfiguration configuration;
    if (!overview_) {
        column->addWidget(noRatingCard());
    } else {
        column->addWidget(topRow(*overview_));
        column->addWidget(makeRatingFlightsCard(*overview_));
        // Progress needs at least two points to show a course, so with none or one the card is
        // left out.
        if (overview_->progress.size() >= 2) column->addWidget(makeRatingProgressCard(*overview_));
    }
    // Shown with or without a rating, so a pilot who has none yet can still read how one comes
    // about. It is built from the default configuration, not from the overview.
    column->addWidget(makeRatingRulesCard(RatingPaneText::componentShares(configuration), configuration));
    // Takes up spare height when the view is taller than the cards, which would otherwise be
    // spread apart.
    column->addStretch(1);
    return content;
}

void PilotRatingPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The half-pixel inset puts the outline on pixel centres: at a width of 300 it runs from 0.5
    // to 299.5, so a line one pixel wide stays crisp and inside the widget.
    barpaint::card(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, ReviewStyle::color(Palette::surface),
                   ReviewStyle::color(Palette::hairline));
}

}  // namespace jovra
