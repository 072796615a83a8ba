#include "app/views/AboutBox.h"

#include "app/MenuBarText.h"
#include "platform/qt/PlainText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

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
    // Each line of the details stays whole where the screen has room: wrapped, a line
    // breaks at the hyphen of "X-Plane" and the slashes of the copyright file's path.
    if (auto* details = box->findChild<QLabel*>("qt_msgbox_informativelabel")) {
        details->ensurePolished();
        int widest = 0;
        for (const QString& line : details->text().split('\n'))
            widest = std::max(widest, details->fontMetrics().horizontalAdvance(line));
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
        details->setMinimumWidth(std::min(widest + details->margin() * 2 + 1, room));
    }
    return box;
}

}  // namespace jovra
