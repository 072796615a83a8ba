/*
 * Shows the status row and, while the model is expanded, the tab row with one pane under it.
 * present() stores the application state, sets the buttons and the current pane from the model,
 * then lays out the row and asks for a repaint. The chips are painted, not widgets; SpokenText and
 * OverlayButton children lie over the same rectangles to make them readable and clickable. Layout
 * and painting both get those rectangles from chipRow(), which needs the buttons to be in place.
 * Clicks change the model or go out through the actions, and the result shows at the next
 * present().
 */
#include "flightbar/views/FlightBarView.h"

#include "flightbar/FlightBarStatus.h"
#include "flightbar/FlightInstruments.h"
#include "flightbar/MapPaneState.h"
#include "flightbar/RunwaysPaneModel.h"
#include "flightbar/views/BarButton.h"
#include "flightbar/views/BarPaint.h"
#include "flightbar/views/InstrumentsPane.h"
#include "flightbar/views/MapPane.h"
#include "flightbar/views/OverlayButton.h"
#include "flightbar/views/RunwaysPane.h"
#include "flightbar/views/SpokenText.h"
#include "platform/qt/AccessibleRole.h"
#include "platform/qt/PlainText.h"

#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

namespace jovra {
using namespace barpaint;
using Pane = FlightBarModel::Pane;

namespace {

constexpr double kPaneHeight = 282;
// Gives the tabs their order: tabs_[i] selects kPanes[i], so the array must keep as many entries
// as there are tab buttons.
constexpr Pane kPanes[] = {Pane::flight, Pane::map, Pane::runways, Pane::review};

// The review tab's stand-in until the Pilot Review supplies its pane.
class ReviewPlaceholder : public QWidget {
public:
    explicit ReviewPlaceholder(QWidget* parent) : QWidget(parent) {
        // Read as it shows, the title and the message together: never as a filler.
        AccessibleRole::set(this, QAccessible::StaticText);
        setAccessibleName(QString(kTitle) + " " + kMessage);
        setAccessibleDescription(kMessage);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        emptyPane(p, rect(), kTitle, kMessage);
    }

private:
    static constexpr const char* kTitle = "PILOT REVIEW";
    static constexpr const char* kMessage = "Your recorded flights and pilot rating appear here.";
};

}  // namespace

FlightBarView::FlightBarView(FlightBarModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground);
    statusText_ = new SpokenText(this);
    secondText_ = new SpokenText(this);
    // Lies over the painted second chip and takes its clicks. It stays hidden until layoutRow()
    // finds a chip that opens the review.
    recorded_ = new OverlayButton({}, 11, this);
    recorded_->hide();
    connect(recorded_, &QAbstractButton::clicked, this, [this] {
        if (actions_.openReview) actions_.openReview();
    });
    primary_ = new BarButton(BarButton::Style::caption, this);
    pause_ = new BarButton(BarButton::Style::caption, this);
    expand_ = new BarButton(BarButton::Style::icon, this);
    hide_ = new BarButton(BarButton::Style::icon, this);
    hide_->setIcon("eye.slash", FlightBarStatus::hideHelpText);
    connect(primary_, &QAbstractButton::clicked, this, [this] {
        if (actions_.primary) actions_.primary();
    });
    connect(pause_, &QAbstractButton::clicked, this, [this] {
        if (actions_.togglePause) actions_.togglePause();
    });
    connect(expand_, &QAbstractButton::clicked, this, [this] {
        if (actions_.toggleExpanded) actions_.toggleExpanded();
    });
    connect(hide_, &QAbstractButton::clicked, this, [this] {
        if (actions_.hide) actions_.hide();
    });

    for (int i = 0; i < 4; ++i) {
        tabs_[i] = new BarButton(BarButton::Style::tab, this);
        // The click changes the model and nothing else; the tab's selected look follows in
        // present(). The index is captured by value because the loop variable is gone by the time
        // of a click.
        connect(tabs_[i], &QAbstractButton::clicked, this, [this, i] { model_.setPane(kPanes[i]); });
    }
    pin_ = new BarButton(BarButton::Style::pin, this);
    PlainText::setHelp(pin_, FlightBarStatus::pinHelpText);
    connect(pin_, &QAbstractButton::clicked, this, [this] { model_.setPinned(!model_.pinned()); });

