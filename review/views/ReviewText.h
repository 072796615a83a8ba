#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include <string>

class QBoxLayout;
class QScrollArea;
class QWidget;

// Small building pieces of the review screens: texts and scroll views.
namespace jovra::ReviewText {

// A label in a font and colour; a wrapping one breaks over as many lines as it needs and
// is never cut vertically.
QLabel* label(const std::string& text, const QFont& font, const QColor& colour, bool wraps = false,
              QWidget* parent = nullptr);
// The heavy rounded figure of a rating.
QFont ratingFont(double points);
// A flexible space that keeps at least `minimum` points.
void addFlexibleSpace(QBoxLayout* layout, int minimum);
// A vertical scroll view over the card it sits in: see-through, with a thin dark bar.
QScrollArea* scrollView(QWidget* content, Qt::ScrollBarPolicy bar);

}  // namespace jovra::ReviewText
