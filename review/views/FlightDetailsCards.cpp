#include "review/views/FlightDetailsCards.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/qt/AccessibleRole.h"
#include "review/FlightDetailsFigures.h"
#include "review/views/DetailCard.h"
#include "review/views/LedgerRow.h"
#include "review/views/MetricCell.h"
#include "review/views/ReviewStyle.h"
#include "scoring/FlightReviewCopy.h"

namespace jovra {

namespace F = FlightDetailsFigures;
using Weight = ReviewStyle::Weight;

namespace {
// The platform's text styles in points.
constexpr double kCallout = 12;
constexpr double kFootnote = 10;
constexpr double kBody = 13;
constexpr double kTitle3 = 15;

QLabel* text(const std::string& words, const QFont& font, Rgba ink, bool wraps = true) {
    auto* label = new QLabel(ReviewStyle::text(words));
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Maximum, QSizePolicy::Minimum);
    ReviewStyle::setInk(*label, ReviewStyle::color(ink));
    return label;
}

QLabel* heading(const std::string& words, Rgba ink) {
    return text(words, ReviewStyle::font(ReviewPalette::labelFont, 1.5), ink, false);
}

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A large number with its unit on one baseline; the number shrinks down to `minimumScale`
// before the row is cut.
class Readout : public QWidget {
public:
    Readout(const std::string& value, const std::string& unit, double points, double minimumScale, const QString& name,
            const QString& spoken)
        : value_(ReviewStyle::text(value)), unit_(ReviewStyle::text(unit)), points_(points), minimum_(minimumScale) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(static_cast<int>(QFontMetricsF(valueFont(1)).height()));
        AccessibleRole::set(this, QAccessible::StaticText);
        // Read as it shows, what it is and its value together, as the bar's readouts are.
        setAccessibleName(name + " " + spoken);
        setAccessibleDescription(spoken);
    }
    QSize sizeHint() const override { return {static_cast<int>(rowWidth(1)) + 1, height()}; }
    QSize minimumSizeHint() const override { return {static_cast<int>(rowWidth(minimum_)) + 1, height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        double scale = 1;
        if (rowWidth(1) > width()) scale = std::max(minimum_, width() / rowWidth(1));
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double baseline = QFontMetricsF(valueFont(1)).ascent();
        p.setFont(valueFont(scale));
        p.setPen(ReviewStyle::color(ReviewPalette::textPrimary));
        const double w = ReviewStyle::drawTabular(p, 0, baseline, value_);
        p.setFont(ReviewStyle::font(ReviewPalette::monoFont));
        p.setPen(ReviewStyle::color(ReviewPalette::textSecondary));
        p.drawText(QPointF(w + 5, baseline), unit_);
    }

private:
    QFont valueFont(double scale) const { return ReviewStyle::font(points_ * scale, Weight::regular); }
    double rowWidth(double scale) const {
        return ReviewStyle::tabularWidth(valueFont(scale), value_) + 5 +
               QFontMetricsF(ReviewStyle::font(ReviewPalette::monoFont)).horizontalAdvance(unit_);
    }

    QString value_;
    QString unit_;
    double points_;
    double minimum_;
};

QWidget* metricGrid(const std::vector<F::Cell>& cells, int topPadding) {
    auto* grid = new QWidget;
    auto* layout = new MetricGridLayout(grid);
    layout->setContentsMargins(0, topPadding, 0, 0);
    for (const auto& cell : cells) layout->addWidget(new MetricCell(cell.label, cell.value, cell.unit));
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return grid;
}

QWidget* cardBody(QVBoxLayout*& layout) {
    auto* body = new QWidget;
    layout = column(body, 6);
    return body;
}

// One line of the score breakdown: label, measured value, and the effect in a column.
QWidget* scoreRow(const F::ScoreRow& row) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const Rgba ink = row.emphasised ? ReviewPalette::textPrimary : ReviewPalette::textSecondary;
    layout->addWidget(
        text(row.label, ReviewStyle::font(kCallout, row.emphasised ? Weight::semibold : Weight::regular), ink, false),
        0, Qt::AlignBaseline);
    layout->addStretch(1);
    if (!row.measured.empty())
        layout->addWidget(
            text(row.measured, ReviewStyle::font(ReviewPalette::monoFont), ReviewPalette::textSecondary, false), 0,
            Qt::AlignBaseline);
    auto* effect = text(row.effect, ReviewStyle::font(kBody, row.emphasised ? Weight::semibold : Weight::regular),
                        ReviewPalette::textPrimary, false);
    effect->setMinimumWidth(36);
    effect->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(effect, 0, Qt::AlignBaseline);
    widget->setAccessibleName(ReviewStyle::text(row.label + " " + row.measured + " " + row.effect));
    return widget;
}

