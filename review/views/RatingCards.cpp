/*
 * Turns a rating overview or configuration into finished cards: each make function fills a content
 * widget from top to bottom and hands it to a DetailCard, which the caller then places. The row
 * and tile classes read their data in the constructor and keep no reference to it, so new data
 * means building new cards. Small helpers for columns, fonts and score cells are shared, which
 * keeps the table's header and its rows in line.
 */
#include "review/views/RatingCards.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "review/views/DetailCard.h"
#include "review/views/ProgressChart.h"
#include "review/views/ReviewStyle.h"
#include "review/views/ReviewText.h"
#include "scoring/FlightReviewCopy.h"
#include "scoring/FlightScoreBreakdown.h"
#include "scoring/UnicodeText.h"

namespace jovra {

namespace {
using ReviewStyle::Weight;
using ReviewText::label;

// Header and flight rows both use this width. Three cells take 3 * 64 = 192 pixels at the right
// edge, whatever the length of the names on the left.
constexpr int kScoreColumn = 64;

QColor primary() { return ReviewStyle::color(ReviewPalette::textPrimary); }
QColor secondary() { return ReviewStyle::color(ReviewPalette::textSecondary); }
QColor tertiary() { return ReviewStyle::color(ReviewPalette::textTertiary); }
QFont caption(double tracking = 0) { return ReviewStyle::font(ReviewPalette::captionFont, tracking); }
QFont body11() { return ReviewStyle::font(11, Weight::regular); }

// Installs the layout on the host, which must not have one yet. Margins default to zero in place
// of the style's own, so spacing comes just from the numbers given here.
QVBoxLayout* column(QWidget* host, int spacing, QMargins margins = {}) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// The fixed width makes the column and the right alignment makes digits end at the same place, so
// 7 and 100 line up on their last digit.
QLabel* scoreCell(const std::string& text, const QFont& font, const QColor& colour) {
    auto* cell = label(text, font, colour);
    cell->setFixedWidth(kScoreColumn);
    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

// A flight of the window, ruled off from what is above it.
class FlightRow : public QWidget {
public:
    explicit FlightRow(const PilotRatingOverview::Flight& flight) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 5, 0, 5);
        // Zero spacing, as in the table header: a gap between the cells here would shift the
        // scores away from their column titles.
        row->setSpacing(0);
        auto* names = new QWidget;
        auto* stack = column(names, 2);
        stack->addWidget(label(RatingPaneText::arrival(flight), ReviewStyle::font(12.5, Weight::semibold), primary()));
        stack->addWidget(label(RatingPaneText::flightSubline(flight), caption(), secondary()));
        row->addWidget(names, 0, Qt::AlignBaseline);
        ReviewText::addFlexibleSpace(row, 8);
        // Both fonts have the same size, and the heavier one marks the flight score in the last
        // column against the landing and approach scores that precede it.
        const QFont regular = ReviewStyle::monoFont(12.5, Weight::regular);
        const QFont strong = ReviewStyle::monoFont(12.5, Weight::semibold);
        row->addWidget(scoreCell(FlightReviewCopy::digits(flight.landing), regular, primary()), 0, Qt::AlignBaseline);
        row->addWidget(scoreCell(FlightReviewCopy::digits(flight.approach), regular, primary()), 0, Qt::AlignBaseline);
        row->addWidget(scoreCell(FlightReviewCopy::digits(flight.flight), strong, primary()), 0, Qt::AlignBaseline);
        // The row carries a spoken name and value of its own, so it can be read as one flight
        // instead of as loose numbers without their column titles.
        setAccessibleName(ReviewStyle::text(RatingPaneText::flightAccessibilityLabel(flight)));
        setAccessibleDescription(ReviewStyle::text(RatingPaneText::flightAccessibilityValue(flight)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The line lies within the 5-pixel top margin, clear of the text. Since each row draws its
        // own, the first one also separates the table from its header.
        p.fillRect(QRectF(0, 0, width(), 1), ReviewStyle::color(ReviewPalette::hairlineFaint));
    }
};

// A small figure over its caption on a rounded tile.
class FigureTile : public QWidget {
public:
    // The parameter is the data struct from RatingPaneText, which shares its name with this
    // widget; the qualifier is needed to tell them apart. A missing figure still gets a tile, with
    // its value text dimmed, so the column of tiles keeps its shape.
    explicit FigureTile(const RatingPaneText::FigureTile& tile) {
        auto* stack = column(this, 2, QMargins(8, 6, 8, 6));
        auto* value =
            label(tile.value, ReviewStyle::monoFont(13, Weight::medium), tile.missing ? tertiary() : primary());
        value->setObjectName("value");
        stack->addWidget(value);
        stack->addWidget(label(tile.caption, caption(), secondary(), true));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAccessibleName(ReviewStyle::text(tile.caption));
        setAccessibleDescription(ReviewStyle::text(tile.value));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A filled path has no outline, so the tile is marked off by its surface colour and
        // rounded corners alone.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, ReviewStyle::color(Palette::surface));
    }
};

}  // namespace

QWidget* makeRatingFlightsCard(const PilotRatingOverview& overview) {
    auto* content = new QWidget;
    auto* stack = column(content, 0);

    // Built with the same flexible space and score cells as FlightRow. A change to the columns has
    // to be made in both places.
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(label("ARRIVAL", caption(), tertiary()));
    ReviewText::addFlexibleSpace(header, 8);
    for (const char* name : {"LANDING", "APPROACH", "FLIGHT"})
        header->addWidget(scoreCell(name, caption(), tertiary()));
    stack->addLayout(header);
    stack->addSpacing(4);
    // Rows keep the order of overview.recent. If it is empty, the header is followed directly by
    // the notes.
    for (const auto& flight : overview.recent) stack->addWidget(new FlightRow(flight));
    stack->addSpacing(6);
    // The note brings its own 6 pixels of space after it. Without a note just the 6 pixels above
    // remain, so no double gap appears before the last text.
    if (const auto note = FlightReviewCopy::otherFlightsNote(overview.notScoredInSpan)) {
        auto* text = label(*note, body11(), secondary(), true);
        text->setObjectName("otherFlights");
        stack->addWidget(text);
        stack->addSpacing(6);
    }
    stack->addWidget(label(RatingPaneText::kMiddleValueNote, body11(), secondary(), true));
    return new DetailCard("FLIGHTS USED FOR YOUR RATING", "", content);
}

QWidget* makeRatingProgressCard(const PilotRatingOverview& overview) {
    auto* content = new QWidget;
    auto* stack = column(content, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // The chart takes its points by value and so keeps its own copy, which it needs to work out
    // the scale again on later resizes, when the overview may be gone.
    auto* chart = new ProgressChart(overview.progress);
    chart->setAccessibleName(ReviewStyle::text(RatingPaneText::progressAccessibilityLabel(overview)));
    chart->setAccessibleDescription(ReviewStyle::text(RatingPaneText::progressAccessibilityValue(overview)));
    row->addWidget(chart, 1, Qt::AlignTop);
    auto* figures = new QWidget;
    // The figures keep 170 pixels and the chart gets what is left: in a row 600 wide, 600 - 170 -
    // 10 = 420. Both are aligned to the top, so a taller column of tiles does not move the chart
    // down.
    figures->setFixedWidth(170);
    auto* tiles = column(figures, 6);
    for (const auto& tile : RatingPaneText::progressFigures(overview)) tiles->addWidget(new FigureTile(tile));
    row->addWidget(figures, 0, Qt::AlignTop);
    stack->addLayout(row);
    // The note is added only when the overview has a provisional point, so it does not explain a
    // mark that the chart lacks.
    if (RatingPaneText::hasProvisionalPoint(overview)) {
        auto* note = label(RatingPaneText::kHollowNote, body11(), secondary(), true);
        note->setObjectName("hollowNote");
        stack->addWidget(note);
    }
    return new DetailCard("YOUR PROGRESS", "", content);
}

QWidget* makeRatingRulesCard(const std::vector<RatingPaneText::ComponentShare>& shares,
                             const RatingConfiguration& configuration) {
    auto* content = new QWidget;
    auto* stack = column(content, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Equal stretch factors share the width evenly as long as the contents fit. Three tiles in 616
    // pixels lose two gaps of 8 and get 600 / 3 = 200 each.
    for (const auto& share : shares) {
        auto* tile = new QWidget;
        auto* parts = column(tile, 2);
        parts->addWidget(label(share.share, ReviewStyle::monoFont(15, Weight::medium), primary()));
        parts->addWidget(label(upperCasedText(share.name), caption(), secondary()));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Spoken text uses the name as it came, not the upper-case form on screen, since screen
        // readers may spell out words in capitals.
        tile->setAccessibleName(ReviewStyle::text(share.name + " " + share.share));
        row->addWidget(tile, 1, Qt::AlignTop);
    }
    stack->addLayout(row);
    stack->addWidget(label(FlightReviewCopy::windowNote(configuration), body11(), secondary(), true));
    stack->addSpacing(4);
    stack->addWidget(label(upperCasedText(RatingPaneText::kFlightCounts), caption(1.2), tertiary(), true));
    for (const auto& sentence : FlightReviewCopy::qualifyingEvidence(configuration)) {
        // The bullet is a label of its own beside the sentence, so wrapped lines start under the
        // text and not under the bullet. Top alignment keeps it at the first line when the
        // sentence runs over several.
        auto* bullet = new QHBoxLayout;
        bullet->setSpacing(6);
        bullet->addWidget(label("\u2022", body11(), tertiary()), 0, Qt::AlignTop);
        bullet->addWidget(label(sentence, body11(), secondary(), true), 1);
        stack->addLayout(bullet);
    }
    stack->addSpacing(4);
    stack->addWidget(label(RatingPaneText::kComputedHere, body11(), secondary(), true));
    return new DetailCard("HOW YOUR RATING WORKS", "", content);
}

}  // namespace jovra
