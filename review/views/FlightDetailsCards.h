#pragma once

#include <QAbstractButton>
#include <QLayout>

#include <functional>
#include <string>
#include <vector>

#include "review/FlightDetails.h"

namespace jovra {

// The cards of one flight's review screen below its profile. Each toggle keeps its open
// state in the screen: the card reports every change through `toggled`.
namespace FlightDetailsCards {
QWidget* landing(const PilotReview::FlightDetails& details);
QWidget* takeoff(const PilotReview::FlightDetails& details);
QWidget* pilotRating(const PilotReview::FlightDetails& details, bool showingWhy, std::function<void(bool)> toggled);
QWidget* flight(const PilotReview::FlightDetails& details);
QWidget* debrief(const PilotReview::FlightDetails& details, bool showingEvidence, std::function<void(bool)> toggled);
QWidget* footer(const PilotReview::FlightDetails& details);
}  // namespace FlightDetailsCards

// The label of a disclosure toggle: its title and a chevron pointing down while closed
// and up while open. The whole row takes the click.
class DisclosureButton : public QAbstractButton {
public:
    DisclosureButton(const std::string& title, bool expanded, const QFont& font, QWidget* parent = nullptr);
    void setState(const std::string& title, bool expanded);
    bool expanded() const { return expanded_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool expanded_;
};

// Cells in as many columns of at least 64 points as fit the width, rows 10 apart.
class MetricGridLayout : public QLayout {
public:
    explicit MetricGridLayout(QWidget* parent = nullptr);
    ~MetricGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    int columns(int width) const;

private:
    int place(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> items_;
};

}  // namespace jovra
