#include "review/views/FlightDetailsPane.h"

#include "platform/qt/DesktopMotion.h"
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>

#include <chrono>

#include "sys/dispatch/Uptime.h"
#include "review/ApproachReplayScene.h"
#include "review/FlightDetailsText.h"
#include "review/views/DetailCard.h"
#include "review/views/ElidedLabel.h"
#include "review/views/FlightDetailsCards.h"
#include "review/views/FlightProfileChart.h"
#include "review/views/ReplayPane.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace T = FlightDetailsText;
using Weight = ReviewStyle::Weight;

namespace {
constexpr double kCallout = 12;

QLabel* label(const std::string& words, const QFont& font, Rgba ink) {
    auto* l = new QLabel(ReviewStyle::text(words));
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    ReviewStyle::setInk(*l, ReviewStyle::color(ink));
    return l;
}

QString span(const std::string& words, Rgba ink, int weight) {
    return QString("<span style=\"color:%1; font-weight:%2\">%3</span>")
        .arg(ReviewStyle::color(ink).name(QColor::HexRgb))
        .arg(weight)
        .arg(ReviewStyle::text(words).toHtmlEscaped());
}

// The warning diamond beside the incomplete-recording banner.
class Diamond : public QWidget {
public:
    Diamond() { setFixedSize(11, 15); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(5.5, 5 + 3.5);
        p.rotate(45);
        p.fillRect(QRectF(-3.5, -3.5, 7, 7), ReviewStyle::color(ReviewPalette::warning));
    }
};

// "▶ REPLAY APPROACH ›": a bare button whose whole row takes the click.
class ReplayButton : public QAbstractButton {
public:
    explicit ReplayButton(const T::ReplayButton& words) {
        setText("REPLAY APPROACH");
        setToolTip(ReviewStyle::text(words.help));
        setAccessibleName("Replay approach");
        setAccessibleDescription(ReviewStyle::text(words.accessibilityHint));
        setFont(ReviewStyle::font(ReviewPalette::labelFont, 2));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        return {static_cast<int>(9 + 6 + m.horizontalAdvance(text()) + 6 + 6) + 1, static_cast<int>(m.height()) + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = ReviewStyle::color(ReviewPalette::accentSoft);
        const double mid = height() / 2.0;
        QPainterPath play;
        play.moveTo(0, mid - 4.5);
        play.lineTo(8, mid);
        play.lineTo(0, mid + 4.5);
        play.closeSubpath();
        p.fillPath(play, ink);
        const QFontMetricsF m(font());
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QPointF(15, mid - m.height() / 2 + m.ascent()), text());
        const double x = 15 + m.horizontalAdvance(text()) + 6;
        QPainterPath chevron;
        chevron.moveTo(x, mid - 3.5);
        chevron.lineTo(x + 3.5, mid);
        chevron.lineTo(x, mid + 3.5);
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(chevron);
    }
};

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}
}  // namespace

FlightDetailsPane::FlightDetailsPane(Uuid id, std::string backTitle, Load load, std::function<void()> back,
                                     QWidget* parent)
    : QWidget(parent),
      id_(id),
      backTitle_(std::move(backTitle)),
      load_(std::move(load)),
      back_(std::move(back)),
      reduceMotion_(DesktopMotion::reduced()),
      uptime_([] { return uptime(); }),
      screens_(new QStackedLayout(this)),
      frame_(new QWidget(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    screens_->addWidget(frame_);

    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(8);
    auto* header = row(10);
    header->addWidget(new ReviewLink(backTitle_, true, T::backHelp(backTitle_),
                                     [this] {
                                         if (back_) back_();
                                     }),
                      0, Qt::AlignBaseline);
    header->addSpacing(8);
    header->addStretch(1);
    header->addWidget(new ReviewLabel("FLIGHT REVIEW"), 0, Qt::AlignBaseline);
    header->addSpacing(8);
    header->addStretch(1);
    aircraft_ = new ElidedLabel(QString(), frame_);
    aircraft_->setFont(ReviewStyle::font(ReviewPalette::captionFont));
    ReviewStyle::setInk(*aircraft_, ReviewStyle::color(ReviewPalette::textSecondary));
    aircraft_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(aircraft_, 0, Qt::AlignBaseline);
    column->addLayout(header);

    body_ = new QWidget(frame_);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);
    showContent();
}

