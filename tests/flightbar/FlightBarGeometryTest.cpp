#include "flightbar/FlightBarGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using namespace jovra::FlightBarGeometry;

// The chips keep their whole width up to a spacing before the first button (or the
// notch), and only what does not fit there is shared. Buttons from 286 on a 560 row leave
// the chips 280 - 34 = 246 points (240 for two), the room of the row's left half.
TEST(FlightBarGeometryChips, KeepTheirWidthBeforeTheFirstButtonAndShareWhatIsLeft) {
    struct Case {
        const char* name;
        double rowWidth;
        double notch;
        double buttonsX;
        std::optional<double> status;
        double second;
        ChipRow expected;
    };
    const Case cases[] = {
        {"both fit", 560, 0, 286, 60, 90, {ChipSpan{34, 60}, {100, 90}}},
        {"both exactly fill the room", 560, 0, 286, 100, 140, {ChipSpan{34, 100}, {140, 140}}},
        {"no status chip", 560, 0, 286, std::nullopt, 174, {std::nullopt, {34, 174}}},
        {"no status chip, too wide", 560, 0, 286, std::nullopt, 300, {std::nullopt, {34, 246}}},
        {"a narrow status keeps its width", 560, 0, 286, 60, 240, {ChipSpan{34, 60}, {100, 180}}},
        {"a narrow second keeps its width", 560, 0, 286, 230, 80, {ChipSpan{34, 160}, {200, 80}}},
        {"both wide share evenly", 560, 0, 286, 135, 174, {ChipSpan{34, 120}, {160, 120}}},
        {"expanded", 640, 0, 326, 135, 174, {ChipSpan{34, 135}, {175, 145}}},
        // Past the row's middle, whole while they end a spacing before the first button.
        {"past the middle, whole", 560, 0, 360, 100, 170, {ChipSpan{34, 100}, {140, 170}}},
        {"ending a spacing before the button", 560, 0, 316, 100, 170, {ChipSpan{34, 100}, {140, 170}}},
        {"a point too wide: up to the button", 560, 0, 315, 100, 170, {ChipSpan{34, 100}, {140, 169}}},
        {"no status chip, up to the button", 560, 0, 360, std::nullopt, 400, {std::nullopt, {34, 320}}},
        // 648 wide round a 204 notch: the left side ends at 10 + 212, 182 for the chips.
        {"beside a notch", 648, 204, 440, 135, 174, {ChipSpan{34, 91}, {131, 91}}},
        {"no room at all", 40, 0, 30, 60, 90, {ChipSpan{34, 0}, {40, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChipRow row = chipRow(c.rowWidth, c.notch, c.buttonsX, c.status, c.second);
        EXPECT_EQ(row, c.expected);
        double end = c.buttonsX - kRowSpacing;
        if (c.notch > 0) end = std::min(end, kRowPadding + (c.rowWidth - 2 * kRowPadding - c.notch) / 2);
        EXPECT_LE(row.second.x + row.second.width, std::max(end, row.second.x));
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
