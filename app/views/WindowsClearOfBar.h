#pragma once

#include <QObject>

namespace jovra {

class FlightBarHost;

// Keeps the application's windows wholly on their screen, and out from under the Flight
// Bar while it is pinned open where the screen has room: a window is moved as it appears,
// whenever the application changes its size and once more if the window manager's frame
// turns out other than the one it was placed with; never as the user drags or resizes it.
// It watches every window of the application from the time it is made.
class WindowsClearOfBar : public QObject {
public:
    explicit WindowsClearOfBar(FlightBarHost& bar);
    ~WindowsClearOfBar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepClear(QWidget* window);

    FlightBarHost& bar_;
};

}  // namespace jovra