    panes_ = new QStackedWidget(this);
    instruments_ = new InstrumentsPane(panes_);
    map_ = new MapPane(panes_);
    runways_ = new RunwaysPane(panes_);
    review_ = new ReviewPlaceholder(panes_);
    for (QWidget* pane :
         {static_cast<QWidget*>(instruments_), static_cast<QWidget*>(map_), static_cast<QWidget*>(runways_), review_}) {
        // The stack becomes the parent of its pages. present() picks a page by pointer, so the
        // order of adding does not decide what shows.
        panes_->addWidget(pane);
    }
    // A screen reader names each pane as its tab does.
    instruments_->setAccessibleName(qtext(FlightBarModel::title(Pane::flight)));
    map_->setAccessibleName(qtext(FlightBarModel::title(Pane::map)));
    runways_->setAccessibleName(qtext(FlightBarModel::title(Pane::runways)));
    map_->onZoom = [this](bool zoomIn) {
        if (actions_.zoomMap) actions_.zoomMap(zoomIn);
    };
    runways_->onSelect = [this](const std::string& ident) { model_.setRunwaysAirport(ident); };
    runways_->onShow = [this](const std::string& ident) {
        if (actions_.showAirport) actions_.showAirport(ident);
    };
}

void FlightBarView::setReviewPane(QWidget* pane) {
    // The index must be read before the removal, after which indexOf() would return -1.
    const int index = panes_->indexOf(review_);
    panes_->removeWidget(review_);
    // Removing a page from the stack does not delete it. Deferring the deletion lets events
    // already under way for the old pane finish.
    review_->deleteLater();
    review_ = pane;
    // The stack takes over the new pane as its child, so the caller must not delete it.
    panes_->insertWidget(index, pane);
    // Removing the current page makes the stack choose another, so the right one is selected again
    // from the stored state.
    present(app_);
}

// The selected tab alone is not enough: a collapsed bar or a hidden window also means that the map
// is not on screen.
bool FlightBarView::mapShowing() const { return model_.expanded() && model_.pane() == Pane::map && isVisible(); }

void FlightBarView::present(const AppState& app) {
    // Kept because layoutRow() and paintEvent() work out the chips again later, with no caller at
    // hand to pass the state.
    app_ = app;
    // Judged against the model's clock, so the same flight data can turn from fresh to not fresh
    // between two calls.
    const bool fresh = FlightBarStatus::xplaneFresh(model_.flight(), model_.now());
    const auto display = FlightBarStatus::display(app, fresh);
    primary_->setCaption(display.primary, display.primaryTone, !display.primaryTone, false);
    primary_->setEnabled(display.primaryEnabled);
    PlainText::setHelp(primary_, qtext(FlightBarStatus::primaryHelpText(app)));
    pause_->setCaption(display.pause, std::nullopt, false, display.pauseFilled);
    pause_->setEnabled(display.pauseEnabled);
    PlainText::setHelp(pause_, qtext(FlightBarStatus::pauseHelpText(app)));
    expand_->setIcon(FlightBarStatus::expandSymbol(model_.expanded()),
                     FlightBarStatus::expandHelpText(model_.expanded()));

    const bool expanded = model_.expanded();
    for (int i = 0; i < 4; ++i) {
        tabs_[i]->setTab(FlightBarModel::title(kPanes[i]), model_.pane() == kPanes[i]);
        tabs_[i]->setVisible(expanded);
    }
    pin_->setPin(model_.pinned());
    pin_->setVisible(expanded);
    panes_->setVisible(expanded);
    // A collapsed bar skips the panes. Each is filled when it is the selected one, so a pane just
    // switched to gets current data here before it is shown.
    if (expanded) {
        const auto& flight = model_.flight();
        switch (model_.pane()) {
        case Pane::flight:
            instruments_->present(
                FlightInstruments::make(flight.telemetry, FlightInstruments::isStale(flight, model_.now())));
            panes_->setCurrentWidget(instruments_);
            break;
        case Pane::map:
            // Inputs first, so a map that appears now follows the aircraft at once.
            map_->present(FlightMapInputs::from(flight));
            panes_->setCurrentWidget(map_);
            break;
        case Pane::runways:
            runways_->present(RunwaysPaneModel::make(flight, model_.runwaysAirport()));
            panes_->setCurrentWidget(runways_);
            break;
        case Pane::review: panes_->setCurrentWidget(review_); break;
        }
    }
    // Must follow the captions and tabs set above, because the layout takes its widths from their
    // size hints.
    layoutRow();
    update();
}

void FlightBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The buttons are anchored to the right edge, so a new width moves them and changes the room
    // left for the chips.
    layoutRow();
}

void FlightBarView::layoutRow() {
    const double row = model_.rowHeight();
    const int buttonTop = static_cast<int>(std::lround((row - 24) / 2));
    // Runs leftward from the right edge. In a bar 700 wide, hide_ lands at 666 and expand_ at 636;
    // after the gap for the separator, pause_ ends at 621. A pause_ 60 wide then starts at 561,
    // and primary_ ends at 555.
    int x = width() - 10;
    for (BarButton* b : {hide_, expand_}) {
        x -= 24;
        b->setGeometry(x, buttonTop, 24, 24);
        x -= 6;
    }
    x -= 3 + 6;  // the separator with a point either side
    for (BarButton* b : {pause_, primary_}) {
        const int w = b->sizeHint().width();
        x -= w;
        b->setGeometry(x, buttonTop, w, 24);
        x -= 6;
    }
    const int areaTop = static_cast<int>(std::lround(row)) + 10;
    // The 12 is the side margin, the same as for the panes; the 2 is the inset of the capsule
    // painted around the tabs.
    int tx = 12 + 2;
    for (BarButton* tab : tabs_) {
        const int w = tab->sizeHint().width();
        tab->setGeometry(tx, areaTop + 2, w, 22);
        tx += w + 2;
    }
    const int pinWidth = pin_->sizeHint().width();
    pin_->setGeometry(width() - 12 - pinWidth, areaTop + 1, pinWidth, 24);
    panes_->setGeometry(12, areaTop + 26 + 10, width() - 24, static_cast<int>(kPaneHeight));

    const bool fresh = FlightBarStatus::xplaneFresh(model_.flight(), model_.now());
    const auto display = FlightBarStatus::display(app_, fresh);
    // The spoken text goes away together with the painted chip, so a screen reader does not find
    // words that are not shown.
    statusText_->setVisible(display.chip.has_value());
    if (display.chip) {
        statusText_->say(qtext(*display.chip), statusChipRect());
        PlainText::setHelp(statusText_, qtext(FlightBarStatus::helpText(app_)));
    }
    const auto box = FlightBarStatus::blackBoxChip(model_.review(), fresh);
    const bool opensReview = box && box->opensReview;
    // Exactly one of the two widgets covers the second chip: the button when the chip opens the
    // review, otherwise plain spoken text.
    recorded_->setVisible(opensReview);
    secondText_->setVisible(!opensReview);
    if (opensReview) {
        // toAlignedRect() rounds outward, so the clickable area covers the whole chip even when
        // its edges fall on fractions.
        recorded_->setGeometry(secondChipRect().toAlignedRect());
        recorded_->setAccessibleName(qtext(box->text));
        PlainText::setHelp(recorded_, qtext(FlightBarStatus::blackBoxHelpText(*box)));
    } else {
        // With no black-box chip, the X-Plane label takes the second place, the same choice as in
        // chipRow() and paintEvent(). The three must stay alike, or the words and the width would
        // not match what is drawn.
        secondText_->say(box ? qtext(box->text) : FlightBarStatus::xplaneLabel, secondChipRect());
        PlainText::setHelp(secondText_, qtext(box ? FlightBarStatus::blackBoxHelpText(*box)
                                                  : FlightBarStatus::xplaneHelpText(app_, fresh)));
    }
}

