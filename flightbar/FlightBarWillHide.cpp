#include "flightbar/FlightBarWillHide.h"

namespace jovra {

ChangeSignal<std::monostate>& flightBarWillHide() {
    static ChangeSignal<std::monostate> notice;
    return notice;
}

}  // namespace jovra