QWidget* breakdownView(const FlightScoreBreakdown& scores) {
    const auto rows = F::breakdown(scores);
    auto* view = new QWidget;
    auto* layout = column(view, 5);
    for (const auto& row : rows.landing) layout->addWidget(scoreRow(row));
    if (rows.limitNote)
        layout->addWidget(
            text(*rows.limitNote, ReviewStyle::font(kFootnote, Weight::regular), ReviewPalette::textTertiary));
    for (const auto& row : rows.approach) layout->addWidget(scoreRow(row));
    auto* line = text(rows.flightLine, ReviewStyle::font(kFootnote, Weight::regular), ReviewPalette::textTertiary);
    line->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(line);
    return view;
}

// A toggle and the section it opens; the state goes back to the screen on every click.
void addDisclosure(QVBoxLayout* layout, std::function<std::string(bool)> title, bool open, const QFont& font,
                   QWidget* section, std::function<void(bool)> toggled) {
    auto* toggle = new DisclosureButton(title(open), open, font);
    section->setVisible(open);
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [=] {
        const bool now = !toggle->expanded();
        toggle->setState(title(now), now);
        section->setVisible(now);
        if (toggled) toggled(now);
    });
    layout->addWidget(toggle, 0, Qt::AlignLeft);
    layout->addWidget(section);
}
}  // namespace

