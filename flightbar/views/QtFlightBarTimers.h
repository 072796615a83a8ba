#pragma once

#include "flightbar/FlightBarController.h"

#include <QObject>

class QTimer;

namespace jovra {

// The bar's clock and timers on the Qt event loop: uptime seconds, one repeating
// precise timer, and single shots that die with this object.
class QtFlightBarTimers : public QObject, public FlightBarTimers {
public:
    QtFlightBarTimers();
    double uptime() override;
    void startRepeating(double intervalSec, std::function<void()> fire) override;
    void stopRepeating() override;
    void after(double delaySec, std::function<void()> fire) override;

private:
    QTimer* tick_;
    std::function<void()> fire_;
};

}  // namespace jovra
