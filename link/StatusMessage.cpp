/*
 * Decodes a status datagram in layers: a fixed start, then blocks that are read only when version,
 * length and flags allow. Only a short start or a wrong magic is an error; a later block that is
 * absent or implausible leaves its defaults in place.
 */
#include "link/StatusMessage.h"

#include "link/DatagramLayout.h"
#include "link/DatagramReader.h"

#include <cmath>

namespace jovra {

namespace {

constexpr float telemetryLimit = 1e7f;

bool plausible(float value) { return std::isfinite(value) && std::fabs(value) <= telemetryLimit; }

}  // namespace

DecodeResult<StatusMessage, StatusDecodeError> StatusMessage::decode(std::span<const std::uint8_t> datagram) {
    using namespace wire;
    const std::size_t length = datagram.size();
    // Covers the magic, version, flags and blend, the fields every version carries.
    if (length < 16) return StatusDecodeError::tooShort;
    if (readUInt32(datagram, 0) != statusMagic) return StatusDecodeError::badMagic;

    StatusMessage message;
    message.protocolVersion = readUInt16(datagram, 4);
    const std::uint8_t flags = datagram[6];
    message.receiving = flags & 0x01;
    message.viewOK = flags & 0x02;
    message.peerReportsBadProtocol = flags & 0x04;
    message.blend = readFloat(datagram, 8);

    const std::uint16_t version = message.protocolVersion;
    if (version <= 1) return message;

    // The echo block ends at byte 76 (60 + 8 + 4 + 4). Testing for at least version 3 lets newer
    // versions through too.
    if (version >= 3 && length >= 76) {
        message.appliedSendTime = readDouble(datagram, 60);
        message.appliedSeq = readUInt32(datagram, 68);
        message.drainedLastFrame = readUInt32(datagram, 72);
    }

    const std::uint16_t dataFlags = readUInt16(datagram, 16);
    if (length >= 60 && (dataFlags & 0x01)) {
        // Ten floats at offsets 20 to 56, the last ending at byte 60. Index i sits at 20 + 4i, so
        // the altitude, index 3, is at 32.
        const auto values = readFloats(datagram, 20, 56, 4);
        bool allPlausible = true;
        for (float v : values) allPlausible = allPlausible && plausible(v);
        // One implausible value drops the whole telemetry block, while the rest of the message is
        // still returned.
        if (allPlausible) {
            FlightTelemetry t;
            t.pitchDeg = values[0];
            t.bankDeg = values[1];
            t.iasKt = values[2];
            t.altFt = values[3];
            t.vsFpm = values[4];
            t.hdgMagDeg = values[5];
            t.tasKt = values[6];
            t.gsKt = values[7];
            t.latDeg = values[8];
            t.lonDeg = values[9];
            // A bad track costs only the track, never the rest of the telemetry.
            if (version >= 4 && (dataFlags & 0x02) && length >= 80) {
                const float track = readFloat(datagram, 76);
                if (plausible(track)) t.trackTrueDeg = track;
            }
            message.telemetry = t;
        }
    }
    return message;
}

}  // namespace jovra
