/*
 * Turns one airports datagram into an AirportReport or a single error. Length, magic and version
 * are checked in that order, because the version decides how long the header is. The two counts
 * then fix the size of the tables, and entries are read only once the datagram is known to hold
 * them. Airports come first and runways directly behind, each runway naming its airport by index.
 */
#include "link/AirportReport.h"

#include "link/DatagramLayout.h"
#include "link/DatagramReader.h"

namespace jovra {

DecodeResult<AirportReport, AirportDecodeError> AirportReport::decode(std::span<const std::uint8_t> datagram) {
    using namespace wire;
    using Error = AirportDecodeError;
    const std::size_t length = datagram.size();
    if (length < airportsHeaderSize) return Error::tooShort();
    if (readUInt32(datagram, 0) != airportsMagic) return Error::badMagic();
    const std::uint16_t version = readUInt16(datagram, 4);
    if (version != 1 && version != 2) return Error::unsupportedVersion(version);
    // Version 2 moves the field elevation into the header.
    const std::size_t header = version == 2 ? airportsHeaderSizeV2 : airportsHeaderSize;
    if (length < header) return Error::tooShort();

    const std::uint16_t flags = readUInt16(datagram, 6);
    const std::size_t airportCount = readUInt16(datagram, 16);
    const std::size_t runwayCount = readUInt16(datagram, 18);
    // Version 2 with 3 airports and 2 runways needs 22 + 16 * 3 + 28 * 2 = 126 bytes. Extra bytes
    // are accepted, which the version 1 elevation below relies on.
    const std::size_t needed = header + airportEntrySize * airportCount + runwayEntrySize * runwayCount;
    if (length < needed) return Error::tooShort();

    AirportReport report;
    report.indexReady = flags & 0x01;
    report.scanFinished = flags & 0x02;
    report.detail = flags & 0x04;
    report.originLatitude = readFloat(datagram, 8);
    report.originLongitude = readFloat(datagram, 12);

    // Version 1 may carry the elevation as two bytes behind the last runway, in a detail reply; a
    // datagram without them still decodes.
    std::optional<std::int16_t> elevation;
    if (version == 2)
        elevation = readInt16(datagram, 20);
    else if (report.detail && length >= needed + 2)
        elevation = readInt16(datagram, needed);
    if (elevation && *elevation != noFieldElevation) report.fieldElevationFt = *elevation;

    report.airports.reserve(airportCount);
    for (std::size_t i = 0; i < airportCount; ++i) {
        const std::size_t at = header + airportEntrySize * i;
        report.airports.push_back(
            {fixedText(datagram, at, 8), readFloat(datagram, at + 8), readFloat(datagram, at + 12)});
    }

    report.runways.reserve(runwayCount);
    const std::size_t runwaysAt = header + airportEntrySize * airportCount;
    for (std::size_t j = 0; j < runwayCount; ++j) {
        const std::size_t at = runwaysAt + runwayEntrySize * j;
        // Dropping such a runway keeps the index in RunwayStrip valid, so the result can hold
        // fewer than runwayCount.
        const std::size_t slot = datagram[at];
        if (slot >= airportCount) continue;  // points at no airport of this report
        RunwayStrip runway;
        runway.airport = static_cast<int>(slot);
        // Sent in tenths of a metre: 455 becomes 45.5.
        runway.widthM = readUInt16(datagram, at + 2) / 10.0;
        runway.endA = fixedText(datagram, at + 4, 4);
        runway.endB = fixedText(datagram, at + 8, 4);
        runway.aLatitude = readFloat(datagram, at + 12);
        runway.aLongitude = readFloat(datagram, at + 16);
        runway.bLatitude = readFloat(datagram, at + 20);
        runway.bLongitude = readFloat(datagram, at + 24);
        report.runways.push_back(std::move(runway));
    }
    return report;
}

}  // namespace jovra
