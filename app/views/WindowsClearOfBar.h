#pragma once

#include <QObject>

namespace jovra {

class FlightBarHost;

// Keeps the application's windows out from under the Flight Bar while it is pinned open:
// a window is moved clear of it as it appears and whenever its size changes, where the
// screen has room. It watches every window of the application from the time it is made.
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
