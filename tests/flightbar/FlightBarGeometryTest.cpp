#include "flightbar/FlightBarGeometry.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace jovra::FlightBarGeometry;

// The collapsed bar is 560 wide: its left group ends 10 + 270 = 280 from the left,
// and leaves 240 for two chips (246 for one) after the mark and the spaces.
TEST(FlightBarGeometryChips, StayInTheLeftHalfAndShareWhatIsLeft) {
    struct Case {
        const char* name;
        double rowWidth;
        double notch;
        std::optional<double> status;
        double second;
        ChipRow expected;
    };
    const Case cases[] = {
        {"both fit", 560, 0, 60, 90, {ChipSpan{34, 60}, {100, 90}}},
        {"both exactly fill the room", 560, 0, 100, 140, {ChipSpan{34, 100}, {140, 140}}},
        {"no status chip", 560, 0, std::nullopt, 174, {std::nullopt, {34, 174}}},
        {"no status chip, too wide", 560, 0, std::nullopt, 300, {std::nullopt, {34, 246}}},
        {"a narrow status keeps its width", 560, 0, 60, 240, {ChipSpan{34, 60}, {100, 180}}},
        {"a narrow second keeps its width", 560, 0, 230, 80, {ChipSpan{34, 160}, {200, 80}}},
        {"both wide share evenly", 560, 0, 135, 174, {ChipSpan{34, 120}, {160, 120}}},
        {"expanded", 640, 0, 135, 174, {ChipSpan{34, 135}, {175, 145}}},
        // 648 wide round a 204 notch: a half of 212, 182 for the chips.
        {"beside a notch", 648, 204, 135, 174, {ChipSpan{34, 91}, {131, 91}}},
        {"no room at all", 40, 0, 60, 90, {ChipSpan{34, 0}, {40, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChipRow row = chipRow(c.rowWidth, c.notch, c.status, c.second);
        EXPECT_EQ(row, c.expected);
        const double leftGroupEnd = kRowPadding + (c.rowWidth - 2 * kRowPadding - c.notch) / 2;
        EXPECT_LE(row.second.x + row.second.width, std::max(leftGroupEnd, row.second.x));
    }
}

TEST(FlightBarGeometryChips, LabelWidthIsWhatTheChipLeavesForTheWords) {
    for (const bool chevron : {false, true}) {
        SCOPED_TRACE(chevron);
        EXPECT_DOUBLE_EQ(chipLabelWidth(chipWidth(87.5, chevron), chevron), 87.5);
        EXPECT_DOUBLE_EQ(chipLabelWidth(chipWidth(0, chevron) - 5, chevron), 0);
    }
    EXPECT_DOUBLE_EQ(chipWidth(100, false), 131);
    EXPECT_DOUBLE_EQ(chipWidth(100, true), 144);
}

}  // namespace
