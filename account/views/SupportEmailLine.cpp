#include "account/views/SupportEmailLine.h"

#include "account/views/AccountLook.h"
#include "platform/qt/QtStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace jovra {

SupportEmailLine::SupportEmailLine(const QString& prefix, const std::string& address,
                                   const std::optional<std::string>& mailURL, QWidget* parent)
    : QWidget(parent), available_(!address.empty()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // One label, so a long prefix wraps with the address instead of being cut.
    label_ = AccountLook::wrapping(new QLabel(this));
    label_->setFont(QtStyle::systemFont(13));
    label_->setTextFormat(Qt::RichText);
    const QString shown = QString::fromStdString(address).toHtmlEscaped();
    const QString link =
        mailURL ? QString("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                      .arg(QString::fromStdString(*mailURL).toHtmlEscaped(), QtStyle::hex(Palette::jovraLight), shown)
                : QString("<span style=\"color: %1;\">%2</span>").arg(QtStyle::hex(Palette::text), shown);
    label_->setText(QString("<span style=\"color: %1;\">%2</span>&nbsp;%3")
                        .arg(QtStyle::hex(Palette::dim), prefix.toHtmlEscaped(), link));
    label_->setOpenExternalLinks(true);
    label_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    row->addWidget(label_);
}

}  // namespace jovra
