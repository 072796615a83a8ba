#include "app/views/QuitConfirmBox.h"

#include "platform/qt/PlainText.h"

#include <QMessageBox>
#include <QPushButton>

namespace jovra {

QMessageBox* QuitConfirmBox::make(const QuitConfirmation& ask, QWidget* parent, std::function<void()> quit) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QString::fromStdString(ask.title));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(ask.message));
    box->setInformativeText(QString::fromStdString(ask.details));
    auto* keep = box->addButton(QuitConfirmation::keepRunning, QMessageBox::RejectRole);
    auto* leave = box->addButton(QuitConfirmation::quitAnyway, QMessageBox::DestructiveRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    QObject::connect(leave, &QPushButton::clicked, box, [quit = std::move(quit)] { quit(); });
    // The folder's name is the user's: no label reads it as markup.
    PlainText::keepLabelsPlain(box);
    return box;
}

}  // namespace jovra
