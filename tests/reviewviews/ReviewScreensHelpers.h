#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

#include "review/views/ReviewLink.h"

// Finding what a review screen shows, by its texts.
namespace reviewscreens {

inline QStringList labelTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

inline bool shows(const QWidget& root, const std::string& text) {
    return labelTexts(root).contains(QString::fromStdString(text));
}

// Our widgets carry no meta-object of their own, so they are told apart by their C++ type.
template <typename T>
std::vector<T*> widgetsOf(const QWidget& root) {
    std::vector<T*> found;
    for (QWidget* w : root.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w)) found.push_back(t);
    return found;
}

inline jovra::ReviewLink* link(const QWidget& root, const char* title) {
    for (auto* l : widgetsOf<jovra::ReviewLink>(root))
        if (l->text() == title) return l;
    return nullptr;
}

// Runs the deferred deletions of replaced screens.
inline void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace reviewscreens
