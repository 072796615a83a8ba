#pragma once

#include "ui/style/Palette.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// The small pieces the main window is built from. They draw what they are given.
namespace jovra {

class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent = nullptr);
    void setColor(const Rgb& color);
    const Rgb& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Rgb color_ = Palette::dim;
};

// A dot, an upper-case label in a fixed column and a value; assistive technology
// reads the value under the label's name.
class StatusRow : public QWidget {
public:
    StatusRow(const QString& label, QWidget* parent = nullptr);
    void set(const QString& value, const Rgb& color);
    QLabel* valueLabel() const { return value_; }
    StatusDot* dot() const { return dot_; }

private:
    StatusDot* dot_;
    QLabel* value_;
};

// A capsule track with a capsule filled from its leading edge; a progress bar in
// percent for assistive technology.
class ConfidenceBar : public QProgressBar {
public:
    explicit ConfidenceBar(QWidget* parent = nullptr);
    void set(float fraction, const Rgb& color);
    float fraction() const { return fraction_; }
    const Rgb& color() const { return color_; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float fraction_ = 0;
    Rgb color_ = Palette::dim;
};

// A switch-style toggle tinted with the accent colour.
class SwitchToggle : public QAbstractButton {
public:
    explicit SwitchToggle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// Title and detail on the leading side, a switch on the trailing side.
class SettingRow : public QWidget {
public:
    SettingRow(const QString& title, const QString& detail, QWidget* parent = nullptr);
    SwitchToggle* toggle() const { return toggle_; }

private:
    SwitchToggle* toggle_;
};

}  // namespace jovra
