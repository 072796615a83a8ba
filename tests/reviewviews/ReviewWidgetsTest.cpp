/*
 * Checks the small building blocks of the review screens one at a time, by their reported sizes
 * and texts and by the pixels they paint. Widgets are never shown: a test gives them a size, draws
 * them into an image and looks at single pixels or columns, or sends them mouse events directly.
 * Sizes are therefore set before any drawing or geometry check.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>

#include "QtApp.h"
#include "review/views/ComponentBar.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewChips.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"
#include "review/views/Stat.h"

namespace {

using namespace jovra;

// Starts from a transparent image and leaves out the window background, which render() would
// otherwise draw. Pixels the widget doesn't paint stay transparent, and columnHasInk() depends on
// that.
QImage render(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A button acts on the release, so both events are needed. They share one point, in the widget's
// own coordinates.
void click(QWidget& w, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &release);
}

// The threshold of 60 out of 255 ignores faint pixels, such as the soft edge of a smoothed line.
bool columnHasInk(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) > 60) return true;
    return false;
}

TEST(ComponentBar, FillFollowsClampedPointsNeverPastTheTrack) {
    qtApp();
    // The bar is 200 wide, so each point is worth two pixels: 50 gives 100. Points are held
    // between 0 and 100 first, so 130 gives 200 and -20 gives 0, the same as no points at all.
    const struct {
        std::optional<int> points;
        double fill;
    } cases[] = {{std::nullopt, 0}, {0, 0}, {50, 100}, {100, 200}, {130, 200}, {-20, 0}};
    for (const auto& c : cases) {
        ComponentBar bar("Touchdown", c.points);
        bar.resize(200, bar.sizeHint().height());
        EXPECT_DOUBLE_EQ(bar.fillRect().width(), c.fill);
        EXPECT_LE(bar.fillRect().right(), bar.trackRect().right());
    }
    // Over 100 the whole track is drawn in the fill colour, to its last pixel.
    ComponentBar full("Touchdown", 130);
    full.resize(200, full.sizeHint().height());
    const QImage image = render(full);
    const QColor end = image.pixelColor(197, image.height() - 2);
    EXPECT_EQ(end.name(), ReviewStyle::color(Palette::jovraLight).name());
}

TEST(Stat, MissingValueShowsDashWithoutUnit) {
    qtApp();
    // The unit goes away together with the value, so the reader sees a lone dash and not a dash
    // followed by FPM.
    Stat missing("SINK", std::nullopt, "FPM");
    EXPECT_EQ(missing.valueText(), QString::fromUtf8("\u2014"));
    EXPECT_TRUE(missing.unitText().isEmpty());
    Stat present("SINK", std::string("412"), "FPM");
    EXPECT_EQ(present.unitText(), "FPM");
}

TEST(FinalisingChip, WidthStaysSteadyAsTheCountdownChanges) {
    qtApp();
    const int width = FinalisingChip("01:00").sizeHint().width();
    // "00:11" is the telling case: in many fonts a 1 is narrower than other digits, and the chip
    // would jump as the seconds pass.
    for (const char* countdown : {"00:59", "00:11", "00:00", "00:48"})
        EXPECT_EQ(FinalisingChip(countdown).sizeHint().width(), width) << countdown;
    EXPECT_EQ(FinalisingChip("00:59").caption(), "FINALISING 00:59");
    EXPECT_FALSE(RecordingChip().toolTip().isEmpty());
}

TEST(ReviewLink, ChevronSideFollowsFormAndWholeRowClicks) {
    qtApp();
    int clicks = 0;
    ReviewLink back("HISTORY", true, "Back to the history", [&] { ++clicks; });
    ReviewLink forward("HISTORY", false, "Open the history", [&] { ++clicks; });
    // At exactly the hinted size the chevron sits close to the row's edge, where the pixel columns
    // below look for it.
    for (ReviewLink* link : {&back, &forward}) link->resize(link->sizeHint());

    const QImage backImage = render(back);
    const QImage forwardImage = render(forward);
    EXPECT_TRUE(columnHasInk(backImage, 3));                            // chevron leads
    EXPECT_TRUE(columnHasInk(forwardImage, forwardImage.width() - 4));  // chevron trails
    EXPECT_FALSE(columnHasInk(backImage, backImage.width() - 1));

    // The gap between chevron and title and the row's corners are part of the button.
    click(back, QPointF(8, back.height() / 2.0));
    // This is the top right corner pixel, away from any text. Both links raise the same counter,
    // so 2 means each of them took its click.
    click(forward, QPointF(forward.width() - 1, 0));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(back.toolTip(), "Back to the history");
}

TEST(ReviewCard, FillsOfferedSpaceWithContentAtTheTop) {
    qtApp();
    auto* label = new ReviewLabel("LAST FLIGHT");
    ReviewCard card(label);
    card.resize(300, 200);
    // The card is never shown and no event loop runs, so the layout has to be run by hand before
    // the label's position can be read.
    card.layout()->activate();
    EXPECT_EQ(card.size(), QSize(300, 200));
    EXPECT_EQ(label->geometry().topLeft(), QPoint(14, 12));
    // The card's own surface reaches its corners' insides and its full height.
    const QImage image = render(card);
    // This point is ten pixels above the bottom and far below the label, so only the card's own
    // fill can give it the surface colour.
    EXPECT_EQ(image.pixelColor(150, 190).name(), ReviewStyle::color(Palette::surface).name());
}

}  // namespace
