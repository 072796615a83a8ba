#pragma once

#include "flightbar/FlightBarStatus.h"

#include <QAbstractButton>

#include <optional>
#include <string>

namespace jovra {

// The bar's buttons, drawn in one of its three styles: a caption button (filled,
// outlined or plain), a tab, or a 24-point symbol button that lights up on hover.
class BarButton : public QAbstractButton {
public:
    enum class Style { caption, tab, icon, pin };
    explicit BarButton(Style style, QWidget* parent = nullptr);

    // Caption buttons: the fill tone, or none; outlined draws the light-blue outline.
    void setCaption(const std::string& caption, std::optional<FlightBarStatus::Tone> fill, bool outlined,
                    bool filledLight);
    void setTab(const std::string& title, bool selected);
    void setIcon(const std::string& symbol, const std::string& help);
    void setPin(bool pinned);

    Style buttonStyle() const { return style_; }
    // A tab's pane is shown; PIN is on.
    bool selected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setSelected(bool selected);

    Style style_;
    std::string caption_;
    std::optional<FlightBarStatus::Tone> fill_;
    bool outlined_ = false;
    bool filledLight_ = false;
    bool selected_ = false;
    std::string symbol_;
    bool hovering_ = false;
    bool keyboardFocus_ = false;
};

}  // namespace jovra