FlightDetailsPane::~FlightDetailsPane() = default;

void FlightDetailsPane::showEvent(QShowEvent*) { loadIfNeeded(); }

void FlightDetailsPane::loadIfNeeded() {
    if (details_ || !load_) return;
    // The screen may be gone when the review answers.
    QPointer<FlightDetailsPane> self(this);
    load_(id_, [self](std::optional<Details> details) {
        if (self) self->received(std::move(details));
    });
}

void FlightDetailsPane::received(std::optional<Details> details) {
    unreadable_ = !details;
    details_ = std::move(details);
    aircraft_->setText(details_ ? ReviewStyle::text(T::aircraft(details_->debrief)) : QString());
    showContent();
}

void FlightDetailsPane::showContent() {
    auto* layout = body_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    message_ = nullptr;
    scroll_ = nullptr;
    profileCard_ = nullptr;
    chart_ = nullptr;
    if (!details_) {
        message_ = new QLabel(unreadable_ ? "This flight could not be read." : "Reading the flight\u2026", body_);
        message_->setFont(ReviewStyle::font(12, Weight::regular));
        ReviewStyle::setInk(*message_, ReviewStyle::color(ReviewPalette::muted));
        message_->setAlignment(Qt::AlignCenter);
        layout->addWidget(message_);
        return;
    }
    scroll_ = new QScrollArea(body_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    // A slim indicator in the review's colours rather than the desktop theme's light bar.
    scroll_->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(125, 160, 205, 90); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(buildContent());
    scroll_->widget()->setAutoFillBackground(false);
    layout->addWidget(scroll_);
}

QWidget* FlightDetailsPane::buildContent() {
    const auto& d = *details_;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 10, 12);
    stack->setSpacing(8);
    stack->addWidget(routeHeader());

    if (const auto banner = T::banner(d.debrief)) {
        auto* widget = new QWidget;
        auto* line = row(10);
        widget->setLayout(line);
        line->addWidget(new Diamond, 0, Qt::AlignTop);
        auto* words = new QLabel(span(banner->title, ReviewPalette::textPrimary, 600) +
                                 span(banner->notes, ReviewPalette::textSecondary, 400));
        words->setTextFormat(Qt::RichText);
        words->setWordWrap(true);
        words->setFont(ReviewStyle::font(kCallout, Weight::regular));
        line->addWidget(words, 1);
        widget->setAccessibleName(ReviewStyle::text(banner->title + banner->notes));
        stack->addWidget(widget);
    }
    if (!d.profile.runs.empty()) stack->addWidget(buildProfileCard());

    auto* metrics = row(8);
    metrics->addWidget(FlightDetailsCards::landing(d), 1, Qt::AlignTop);
    metrics->addWidget(FlightDetailsCards::takeoff(d), 1, Qt::AlignTop);
    stack->addLayout(metrics);

    auto* ratingAndLedger = row(8);
    if (d.rating || d.breakdown)
        ratingAndLedger->addWidget(
            FlightDetailsCards::pilotRating(d, showingWhy_, [this](bool open) { showingWhy_ = open; }), 1,
            Qt::AlignTop);
    ratingAndLedger->addWidget(FlightDetailsCards::flight(d), 1, Qt::AlignTop);
    stack->addLayout(ratingAndLedger);

    if (d.text && d.evidence)
        stack->addWidget(
            FlightDetailsCards::debrief(d, showingEvidence_, [this](bool open) { showingEvidence_ = open; }));
    stack->addWidget(FlightDetailsCards::footer(d));
    stack->addStretch(1);
    return content;
}