// Measures the texts of both chips and lets FlightBarGeometry place them in the space left of
// primary_. With no status text, the status width is passed as empty, not as zero.
FlightBarGeometry::ChipRow FlightBarView::chipRow() const {
    const bool fresh = FlightBarStatus::xplaneFresh(model_.flight(), model_.now());
    const auto display = FlightBarStatus::display(app_, fresh);
    const auto box = FlightBarStatus::blackBoxChip(model_.review(), fresh);
    std::optional<double> status;
    if (display.chip) status = chipWidth(qtext(*display.chip), false);
    const double second =
        box ? chipWidth(qtext(box->text), box->opensReview) : chipWidth(FlightBarStatus::xplaneLabel, false);
    // The buttons are laid out first: the chips take what they leave.
    return FlightBarGeometry::chipRow(width(), model_.notched() ? model_.notchWidth() : 0, primary_->x(), status,
                                      second);
}

QRectF FlightBarView::statusChipRect() const {
    // Without a status chip this falls back to a default span; both callers ask for it only when
    // there is a chip.
    const auto span = chipRow().status.value_or(FlightBarGeometry::ChipSpan{});
    return QRectF(span.x, (model_.rowHeight() - 22) / 2, span.width, 22);
}

QRectF FlightBarView::secondChipRect() const {
    const auto span = chipRow().second;
    return QRectF(span.x, (model_.rowHeight() - 22) / 2, span.width, 22);
}

void FlightBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (model_.notched()) {
        // Square top corners flush with the screen edge, black like the camera housing.
        QPainterPath shape;
        shape.moveTo(r.topLeft());
        shape.lineTo(r.topRight());
        // The sides stop 18 above the bottom and curve into it, the same radius as the card in the
        // other branch.
        shape.lineTo(r.right(), r.bottom() - 18);
        shape.quadTo(r.bottomRight(), QPointF(r.right() - 18, r.bottom()));
        shape.lineTo(r.left() + 18, r.bottom());
        shape.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - 18));
        shape.closeSubpath();
        p.fillPath(shape, Qt::black);
    } else {
        card(p, r, 18, colour(Palette::background, 0.94), colour(Palette::hairline));
    }

    // Application mark.
    const double row = model_.rowHeight();
    const QRectF icon(10, (row - 18) / 2, 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(colour(Palette::jovra));
    p.drawRoundedRect(icon, 5, 5);
    p.setPen(QPen(Qt::white, 1.6));
    p.setFont(barFont(11, QFont::Black));
    p.drawText(icon, Qt::AlignCenter, "J");

    const bool fresh = FlightBarStatus::xplaneFresh(model_.flight(), model_.now());
    const auto display = FlightBarStatus::display(app_, fresh);
    if (display.chip) {
        chip(p, statusChipRect(), display.chipTone, qtext(*display.chip), colour(FlightBarStatus::barMutedText), false);
    }
    if (const auto box = FlightBarStatus::blackBoxChip(model_.review(), fresh)) {
        chip(p, secondChipRect(), box->tone, qtext(box->text), colour(Palette::text), box->opensReview);
    } else {
        chip(p, secondChipRect(), display.xplaneTone, FlightBarStatus::xplaneLabel,
             colour(FlightBarStatus::barMutedText), false);
    }

    // Separator between the tracking buttons and the bar's own.
    const QRect expandAt = expand_->geometry();
    // Follows expand_, wherever layoutRow() put it: with the button at 636 and pause_ ending at
    // 621, the line is drawn at 628, the middle of the gap.
    p.fillRect(QRectF(expandAt.left() - 6 - 2, (row - 16) / 2, 1, 16), colour(Palette::hairline));

    if (model_.expanded()) {
        // The tab group's capsule.
        const QRect first = tabs_[0]->geometry();
        const QRect last = tabs_[3]->geometry();
        // QRect::right() is one less than the true edge, so the 5 is that 1 plus 2 of padding on
        // each side. Tabs covering 14 to 214 give a capsule from 12 to 216.
        const QRectF group(first.left() - 2, first.top() - 2, last.right() - first.left() + 5, 26);
        card(p, group, 13, colour(Palette::surface), colour(Palette::hairline));
    }
}

}  // namespace jovra
