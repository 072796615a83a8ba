#pragma once

#include "flightbar/FlightInstruments.h"

#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <array>

namespace jovra {

class SpokenText;

// The FLIGHT tab: airspeed and altitude cards, the attitude indicator with its
// tapes, the vertical-speed card and the rail of small readouts. Takes no input.
class InstrumentsPane : public QWidget {
public:
    explicit InstrumentsPane(QWidget* parent = nullptr);
    void present(const FlightInstruments& instruments);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where each card is on the canvas.
    struct Cards {
        QRectF airspeed, attitude, altitude, verticalSpeed;
        std::array<QRectF, 5> rail;
    };
    static Cards cards();
    // From the canvas to the pane.
    QTransform canvas() const;
    void placeReadouts();
    void paintTape(QPainter& p, const QRectF& r, const FlightInstruments::Tape& tape);
    void paintVerticalSpeed(QPainter& p, const QRectF& r);
    void paintRail(QPainter& p, const std::array<QRectF, 5>& cells);
    void paintAttitude(QPainter& p, const QRectF& r);

    FlightInstruments instruments_ = FlightInstruments::make(std::nullopt, true);
    std::array<SpokenText*, 8> readouts_;  // the cards' words, for a screen reader
};

}  // namespace jovra
