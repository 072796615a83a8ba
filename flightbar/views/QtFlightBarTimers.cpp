#include "flightbar/views/QtFlightBarTimers.h"

#include "sys/dispatch/Uptime.h"

#include <QTimer>

#include <cmath>

namespace jovra {

QtFlightBarTimers::QtFlightBarTimers() : tick_(new QTimer(this)) {
    tick_->setTimerType(Qt::PreciseTimer);
    connect(tick_, &QTimer::timeout, this, [this] {
        if (fire_) {
            auto fire = fire_;  // the tick may restart the timer
            fire();
        }
    });
}

double QtFlightBarTimers::uptime() { return jovra::uptime(); }

void QtFlightBarTimers::startRepeating(double intervalSec, std::function<void()> fire) {
    fire_ = std::move(fire);
    tick_->start(static_cast<int>(std::lround(intervalSec * 1000)));
}

void QtFlightBarTimers::stopRepeating() {
    tick_->stop();
    fire_ = nullptr;
}

void QtFlightBarTimers::after(double delaySec, std::function<void()> fire) {
    QTimer::singleShot(static_cast<int>(std::lround(delaySec * 1000)), this, std::move(fire));
}

}  // namespace jovra
