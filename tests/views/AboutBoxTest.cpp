#include "app/views/AboutBox.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

#include <memory>

namespace {

using namespace jovra;

QString allText(QMessageBox* box) {
    QString text;
    for (QLabel* label : box->findChildren<QLabel*>()) text += label->text() + "\n";
    return text;
}

TEST(AboutBox, ShowsTheVersionLicenceAndPageAsPlainText) {
    qtTestApp();
    const std::string page = "https://example.org/jovra?<b>x</b>&amp;";
    std::unique_ptr<QMessageBox> box(AboutBox::make(page, nullptr));
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();
    EXPECT_EQ(box->windowTitle(), "About JOVRA Desktop");
    const QString text = allText(box.get());
    EXPECT_TRUE(text.contains("JOVRA Desktop " JOVRA_VERSION)) << text.toStdString();
    EXPECT_TRUE(text.contains("all rights reserved")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(page))) << text.toStdString();
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && label->pixmap().isNull()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->openExternalLinks());
    }

    std::unique_ptr<QMessageBox> without(AboutBox::make(std::nullopt, nullptr));
    without->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(allText(without.get()).contains("https://"));
}

// The box is as wide as its longest line, so no line wraps inside "X-Plane" or the path.
TEST(AboutBox, KeepsEachLineOfTheDetailsWhole) {
    qtTestApp();
    std::unique_ptr<QMessageBox> box(AboutBox::make(std::nullopt, nullptr));
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();
    auto* details = box->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->text().contains("X-Plane"));
    ASSERT_TRUE(details->text().contains("/usr/share/doc/jovra-desktop/copyright"));
    const int room = details->contentsRect().width();
    for (const QString& line : details->text().split('\n'))
        EXPECT_LE(details->fontMetrics().horizontalAdvance(line), room) << line.toStdString();
}

}  // namespace
