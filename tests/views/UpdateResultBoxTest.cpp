#include "app/views/UpdateResultBox.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

using namespace jovra;
using Kind = Updates::Result::Kind;

TEST(UpdateResultBox, ShowsFeedTextsAsPlainTextAndOpensOnlyThePage) {
    qtTestApp();
    std::vector<QUrl> opened;
    const Updates::Result result{Kind::newerAvailable, "9.9<a href=\"file:///etc/passwd\">9</a>",
                                 "https://example.org/jovra/9.9.9"};
    std::unique_ptr<QMessageBox> box(
        UpdateResultBox::make(result, nullptr, [&](const QUrl& url) { opened.push_back(url); }));
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();
    bool shownVersion = false;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        EXPECT_FALSE(label->openExternalLinks());
        shownVersion = shownVersion || label->text().contains("9.9<a href=");
    }
    EXPECT_TRUE(shownVersion);  // word for word, not as a link

    QPushButton* open = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == UpdateResultBox::openPageTitle) open = qobject_cast<QPushButton*>(b);
    ASSERT_TRUE(open);
    open->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString().toStdString(), "https://example.org/jovra/9.9.9");
}

TEST(UpdateResultBox, OffersNoPageWithoutOne) {
    qtTestApp();
    for (Kind kind : {Kind::newerAvailable, Kind::upToDate, Kind::failed}) {
        std::unique_ptr<QMessageBox> box(UpdateResultBox::make({kind, "9.9.9", ""}, nullptr));
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        for (QAbstractButton* b : box->buttons()) EXPECT_NE(b->text(), UpdateResultBox::openPageTitle);
    }
}

}  // namespace
