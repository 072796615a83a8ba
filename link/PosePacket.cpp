/*
 * Lays out one head pose as a fixed-size datagram, a header with flag, sequence and send time
 * followed by six consecutive floats.
 */
#include "link/PosePacket.h"

#include "link/DatagramWriter.h"

namespace jovra {

PosePacket::Datagram PosePacket::encode(const Fields& f) {
    using namespace wire;
    // Zero-filled first, so any byte not written below goes out as zero.
    Datagram out{};
    putUInt32(out, 0, poseMagic);
    putUInt16(out, 4, poseVersion);
    putUInt16(out, 6, f.tracked ? 1 : 0);
    putUInt32(out, 8, f.sequence);
    // bytes 12-15 stay zero (reserved)
    putDouble(out, 16, f.sendTime);
    putFloat(out, 24, f.x);
    putFloat(out, 28, f.y);
    putFloat(out, 32, f.z);
    putFloat(out, 36, f.yaw);
    putFloat(out, 40, f.pitch);
    putFloat(out, 44, f.roll);
    return out;
}

}  // namespace jovra
