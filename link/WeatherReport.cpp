/*
 * Decodes a weather datagram whose flag bits announce two independent blocks, numeric conditions
 * and a METAR. A report with neither is still a valid result.
 */
#include "link/WeatherReport.h"

#include "link/HeaderCheck.h"

namespace jovra {

DecodeResult<WeatherReport, WeatherDecodeError> WeatherReport::decode(std::span<const std::uint8_t> datagram) {
    using namespace wire;
    // Runs first because it confirms the full size that the fixed offsets below rely on.
    if (auto error = checkSingleVersionHeader<WeatherDecodeError>(datagram, weatherMagic, weatherSize)) return *error;

    const std::uint16_t flags = readUInt16(datagram, 6);
    WeatherReport report;
    if (flags & 0x01) {
        // The simulator's weather may hold non-finite values; they pass as they are.
        report.conditions = WeatherConditions{readFloat(datagram, 8), readFloat(datagram, 12), readFloat(datagram, 16),
                                              readFloat(datagram, 20), readFloat(datagram, 24)};
    }
    if (flags & 0x02) {
        MetarReport metar{fixedText(datagram, 28, 8), fixedText(datagram, 36, 150)};
        // A station without text is dropped, which keeps the rule that a present METAR has text.
        if (!metar.text.empty()) report.metar = std::move(metar);
    }
    return report;
}

}  // namespace jovra
