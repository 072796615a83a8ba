#include "flightbar/views/RunwaysPane.h"

#include "flightbar/views/BarPaint.h"
#include "flightbar/views/OverlayButton.h"
#include "flightbar/views/SpokenText.h"
#include "platform/qt/AccessibleRole.h"
#include "platform/qt/PlainText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace jovra {
using namespace barpaint;

namespace {
const QColor secondary = colour(FlightBarStatus::barMutedText);
const QColor rowRule = QColor::fromRgbF(0.49, 0.627, 0.804, 0.09);
constexpr double kColumn = 176;
constexpr double kColumnWidths[] = {78, 68, 68, 36};
constexpr double kRowHeight = 40;
// The detail card's inner rectangle and the top of its runway rows.
constexpr double kCardInsetX = 14, kCardInsetY = 12;
constexpr double kRowsTop = kCardInsetY + 28 + 10 + 1 + 9 + 12 + 5;
constexpr double kFooterHeight = 14;

// One line that shrinks down to `smallest` of its size before it is cut with an ellipsis.
void fitted(QPainter& p, const QRectF& r, int align, const QString& text, QFont f, double smallest) {
    const int floor = static_cast<int>(std::lround(f.pixelSize() * smallest));
    while (QFontMetricsF(f).horizontalAdvance(text) > r.width() && f.pixelSize() > floor) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    p.setFont(f);
    p.drawText(r, align, QFontMetricsF(f).elidedText(text, Qt::ElideRight, r.width()));
}

void columns(QPainter& p, const QRectF& r, const QString (&cells)[4], const QFont& f, const QColor& ink) {
    double x = r.left();
    for (int i = 0; i < 4; ++i) {
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(x, r.top(), kColumnWidths[i], r.height()), Qt::AlignLeft | Qt::AlignVCenter, cells[i]);
        x += kColumnWidths[i] + 8;
    }
}
}  // namespace

RunwaysPane::RunwaysPane(QWidget* parent) : QWidget(parent) {
    AccessibleRole::set(this, QAccessible::Pane);
    for (SpokenText** text : {&wind_, &detail_, &message_, &footer_}) *text = new SpokenText(this);
}

void RunwaysPane::present(const RunwaysPaneModel& model) {
    if (model.shownIdent != model_.shownIdent) scroll_ = 0;
    model_ = model;
    scroll_ = std::clamp(scroll_, 0.0, maxScroll());
    // Ask for the shown airport's details when it is first shown and whenever it changes.
    if (!model_.placeholder && model_.shownIdent != lastShown_) {
        lastShown_ = model_.shownIdent;
        if (onShow) onShow(model_.shownIdent);
    }
    placeReadouts();
    update();
}

void RunwaysPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeReadouts();
}

void RunwaysPane::placeReadouts() {
    const bool listed = !model_.placeholder;
    while (airports_.size() < model_.airports.size()) {
        auto* button = new OverlayButton({}, 9, this);
        // One airport is shown at a time, as one radio button of a group is on.
        button->setCheckable(true);
        button->setAutoExclusive(true);
        const std::size_t i = airports_.size();
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (i < model_.airports.size() && onSelect) onSelect(model_.airports[i].ident);
        });
        airports_.push_back(button);
    }
    for (std::size_t i = 0; i < airports_.size(); ++i) {
        const bool shown = listed && i < model_.airports.size();
        airports_[i]->setVisible(shown);
        if (!shown) continue;
        const auto& a = model_.airports[i];
        airports_[i]->setGeometry(airportRect(i).toAlignedRect());
        const QString name = qtext(RunwaysPaneModel::spoken(a));
        // Placed at every redraw; a reader is told only of a change.
        if (name != airports_[i]->accessibleName()) airports_[i]->setAccessibleName(name);
        PlainText::setHelp(airports_[i], qtext(a.help));
        if (a.selected) airports_[i]->setChecked(true);
    }
    while (rows_.size() < model_.rows.size()) rows_.push_back(new SpokenText(this));
    const QRectF view = rowsViewport();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRectF where = i < model_.rows.size() ? rowRect(i).intersected(view) : QRectF();
        rows_[i]->setVisible(listed && !where.isEmpty());
        if (rows_[i]->isVisibleTo(this)) rows_[i]->say(qtext(RunwaysPaneModel::spoken(model_.rows[i])), where);
    }
    const QRectF detail(kColumn + 8, 0, width() - kColumn - 8, height());
    wind_->setVisible(listed);
    detail_->setVisible(listed);
    footer_->setVisible(listed);
    wind_->say(qtext(model_.windSpoken()), windRect());
    detail_->say(qtext(model_.detailSpoken()),
                 QRectF(detail.left() + kCardInsetX, kCardInsetY, detail.width() - 2 * kCardInsetX, 28));
    footer_->say(RunwaysPaneModel::footer, QRectF(detail.left() + kCardInsetX, height() - kCardInsetY - kFooterHeight,
                                                  detail.width() - 2 * kCardInsetX, kFooterHeight));
    const auto message = model_.placeholder ? model_.placeholder : model_.noRunwaysMessage;
    message_->setVisible(message.has_value());
    if (message) message_->say(qtext(*message), model_.placeholder ? QRectF(rect()) : view);
}