namespace FlightDetailsCards {

QWidget* landing(const PilotReview::FlightDetails& details) {
    QVBoxLayout* layout = nullptr;
    auto* body = cardBody(layout);
    if (const auto missing = F::landingMissing(details.debrief)) {
        layout->addWidget(text(*missing, ReviewStyle::font(kCallout, Weight::regular), ReviewPalette::textTertiary));
    } else {
        auto* readout = new QWidget;
        auto* stack = column(readout, 2);
        stack->addWidget(heading("TOUCHDOWN V/S", ReviewPalette::textTertiary));
        stack->addWidget(new Readout(F::touchdownReadout(details.debrief), "FPM", 36, 0.5, "Touchdown vertical speed",
                                     ReviewStyle::text(F::touchdownSpoken(details.debrief))));
        layout->addWidget(readout);
        layout->addWidget(metricGrid(F::landingCells(details.debrief, details.bounced), 6));
    }
    return new DetailCard("LANDING", F::landingCaption(details.profile), body);
}

QWidget* takeoff(const PilotReview::FlightDetails& details) {
    QVBoxLayout* layout = nullptr;
    auto* body = cardBody(layout);
    if (const auto missing = F::takeoffMissing(details.debrief))
        layout->addWidget(text(*missing, ReviewStyle::font(kCallout, Weight::regular), ReviewPalette::textTertiary));
    else
        layout->addWidget(metricGrid(F::takeoffCells(details.debrief), 0));
    return new DetailCard("TAKEOFF", F::takeoffCaption(details.profile), body);
}

QWidget* pilotRating(const PilotReview::FlightDetails& details, bool showingWhy, std::function<void(bool)> toggled) {
    QVBoxLayout* layout = nullptr;
    auto* body = cardBody(layout);
    if (const auto block = F::ratingBlock(details.rating)) {
        layout->addWidget(heading(block->heading, ReviewPalette::textSecondary));
        if (block->rating)
            layout->addWidget(new Readout(FlightReviewCopy::digits(*block->rating), "/ 100", 30, 1,
                                          "Pilot rating after this flight",
                                          ReviewStyle::text(F::ratingSpoken(*block->rating))));
        layout->addWidget(
            text(block->text, ReviewStyle::font(kCallout, Weight::regular), ReviewPalette::textSecondary));
        if (block->note)
            layout->addWidget(
                text(*block->note, ReviewStyle::font(ReviewPalette::captionFont), ReviewPalette::textTertiary));
    }
    if (details.breakdown) {
        auto* section = new QWidget;
        auto* stack = column(section, 8);
        stack->setContentsMargins(0, 8, 0, 0);
        stack->addWidget(heading("THIS FLIGHT", ReviewPalette::textTertiary));
        auto* scores = new QWidget;
        auto* row = new QHBoxLayout(scores);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        for (const auto& cell : F::scoreCells(*details.breakdown))
            row->addWidget(new MetricCell(cell.label, cell.value, cell.unit), 1, Qt::AlignTop);
        stack->addWidget(scores);
        addDisclosure(
            stack, [](bool) { return std::string("Why this score?"); }, showingWhy,
            ReviewStyle::font(kCallout, Weight::regular), breakdownView(*details.breakdown), std::move(toggled));
        layout->addWidget(section);
    }
    return new DetailCard("PILOT RATING", "", body);
}

QWidget* flight(const PilotReview::FlightDetails& details) {
    auto* body = new QWidget;
    auto* layout = column(body, 0);
    for (const auto& row : F::ledgerRows(details.debrief)) layout->addWidget(new LedgerRow(row, false));
    return new DetailCard("FLIGHT", "", body);
}

QWidget* debrief(const PilotReview::FlightDetails& details, bool showingEvidence, std::function<void(bool)> toggled) {
    QVBoxLayout* layout = nullptr;
    auto* body = cardBody(layout);
    if (!details.text || !details.evidence) return new DetailCard("JOVRA DEBRIEF", "", body);
    const auto& words = *details.text;
    layout->addWidget(text(words.headline, ReviewStyle::font(kTitle3, Weight::semibold), ReviewPalette::textPrimary));
    layout->addWidget(
        text(words.explanation, ReviewStyle::font(kCallout, Weight::regular), ReviewPalette::textSecondary));
    if (const auto note = FlightReviewCopy::notCountedNote(*details.evidence))
        layout->addWidget(text(*note, ReviewStyle::font(kFootnote, Weight::regular), ReviewPalette::warning));

    auto* next = new QWidget;
    auto* nextStack = column(next, 3);
    nextStack->setContentsMargins(0, 2, 0, 0);
    nextStack->addWidget(heading("NEXT FLIGHT", ReviewPalette::textTertiary));
    nextStack->addWidget(
        text(words.nextFlight, ReviewStyle::font(kCallout, Weight::regular), ReviewPalette::textPrimary));
    layout->addWidget(next);

    auto* evidence = new QWidget;
    auto* lines = column(evidence, 3);
    for (const auto& line : F::evidenceRows(details.debrief, *details.evidence))
        lines->addWidget(
            text("\u00b7 " + line, ReviewStyle::font(ReviewPalette::captionFont), ReviewPalette::textSecondary));
    addDisclosure(layout, F::evidenceToggleTitle, showingEvidence, ReviewStyle::font(ReviewPalette::captionFont),
                  evidence, std::move(toggled));

    auto* basis = text("Based on JOVRA-recorded flight data", ReviewStyle::font(ReviewPalette::captionFont),
                       ReviewPalette::textTertiary);
    basis->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(basis);
    return new DetailCard("JOVRA DEBRIEF", "", body);
}

QWidget* footer(const PilotReview::FlightDetails& details) {
    auto* footer = new QWidget;
    auto* layout = column(footer, 2);
    const auto lines = F::footerLines(details.debrief);
    for (const auto& line : lines)
        layout->addWidget(text(line, ReviewStyle::font(ReviewPalette::captionFont), ReviewPalette::textTertiary));
    footer->setAccessibleName(ReviewStyle::text(lines[0] + " " + lines[1] + " " + lines[2]));
    return footer;
}

}  // namespace FlightDetailsCards

