#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>

#include "QtApp.h"
#include "review/views/DetailCard.h"
#include "review/views/LedgerRow.h"
#include "review/views/MetricCell.h"

namespace {

using namespace jovra;

TEST(MetricCell, ShrinksToSixtyPercentBeforeCutting) {
    qtApp();
    MetricCell cell("TOUCHDOWN RATE", "-1,234,567", "FPM");
    const int full = cell.sizeHint().width();
    cell.resize(full + 10, cell.sizeHint().height());
    EXPECT_DOUBLE_EQ(cell.valueScale(), 1);
    cell.resize(full * 8 / 10, cell.sizeHint().height());
    EXPECT_GT(cell.valueScale(), 0.6);
    EXPECT_LT(cell.valueScale(), 1);
    cell.resize(full / 4, cell.sizeHint().height());
    EXPECT_DOUBLE_EQ(cell.valueScale(), 0.6);
    // The height never grows: the row stays one line.
    EXPECT_EQ(cell.sizeHint().height(), MetricCell("X", "1", "").sizeHint().height());
}

TEST(MetricCell, SpokenValueJoinsUnitOnlyWhenPresent) {
    qtApp();
    EXPECT_EQ(MetricCell("BOUNCES", "0", "").accessibleDescription(), "0");
    EXPECT_EQ(MetricCell("FLOAT", "420", "FT").accessibleDescription(), "420 FT");
    // A screen reader reads the label and the value together, as they show.
    EXPECT_EQ(MetricCell("FLOAT", "420", "FT").accessibleName(), "FLOAT 420 FT");
}

TEST(LedgerRow, OptionalUnitAndNoteAndTrailingValue) {
    qtApp();
    LedgerRow plain({"Runway", "27L", "", ""}, false);
    EXPECT_EQ(plain.noteLabel(), nullptr);
    EXPECT_EQ(plain.unitLabel(), nullptr);
    plain.resize(320, plain.sizeHint().height());
    plain.layout()->activate();
    EXPECT_EQ(plain.valueLabel()->geometry().right(), 319);        // value at the trailing edge
    EXPECT_EQ(plain.height(), plain.valueLabel()->height() + 22);  // no room kept for a note

    std::string words;
    for (int i = 0; i < 40; ++i) words += "crosswind ";
    LedgerRow noted({"Wind", "270/12", "KT", words}, false);
    ASSERT_NE(noted.noteLabel(), nullptr);
    ASSERT_NE(noted.unitLabel(), nullptr);
    noted.resize(240, noted.heightForWidth(240) > 0 ? noted.heightForWidth(240) : 400);
    noted.layout()->activate();
    EXPECT_GT(noted.noteLabel()->height(), 2 * noted.noteLabel()->fontMetrics().height());
}

TEST(DetailCard, CaptionIsOptionalAndCutToOneLine) {
    qtApp();
    DetailCard bare("LANDING", "", new QLabel("x"));
    EXPECT_EQ(bare.captionLabel(), nullptr);

    DetailCard card("LANDING", std::string(200, 'c'), new QLabel("x"));
    card.resize(260, 120);
    card.layout()->activate();
    ElidedLabel* caption = card.captionLabel();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->shownText().endsWith(QChar(0x2026)));
    EXPECT_LT(caption->height(), 2 * caption->fontMetrics().height());  // one line
    EXPECT_LE(caption->geometry().right(), card.width() - 10);
}

}  // namespace