QRectF RunwaysPane::airportRect(std::size_t i) const { return QRectF(0, 22 + i * (44 + 6), kColumn, 44); }

QRectF RunwaysPane::windRect() const { return QRectF(0, height() - 62, kColumn, 62); }

QRectF RunwaysPane::rowsViewport() const {
    const double left = kColumn + 8 + kCardInsetX;
    const double bottom = height() - kCardInsetY - kFooterHeight - 4;
    return QRectF(left, kRowsTop, width() - left - kCardInsetX, std::max(0.0, bottom - kRowsTop));
}

QRectF RunwaysPane::rowRect(std::size_t i) const {
    const QRectF view = rowsViewport();
    return QRectF(view.left(), view.top() + i * kRowHeight - scroll_, view.width(), kRowHeight);
}

double RunwaysPane::maxScroll() const {
    return std::max(0.0, model_.rows.size() * kRowHeight - rowsViewport().height());
}

void RunwaysPane::wheelEvent(QWheelEvent* event) {
    if (model_.placeholder || !rowsViewport().contains(event->position())) return;
    // A wheel notch moves one row; a touchpad's pixel delta moves by its own distance.
    const double by = event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 * kRowHeight
                                                   : static_cast<double>(event->pixelDelta().y());
    scroll_ = std::clamp(scroll_ - by, 0.0, maxScroll());
    placeReadouts();
    update();
}

void RunwaysPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (model_.placeholder) {
        emptyPane(p, rect(), RunwaysPaneModel::title, qtext(*model_.placeholder));
        return;
    }
    // Left column: NEARBY, the airport buttons, the wind card at the bottom.
    p.setFont(barFont(9.5, QFont::Bold, false, 1.5));
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(2, 2, kColumn - 4, 14), Qt::AlignLeft | Qt::AlignVCenter, "NEARBY");
    for (std::size_t i = 0; i < model_.airports.size(); ++i) {
        const auto& a = model_.airports[i];
        const QRectF r = airportRect(i);
        if (a.selected)
            card(p, r, 9, colour(Palette::jovra, 0.13), colour(Palette::jovra, 0.55));
        else
            card(p, r, 9, colour(Palette::surface), colour(Palette::hairline));
        p.setFont(barFont(12, QFont::DemiBold));
        const double distanceWidth =
            std::max(QFontMetricsF(p.font()).horizontalAdvance(qtext(a.distance)),
                     QFontMetricsF(barFont(9.5, QFont::Normal, true)).horizontalAdvance(qtext(a.bearing)));
        p.setPen(colour(Palette::text));
        fitted(p, QRectF(r.left() + 12, r.top(), r.width() - 24 - distanceWidth - 6, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, qtext(a.ident), barFont(14, QFont::Black, false, 0.8), 0.7);
        p.setFont(barFont(12, QFont::DemiBold));
        p.drawText(QRectF(r.left(), r.top() + 6, r.width() - 12, 16), Qt::AlignRight | Qt::AlignVCenter,
                   qtext(a.distance));
        p.setFont(barFont(9.5, QFont::Normal, true));
        p.setPen(secondary);
        p.drawText(QRectF(r.left(), r.top() + 23, r.width() - 12, 14), Qt::AlignRight | Qt::AlignVCenter,
                   qtext(a.bearing));
    }
    const QRectF wind = windRect();
    card(p, wind, 9, colour(Palette::surface), colour(Palette::hairline));
    p.setFont(barFont(9, QFont::Bold, false, 1.4));
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(wind.left() + 10, wind.top() + 8, wind.width() - 20, 12), Qt::AlignLeft,
               RunwaysPaneModel::windTitle);
    p.setFont(barFont(14, QFont::DemiBold));
    p.setPen(colour(Palette::text));
    p.drawText(QRectF(wind.left() + 10, wind.top() + 22, wind.width() - 20, 18), Qt::AlignLeft, qtext(model_.windText));
    p.setFont(barFont(9.5, QFont::Normal, true));
    p.setPen(secondary);
    p.drawText(QRectF(wind.left() + 10, wind.top() + 42, wind.width() - 20, 13), Qt::AlignLeft,
               qtext(model_.weatherLine));

    // Detail card.
    const QRectF detail(kColumn + 8, 0, width() - kColumn - 8, height());
    card(p, detail, 9, colour(Palette::surface), colour(Palette::hairline));
    const QRectF inner = detail.adjusted(kCardInsetX, kCardInsetY, -kCardInsetX, -kCardInsetY);
    const QFont identFont = barFont(22, QFont::Black, false, 0.9);
    p.setFont(identFont);
    p.setPen(colour(Palette::text));
    const double identWidth = QFontMetricsF(identFont).horizontalAdvance(qtext(model_.shownIdent));
    p.drawText(QRectF(inner.left(), inner.top(), identWidth + 2, 28), Qt::AlignLeft | Qt::AlignBottom,
               qtext(model_.shownIdent));
    p.setPen(secondary);
    fitted(p, QRectF(inner.left() + identWidth + 12, inner.top(), inner.width() - identWidth - 12, 25),
           Qt::AlignLeft | Qt::AlignBottom, qtext(model_.header), barFont(11, QFont::Normal, true), 0.75);
    double y = inner.top() + 28 + 10;
    p.fillRect(QRectF(inner.left(), y, inner.width(), 1), colour(Palette::hairline));
    y += 1 + 9;
    const QFont headerFont = barFont(9.5, QFont::Normal, true, 0.8);
    const auto& titles = RunwaysPaneModel::columns;
    const QString headers[4] = {titles[0], titles[1], titles[2], titles[3]};
    columns(p, QRectF(inner.left(), y, inner.width(), 12), headers, headerFont, colour(Palette::dim));
    p.drawText(QRectF(inner.left() + 78 + 68 + 68 + 36 + 32, y, 120, 12), Qt::AlignLeft | Qt::AlignVCenter, titles[4]);
    y += 12 + 5;
    const double footerTop = inner.bottom() - kFooterHeight;
    if (model_.noRunwaysMessage) {
        p.setFont(barFont(12, QFont::Normal));
        p.setPen(secondary);
        p.drawText(QRectF(inner.left(), y + 10, inner.width(), 16), Qt::AlignLeft, qtext(*model_.noRunwaysMessage));
    }
    p.save();
    p.setClipRect(rowsViewport());
    const QFont rowFont = barFont(12, QFont::Normal, true);
    for (std::size_t i = 0; i < model_.rows.size(); ++i) {
        const auto& row = model_.rows[i];
        const QRectF r = rowRect(i);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), rowRule);
        p.setPen(colour(Palette::text));
        fitted(p, QRectF(r.left(), r.top(), 78, 40), Qt::AlignLeft | Qt::AlignVCenter, qtext(row.rwy),
               barFont(14, QFont::Bold), 0.7);
        p.setFont(rowFont);
        p.drawText(QRectF(r.left() + 86, r.top(), 68, 40), Qt::AlignLeft | Qt::AlignVCenter, qtext(row.hdg));
        p.drawText(QRectF(r.left() + 162, r.top(), 68, 40), Qt::AlignLeft | Qt::AlignVCenter, qtext(row.length));
        p.setPen(secondary);
        p.drawText(QRectF(r.left() + 238, r.top(), 36, 40), Qt::AlignLeft | Qt::AlignVCenter, qtext(row.width));
        const QColor windInk = toneColour(row.windTone);
        p.setPen(Qt::NoPen);
        p.setBrush(windInk);
        p.drawEllipse(QRectF(r.left() + 282, r.center().y() - 3, 6, 6));
        p.setPen(windInk);
        fitted(p, QRectF(r.left() + 294, r.top(), r.width() - 294, 40), Qt::AlignLeft | Qt::AlignVCenter,
               qtext(row.wind), barFont(11.5, QFont::Normal, true), 0.75);
    }
    p.restore();
    p.setPen(colour(Palette::dim));
    fitted(p, QRectF(inner.left(), footerTop, inner.width(), kFooterHeight), Qt::AlignLeft | Qt::AlignVCenter,
           RunwaysPaneModel::footer, barFont(10.5, QFont::Normal), 0.8);
}

}  // namespace jovra
