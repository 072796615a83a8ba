/*
 * Builds the whole row once, in the constructor, from the strings of a LedgerRowModel: child
 * labels in nested layouts, owned through the Qt parent chain. Nothing here changes the labels
 * afterwards; the paint handler just adds the top line under them.
 */
#include "review/views/LedgerRow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
// Plain text format stops QLabel from detecting markup, so a model string such as "<b>" shows as
// typed.
QLabel* label(const std::string& text, const QFont& font, Rgba colour, QWidget* parent) {
    auto* l = new QLabel(ReviewStyle::text(text), parent);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    ReviewStyle::setInk(*l, ReviewStyle::color(colour));
    return l;
}
}  // namespace

LedgerRow::LedgerRow(const LedgerRowModel& row, bool stacked, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 11, 0, 11);
    stack->setSpacing(2);

    // Callout, body and caption styles at the platform's usual sizes.
    QLabel* name =
        label(row.label, ReviewStyle::font(12, ReviewStyle::Weight::regular), ReviewPalette::textSecondary, this);
    auto* valueGroup = new QHBoxLayout;
    valueGroup->setSpacing(4);
    value_ = label(row.value, ReviewStyle::font(13, ReviewStyle::Weight::medium), ReviewPalette::textPrimary, this);
    valueGroup->addWidget(value_, 0, Qt::AlignBaseline);
    // Without a unit no label is made and unit_ stays null, so callers of unitLabel() must check
    // it. note_ follows the same rule below.
    if (!row.unit.empty()) {
        unit_ = label(row.unit, ReviewStyle::font(ReviewPalette::monoFont), ReviewPalette::textTertiary, this);
        valueGroup->addWidget(unit_, 0, Qt::AlignBaseline);
    }

    if (stacked) {
        auto* main = new QVBoxLayout;
        main->setSpacing(4);
        main->addWidget(name);
        main->addLayout(valueGroup);
        // The stretch behind the group keeps value and unit at the left under the name. In the
        // side-by-side form the stretch comes before the group and pushes it to the right edge.
        valueGroup->addStretch(1);
        stack->addLayout(main);
    } else {
        auto* main = new QHBoxLayout;
        main->setSpacing(8);
        main->addWidget(name, 0, Qt::AlignBaseline);
        main->addSpacing(12);
        main->addStretch(1);
        main->addLayout(valueGroup);
        stack->addLayout(main);
    }

    if (!row.note.empty()) {
        note_ = label(row.note, ReviewStyle::font(10, ReviewStyle::Weight::regular), ReviewPalette::textTertiary, this);
        note_->setWordWrap(true);
        // The wrapped note needs more height as the row narrows. MinimumExpanding takes the size
        // hint as the least height and lets the layout give more.
        note_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        stack->addWidget(note_);
    }

    // Empty parts drop out together with their separators. Label "Speed", value "140", unit "kt"
    // and note "Steady" give "Speed, 140 kt. Steady"; without unit and note it is "Speed, 140".
    QString spoken = ReviewStyle::text(row.label + ", " + row.value);
    if (!row.unit.empty()) spoken += " " + ReviewStyle::text(row.unit);
    if (!row.note.empty()) spoken += ". " + ReviewStyle::text(row.note);
    setAccessibleName(spoken);
}

void LedgerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), 1), ReviewStyle::color(ReviewPalette::hairlineFaint));
}

}  // namespace jovra
