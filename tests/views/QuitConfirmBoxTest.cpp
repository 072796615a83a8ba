#include "app/views/QuitConfirmBox.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

using namespace jovra;

QPushButton* button(QMessageBox& box, const char* text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// Keep Running is the default and Escape, so no stray key quits; only Quit Anyway
// quits. The folder's name is shown as written.
TEST(QuitConfirmBox, KeepRunningIsTheDefaultAndOnlyQuitAnywayQuits) {
    qtTestApp();
    const auto ask = QuitConfirmation::make({FlightRecorder::UnstoredFlight{}}, "/data/<b>JOVRA</b>");
    ASSERT_TRUE(ask);
    for (const bool quitting : {false, true}) {
        int quits = 0;
        std::unique_ptr<QMessageBox> box(QuitConfirmBox::make(*ask, nullptr, [&] { ++quits; }));
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->show();
        EXPECT_EQ(box->windowTitle().toStdString(), ask->title);
        QPushButton* keep = button(*box, QuitConfirmation::keepRunning);
        QPushButton* leave = button(*box, QuitConfirmation::quitAnyway);
        ASSERT_TRUE(keep && leave);
        EXPECT_EQ(box->defaultButton(), keep);
        EXPECT_EQ(box->escapeButton(), keep);
        bool literal = false;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            EXPECT_NE(label->textFormat(), Qt::RichText);
            literal = literal || label->text().contains("/data/<b>JOVRA</b>");
        }
        EXPECT_TRUE(literal);
        (quitting ? leave : keep)->click();
        EXPECT_EQ(quits, quitting ? 1 : 0);
    }
}

}  // namespace
