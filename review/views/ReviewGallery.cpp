#include "review/views/ReviewGallery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "review/ReviewWidgetText.h"
#include "review/views/ComponentBar.h"
#include "review/views/DetailCard.h"
#include "review/views/LedgerRow.h"
#include "review/views/MetricCell.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewChips.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"
#include "review/views/Stat.h"

namespace jovra {

namespace {

std::unique_ptr<QWidget> backdrop(int width, int height) {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ReviewStyle::color(Palette::background));
    page->setPalette(pal);
    page->resize(width, height);
    return page;
}

std::unique_ptr<QWidget> reviewWidgets() {
    auto page = backdrop(420, 300);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);

    auto* links = new QHBoxLayout;
    links->addWidget(new ReviewLink("REVIEW", true, "Back to the review", [] {}));
    links->addStretch(1);
    links->addWidget(new ReviewLink("HISTORY", false, "Open the flight history", [] {}));
    column->addLayout(links);

    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new ReviewLabel("PILOT RATING"));
    heading->addStretch(1);
    heading->addWidget(new RecordingChip);
    heading->addWidget(new FinalisingChip(ReviewWidgetText::countdown(47)));
    rows->addLayout(heading);
    rows->addWidget(new ComponentBar("Landing", 72));
    rows->addWidget(new ComponentBar("Approach", 130));
    rows->addWidget(new ComponentBar("Consistency", std::nullopt));
    auto* stats = new QHBoxLayout;
    stats->addWidget(new Stat("SINK", std::string("\u2212212"), "FPM"));
    stats->addWidget(new Stat("PEAK G", std::nullopt, "G"));
    stats->addWidget(new Stat("FLIGHTS", std::string("14"), ""));
    rows->addLayout(stats);
    column->addWidget(new ReviewCard(body), 1);
    return page;
}

std::unique_ptr<QWidget> detailWidgets() {
    auto page = backdrop(460, 340);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(12, 12, 12, 12);

    auto* metrics = new QWidget;
    auto* grid = new QGridLayout(metrics);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new MetricCell("TOUCHDOWN", "\u2212184", "FPM"), 0, 0);
    grid->addWidget(new MetricCell("PEAK G", "1.32", ""), 0, 1);
    grid->addWidget(new MetricCell("FLOAT", "1,240,000", "FT"), 0, 2);
    column->addWidget(new DetailCard("LANDING", "EDDF 25C \u00b7 12 Dec", metrics));

    auto* ledger = new QWidget;
    auto* rows = new QVBoxLayout(ledger);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new LedgerRow({"Block time", "1:42", "H:MM", ""}, false));
    rows->addWidget(new LedgerRow({"Distance", "412", "NM", "Measured along the recorded track, so detours count."},
                                  false));
    rows->addWidget(new LedgerRow({"Aircraft", "A320 \u00b7 D-AIPX", "", ""}, false));
    column->addWidget(new DetailCard(
        "FLIGHT LEDGER", "A caption far too long to fit beside the title of this card is cut to one line", ledger));
    return page;
}

}  // namespace

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& reviewGalleryStates() {
    static const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> all{
        {"review-widgets", reviewWidgets},
        {"review-detail-widgets", detailWidgets},
    };
    return all;
}

}  // namespace jovra