DisclosureButton::DisclosureButton(const std::string& title, bool expanded, const QFont& font, QWidget* parent)
    : QAbstractButton(parent), expanded_(expanded) {
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setState(title, expanded);
}

void DisclosureButton::setState(const std::string& title, bool expanded) {
    setText(ReviewStyle::text(title));
    setAccessibleName(text());
    expanded_ = expanded;
    updateGeometry();
    update();
}

QSize DisclosureButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(metrics.horizontalAdvance(text()) + 6 + 9) + 1, static_cast<int>(metrics.height()) + 1};
}

void DisclosureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = ReviewStyle::color(ReviewPalette::accentSoft);
    const QFontMetricsF metrics(font());
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QPointF(0, baseline), text());
    // The chevron: up while open, down while closed.
    const double x = metrics.horizontalAdvance(text()) + 6;
    const double mid = height() / 2.0;
    const double dy = expanded_ ? -2 : 2;
    QPainterPath chevron;
    chevron.moveTo(x, mid - dy);
    chevron.lineTo(x + 4, mid + dy);
    chevron.lineTo(x + 8, mid - dy);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

MetricGridLayout::MetricGridLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(10);
}

MetricGridLayout::~MetricGridLayout() {
    for (auto* item : items_) delete item;
}

void MetricGridLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* MetricGridLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* MetricGridLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    auto* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int MetricGridLayout::columns(int width) const {
    const QMargins m = contentsMargins();
    return F::metricColumns(width - m.left() - m.right(), count());
}

QSize MetricGridLayout::sizeHint() const {
    int w = 0;
    for (auto* item : items_) w += std::max(64, item->sizeHint().width()) + 10;
    return {std::max(64, w - 10), heightForWidth(std::max(64, w - 10))};
}

// The height comes from heightForWidth; a minimum taken at the narrowest width would keep
// the scroll area as tall as a one-column grid.
QSize MetricGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    int h = 0;
    for (auto* item : items_) h = std::max(h, item->sizeHint().height());
    return {64 + m.left() + m.right(), h + m.top() + m.bottom()};
}

int MetricGridLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void MetricGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int MetricGridLayout::place(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const int cols = columns(rect.width());
    const int inner = rect.width() - m.left() - m.right();
    const double colWidth = (inner - 10.0 * (cols - 1)) / cols;
    int y = rect.top() + m.top();
    for (std::size_t first = 0; first < items_.size(); first += static_cast<std::size_t>(cols)) {
        int rowHeight = 0;
        for (std::size_t i = first; i < std::min(items_.size(), first + static_cast<std::size_t>(cols)); ++i)
            rowHeight = std::max(rowHeight, items_[i]->sizeHint().height());
        if (apply)
            for (std::size_t i = first; i < std::min(items_.size(), first + static_cast<std::size_t>(cols)); ++i) {
                const int x =
                    rect.left() + m.left() + static_cast<int>((colWidth + 10) * static_cast<double>(i - first));
                items_[i]->setGeometry(QRect(x, y, static_cast<int>(colWidth), rowHeight));
            }
        y += rowHeight + 10;
    }
    return y - (items_.empty() ? 0 : 10) + m.bottom() - rect.top();
}

}  // namespace jovra