QWidget* FlightDetailsPane::routeHeader() {
    const auto& debrief = details_->debrief;
    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto* line = row(8);
    const QFont big = ReviewStyle::font(24, Weight::semibold);
    const auto ident = [&](const std::optional<std::string>& value) {
        const auto shown = T::routeIdent(value);
        line->addWidget(
            label(shown.text, big, shown.recorded ? ReviewPalette::textPrimary : ReviewPalette::textTertiary), 0,
            Qt::AlignBaseline);
    };
    ident(debrief.departureIdent);
    QFont light = big;
    light.setWeight(QFont::Light);
    line->addWidget(label("\u2192", light, ReviewPalette::textTertiary), 0, Qt::AlignBaseline);
    ident(debrief.arrivalIdent);
    line->addSpacing(8);
    line->addStretch(1);
    const QFont small = ReviewStyle::font(ReviewPalette::labelFont);
    line->addWidget(
        label(T::headerDetail(debrief, std::chrono::system_clock::now()), small, ReviewPalette::textSecondary), 0,
        Qt::AlignBaseline);
    stack->addLayout(line);
    if (const auto note = T::arrivalNote(debrief))
        stack->addWidget(label(*note, ReviewStyle::font(ReviewPalette::captionFont), ReviewPalette::textTertiary));
    return header;
}

QWidget* FlightDetailsPane::buildProfileCard() {
    const auto& d = *details_;
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    chart_ = new FlightProfileChart(d.profile, d.debrief.maxAltFt, T::profileSummary(d.profile, d.debrief),
                                    T::kScrubToleranceSec, T::chartCaptions(d.profile, d.debrief));
    chart_->setReduceMotion(reduceMotion_);
    chart_->setScrubT(scrubT_);
    chart_->setScrubHandler([this](std::optional<double> t) { setScrubT(t); });
    stack->addWidget(chart_);
    if (!d.profile.gaps.empty())
        stack->addWidget(label("No data", ReviewStyle::font(ReviewPalette::captionFont), ReviewPalette::warning));
    if (d.canReplay) {
        auto* button = new ReplayButton(T::replayButton(d.debrief));
        QObject::connect(button, &QAbstractButton::clicked, this, [this] { startReplay(); });
        stack->addSpacing(2);
        stack->addWidget(button, 0, Qt::AlignLeft);
    }
    profileCard_ = new DetailCard("PROFILE", T::profileCaption(d.profile, scrubT_), body);
    return profileCard_;
}

void FlightDetailsPane::setScrubT(std::optional<double> t) {
    scrubT_ = t;
    if (chart_) chart_->setScrubT(t);
    if (profileCard_ && profileCard_->captionLabel() && details_)
        profileCard_->captionLabel()->setText(ReviewStyle::text(T::profileCaption(details_->profile, t)));
}

void FlightDetailsPane::startReplay() {
    if (!details_ || replay_) return;
    const auto& debrief = details_->debrief;
    auto scene = ApproachReplayScene::make(
        details_->record, debrief.touchdown ? std::optional<double>(debrief.touchdown->simTimeSec) : std::nullopt,
        T::replayTitle(debrief));
    if (!scene) return;
    replay_ = new ReplayPane(
        std::move(*scene), [this] { closeReplay(); }, reduceMotion_, uptime_, this);
    screens_->addWidget(replay_);
    screens_->setCurrentWidget(replay_);
    update();
}

void FlightDetailsPane::closeReplay() {
    if (!replay_) return;
    // Called from the replay's own back link: it goes once that click is done.
    screens_->removeWidget(replay_);
    replay_->hide();
    replay_->deleteLater();
    replay_ = nullptr;
    showContent();  // a fresh scroll, from the top
    screens_->setCurrentWidget(frame_);
    update();
}

void FlightDetailsPane::paintEvent(QPaintEvent*) {
    if (!replay_) ReviewStyle::paintSurface(*this);  // the replay draws its own
}

}  // namespace jovra
