#include "app/views/MainWindowParts.h"

#include "platform/qt/QtStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace jovra {
using QtStyle::label;

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

void StatusDot::setColor(const Rgb& color) {
    color_ = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QtStyle::color(color_));
    p.drawEllipse(rect());
}

StatusRow::StatusRow(const QString& labelText, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    dot_ = new StatusDot(this);
    auto* name = label(labelText.toUpper(), QtStyle::font(Palette::labelFont), Palette::dim, this);
    name->setFixedWidth(92);
    value_ = label(QString(), QtStyle::font(Palette::bodyFont), Palette::text, this);
    // Long values wrap inside the card rather than run past its edge.
    value_->setWordWrap(true);
    value_->setAccessibleName(labelText);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(value_, 1);
}

void StatusRow::set(const QString& value, const Rgb& color) {
    value_->setText(value);
    value_->setAccessibleDescription(value);
    dot_->setColor(color);
}

ConfidenceBar::ConfidenceBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ConfidenceBar::set(float fraction, const Rgb& color) {
    fraction_ = std::clamp(fraction, 0.0f, 1.0f);
    color_ = color;
    setValue(static_cast<int>(std::lround(fraction_ * 100)));
    update();
}

void ConfidenceBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    p.setBrush(QtStyle::color(Palette::hairline));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal width = rect().width() * qreal(fraction_);
    if (width > 0) {
        p.setBrush(QtStyle::color(color_));
        p.drawRoundedRect(QRectF(0, 0, width, height()), radius, radius);
    }
}

SwitchToggle::SwitchToggle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    p.setBrush(isChecked() ? QtStyle::color(Palette::jovra) : QtStyle::color(Palette::hairline));
    p.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(200, 200, 200));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        // The ring on the track's edge; light on the accent-filled track.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QtStyle::color(isChecked() ? Palette::jovraLight : Palette::jovra), 2));
        p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

SettingRow::SettingRow(const QString& title, const QString& detail, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title.toUpper(), QtStyle::font(Palette::labelFont), Palette::dim, this));
    texts->addWidget(label(detail, QtStyle::systemFont(11), Palette::dim, this));
    row->addLayout(texts);
    row->addStretch(1);
    toggle_ = new SwitchToggle(this);
    toggle_->setAccessibleName(title);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
}

}  // namespace jovra
