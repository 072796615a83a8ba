#include "app/views/AboutBox.h"

#include "app/MenuBarText.h"
#include "platform/qt/PlainText.h"

#include <QApplication>
#include <QMessageBox>

namespace jovra {

QMessageBox* AboutBox::make(const std::optional<std::string>& projectPage, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(MenuBarText::about);
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(MenuBarText::aboutHeadline(JOVRA_VERSION)));
    box->setInformativeText(QString::fromStdString(MenuBarText::aboutDetails(projectPage)));
    box->addButton(QMessageBox::Close);
    PlainText::keepLabelsPlain(box);
    return box;
}

}  // namespace jovra
