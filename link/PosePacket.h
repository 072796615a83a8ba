#pragma once

#include "link/DatagramLayout.h"

#include <array>
#include <cstdint>

namespace jovra {

// One pose datagram: the head pose relative to the neutral pose, as the 120 Hz
// output shaped it.
struct PosePacket {
    struct Fields {
        bool tracked = false;
        std::uint32_t sequence = 0;
        double sendTime = 0;  // uptime seconds; the plug-in echoes it for the end-to-end time
        float x = 0, y = 0, z = 0;
        float yaw = 0, pitch = 0, roll = 0;

        bool operator==(const Fields&) const = default;
    };

    using Datagram = std::array<std::uint8_t, wire::poseSize>;

    static Datagram encode(const Fields& fields);
};

}  // namespace jovra
