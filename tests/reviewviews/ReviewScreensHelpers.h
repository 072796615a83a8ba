#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <optional>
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

// The first element, in reading order, that a screen reader finds under `root` by the
// name it reads, if one shows.
inline QAccessibleInterface* readAs(const QWidget& root, const QString& name) {
    std::vector<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&root))};
    while (!open.empty()) {
        QAccessibleInterface* node = open.back();
        open.pop_back();
        if (!node || node->state().invisible) continue;
        if (node->text(QAccessible::Name) == name) return node;
        for (int i = node->childCount() - 1; i >= 0; --i) open.push_back(node->child(i));
    }
    return nullptr;
}

// How a screen reader should announce what the screen paints: the role; the name it
// reads, which for a figure is its label and value together as shown ("Landing 80 / 100");
// and the value alone as the description (any but none where no value is given).
struct Reading {
    QAccessible::Role role;
    std::string label;
    std::optional<std::string> value;
};

inline void expectReadings(const QWidget& root, const std::vector<Reading>& readings) {
    for (const Reading& r : readings) {
        const std::string name = r.role == QAccessible::StaticText && r.value ? r.label + " " + *r.value : r.label;
        SCOPED_TRACE(name);
        QAccessibleInterface* node = readAs(root, QString::fromStdString(name));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), r.role);
        const std::string value = node->text(QAccessible::Description).toStdString();
        if (r.value)
            EXPECT_EQ(value, *r.value);
        else
            EXPECT_FALSE(value.empty());
    }
}

// Runs the deferred deletions of replaced screens.
inline void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace reviewscreens
