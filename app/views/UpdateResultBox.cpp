#include "app/views/UpdateResultBox.h"

#include "platform/qt/PlainText.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace jovra {

QMessageBox* UpdateResultBox::make(const Updates::Result& result, QWidget* parent, Opener open) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle("Check for Updates");
    box->setTextFormat(Qt::PlainText);
    switch (result.kind) {
    case Updates::Result::Kind::newerAvailable: {
        box->setText(QString("JOVRA Desktop %1 is available. You have %2.")
                         .arg(QString::fromStdString(result.version), JOVRA_VERSION));
        const QUrl page(QString::fromStdString(result.page), QUrl::StrictMode);
        if (!result.page.empty() && page.isValid()) {
            box->setInformativeText(page.toString());
            auto* button = box->addButton(openPageTitle, QMessageBox::AcceptRole);
            if (!open) open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
            QObject::connect(button, &QPushButton::clicked, box, [open, page] { open(page); });
            box->addButton(QMessageBox::Close);
        }
        break;
    }
    case Updates::Result::Kind::upToDate:
        box->setText(QString("JOVRA Desktop %1 is the newest version.").arg(JOVRA_VERSION));
        break;
    case Updates::Result::Kind::failed: box->setText("Could not check for updates. Try again later."); break;
    }
    // The version and page come from the feed: no label of the box reads them as markup.
    PlainText::keepLabelsPlain(box);
    return box;
}

}  // namespace jovra
