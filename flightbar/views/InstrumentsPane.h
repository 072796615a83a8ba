#pragma once

#include "flightbar/FlightInstruments.h"

#include <QWidget>

namespace jovra {

// The FLIGHT tab: airspeed and altitude cards, the attitude indicator with its
// tapes, the vertical-speed card and the rail of small readouts. Takes no input.
class InstrumentsPane : public QWidget {
public:
    explicit InstrumentsPane(QWidget* parent = nullptr);
    void present(const FlightInstruments& instruments);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTape(QPainter& p, const QRectF& r, const FlightInstruments::Tape& tape);
    void paintVerticalSpeed(QPainter& p, const QRectF& r);
    void paintRail(QPainter& p, const QRectF& r);
    void paintAttitude(QPainter& p, const QRectF& r);

    FlightInstruments instruments_ = FlightInstruments::make(std::nullopt, true);
};

}  // namespace jovra
