#include "flight/FlightRecordJson.h"

#include <charconv>
#include <cmath>

#include "link/DatagramReader.h"

namespace jovra {

namespace {

// ---- writing -----------------------------------------------------------------

void appendDouble(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "\"NaN\"";
    } else if (std::isinf(v)) {
        out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);  // shortest round-trip form
        out.append(buffer, result.ptr);
    }
}

void appendInt(std::string& out, std::int64_t v) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

void appendString(std::string& out, std::string_view text) {
    const std::string valid = wire::decodeUtf8Lossy({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    out.push_back('"');
    for (const char c : valid) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out.push_back(kHex[(c >> 4) & 0xF]);
                out.push_back(kHex[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

// Every object starts with a required field, so each later field is written with a
// leading comma.
void key(std::string& out, std::string_view name) {
    out += ",\"";
    out += name;
    out += "\":";
}

void optionalDouble(std::string& out, std::string_view name, const std::optional<double>& v) {
    if (!v) return;
    key(out, name);
    appendDouble(out, *v);
}

void optionalString(std::string& out, std::string_view name, const std::optional<std::string>& v) {
    if (!v) return;
    key(out, name);
    appendString(out, *v);
}

void appendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

void writeTrackSample(std::string& out, const TrackSample& s) {
    out += "{\"simTimeSec\":";
    appendDouble(out, s.simTimeSec);
    key(out, "lat");
    appendDouble(out, s.lat);
    key(out, "lon");
    appendDouble(out, s.lon);
    key(out, "altFt");
    appendDouble(out, s.altFt);
    optionalDouble(out, "aglFt", s.aglFt);
    key(out, "iasKt");
    appendDouble(out, s.iasKt);
    key(out, "gsKt");
    appendDouble(out, s.gsKt);
    key(out, "vsFpm");
    appendDouble(out, s.vsFpm);
    key(out, "hdgMagDeg");
    appendDouble(out, s.hdgMagDeg);
    optionalDouble(out, "trackTrueDeg", s.trackTrueDeg);
    if (s.onGround) {
        key(out, "onGround");
        appendBool(out, *s.onGround);
    }
    optionalDouble(out, "vsPeakFpm", s.vsPeakFpm);
    optionalDouble(out, "vsPeakSimTimeSec", s.vsPeakSimTimeSec);
    out.push_back('}');
}

void writeEvent(std::string& out, const FlightEventSnapshot& e) {
    out += "{\"kind\":\"";
    out += flightEventKindText(e.kind);
    out.push_back('"');
    key(out, "simTimeSec");
    appendDouble(out, e.simTimeSec);
    key(out, "sample");
    writeTrackSample(out, e.sample);
    optionalDouble(out, "gLoad", e.gLoad);
    optionalDouble(out, "peakGLoad", e.peakGLoad);
    out.push_back('}');
}

void writeSummary(std::string& out, const FlightSummary& s) {
    out += "{\"simDurationSec\":";
    appendDouble(out, s.simDurationSec);
    optionalDouble(out, "airborneSec", s.airborneSec);
    optionalDouble(out, "maxAltFt", s.maxAltFt);
    optionalDouble(out, "maxVsFpm", s.maxVsFpm);
    optionalDouble(out, "minVsFpm", s.minVsFpm);
    optionalDouble(out, "maxIasKt", s.maxIasKt);
    optionalDouble(out, "touchdownVsFpm", s.touchdownVsFpm);
    optionalDouble(out, "touchdownIasKt", s.touchdownIasKt);
    optionalDouble(out, "touchdownGsKt", s.touchdownGsKt);
    optionalDouble(out, "peakLandingG", s.peakLandingG);
    key(out, "trackSampleCount");
    appendInt(out, s.trackSampleCount);
    key(out, "hadTelemetryGap");
    appendBool(out, s.hadTelemetryGap);
    out.push_back('}');
}

}  // namespace

std::string encodeFlightRecord(const FlightRecord& r) {
    std::string out;
    // About 300 bytes per track point; one allocation for the whole document.
    out.reserve(1024 + 320 * (r.track.size() + r.events.size()));
    out += "{\"schemaVersion\":";
    appendInt(out, r.schemaVersion);
    key(out, "id");
    appendString(out, r.id.text());
    key(out, "startedAt");
    appendString(out, formatInternetDate(r.startedAt));
    if (r.endedAt) {
        key(out, "endedAt");
        appendString(out, formatInternetDate(*r.endedAt));
    }
    key(out, "simStartSec");
    appendDouble(out, r.simStartSec);
    optionalDouble(out, "simEndSec", r.simEndSec);
    optionalString(out, "aircraftTail", r.aircraftTail);
    optionalString(out, "aircraftICAO", r.aircraftICAO);
    optionalString(out, "departureIdent", r.departureIdent);
    optionalString(out, "arrivalIdent", r.arrivalIdent);
    key(out, "summary");
    writeSummary(out, r.summary);
    key(out, "events");
    out.push_back('[');
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        if (i > 0) out.push_back(',');
        writeEvent(out, r.events[i]);
    }
    out += "]";
    key(out, "track");
    out.push_back('[');
    for (std::size_t i = 0; i < r.track.size(); ++i) {
        if (i > 0) out.push_back(',');
        writeTrackSample(out, r.track[i]);
    }
    out += "]";
    key(out, "interrupted");
    appendBool(out, r.interrupted);
    if (r.simPauses) {
        key(out, "simPauses");
        out.push_back('[');
        for (std::size_t i = 0; i < r.simPauses->size(); ++i) {
            if (i > 0) out.push_back(',');
            appendDouble(out, (*r.simPauses)[i]);
        }
        out.push_back(']');
    }
    out.push_back('}');
    return out;
}

}  // namespace jovra
