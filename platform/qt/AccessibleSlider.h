#pragma once

#include <QString>

#include <functional>

class QAbstractSlider;

namespace jovra::AccessibleSlider {

// What a slider's whole steps stand for.
struct Scale {
    std::function<double(int)> figure;  // the number a step stands for
    std::function<int(double)> step;    // the step a number falls on
    std::function<QString()> shown;     // the value as the screen shows it beside the slider
};

// Qt tells a screen reader a slider's whole step ("10", from 0 to 30); this makes the
// slider read, and be set, in the numbers its steps stand for, with its value's text as
// shown; a value that is not a number leaves it where it is. Set it before the slider is
// first asked about (in its owner's constructor).
void set(QAbstractSlider* slider, Scale scale);

}  // namespace jovra::AccessibleSlider
