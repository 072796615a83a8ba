#include "flight/FlightRecordJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "flight/JsonCursor.h"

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
    const std::string valid = validUtf8(text);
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

// ---- reading -----------------------------------------------------------------

bool readOptional(JsonCursor& c, std::optional<double>& v) {
    if (c.takeNull()) {
        v.reset();
        return true;
    }
    double d = 0;
    if (!c.readDouble(d)) return false;
    v = d;
    return true;
}

bool readOptional(JsonCursor& c, std::optional<bool>& v) {
    if (c.takeNull()) {
        v.reset();
        return true;
    }
    bool b = false;
    if (!c.readBool(b)) return false;
    v = b;
    return true;
}

bool readOptional(JsonCursor& c, std::optional<std::string>& v) {
    if (c.takeNull()) {
        v.reset();
        return true;
    }
    std::string s;
    if (!c.readString(s)) return false;
    v = std::move(s);
    return true;
}

bool readDate(JsonCursor& c, WallDate& out) {
    std::string text;
    if (!c.readString(text)) return false;
    const auto date = parseInternetDate(text);
    if (!date) return c.fail();
    out = *date;
    return true;
}

bool readOptionalDate(JsonCursor& c, std::optional<WallDate>& v) {
    if (c.takeNull()) {
        v.reset();
        return true;
    }
    WallDate date;
    if (!readDate(c, date)) return false;
    v = date;
    return true;
}

bool readTrackSample(JsonCursor& c, TrackSample& s) {
    if (!c.beginObject()) return false;
    unsigned seen = 0;
    std::string_view k;
    while (c.nextKey(k)) {
        bool ok = false;
        if (k == "simTimeSec") {
            ok = c.readDouble(s.simTimeSec);
            seen |= 1u << 0;
        } else if (k == "lat") {
            ok = c.readDouble(s.lat);
            seen |= 1u << 1;
        } else if (k == "lon") {
            ok = c.readDouble(s.lon);
            seen |= 1u << 2;
        } else if (k == "altFt") {
            ok = c.readDouble(s.altFt);
            seen |= 1u << 3;
        } else if (k == "iasKt") {
            ok = c.readDouble(s.iasKt);
            seen |= 1u << 4;
        } else if (k == "gsKt") {
            ok = c.readDouble(s.gsKt);
            seen |= 1u << 5;
        } else if (k == "vsFpm") {
            ok = c.readDouble(s.vsFpm);
            seen |= 1u << 6;
        } else if (k == "hdgMagDeg") {
            ok = c.readDouble(s.hdgMagDeg);
            seen |= 1u << 7;
        } else if (k == "aglFt") {
            ok = readOptional(c, s.aglFt);
        } else if (k == "trackTrueDeg") {
            ok = readOptional(c, s.trackTrueDeg);
        } else if (k == "onGround") {
            ok = readOptional(c, s.onGround);
        } else if (k == "vsPeakFpm") {
            ok = readOptional(c, s.vsPeakFpm);
        } else if (k == "vsPeakSimTimeSec") {
            ok = readOptional(c, s.vsPeakSimTimeSec);
        } else {
            ok = c.skipValue();
        }
        if (!ok) return false;
    }
    return !c.failed() && seen == 0xFFu;
}

bool readEvent(JsonCursor& c, FlightEventSnapshot& e) {
    if (!c.beginObject()) return false;
    unsigned seen = 0;
    std::string_view k;
    std::string text;
    while (c.nextKey(k)) {
        bool ok = false;
        if (k == "kind") {
            seen |= 1u << 0;
            ok = c.readString(text);
            if (ok) {
                const auto kind = flightEventKindFromText(text);
                if (!kind) return c.fail();
                e.kind = *kind;
            }
        } else if (k == "simTimeSec") {
            ok = c.readDouble(e.simTimeSec);
            seen |= 1u << 1;
        } else if (k == "sample") {
            ok = readTrackSample(c, e.sample);
            seen |= 1u << 2;
        } else if (k == "gLoad") {
            ok = readOptional(c, e.gLoad);
        } else if (k == "peakGLoad") {
            ok = readOptional(c, e.peakGLoad);
        } else {
            ok = c.skipValue();
        }
        if (!ok) return false;
    }
    return !c.failed() && seen == 0x7u;
}

bool readSummary(JsonCursor& c, FlightSummary& s) {
    if (!c.beginObject()) return false;
    unsigned seen = 0;
    std::string_view k;
    while (c.nextKey(k)) {
        bool ok = false;
        if (k == "simDurationSec") {
            ok = c.readDouble(s.simDurationSec);
            seen |= 1u << 0;
        } else if (k == "trackSampleCount") {
            ok = c.readInt64(s.trackSampleCount);
            seen |= 1u << 1;
        } else if (k == "hadTelemetryGap") {
            ok = c.readBool(s.hadTelemetryGap);
            seen |= 1u << 2;
        } else if (k == "airborneSec") {
            ok = readOptional(c, s.airborneSec);
        } else if (k == "maxAltFt") {
            ok = readOptional(c, s.maxAltFt);
        } else if (k == "maxVsFpm") {
            ok = readOptional(c, s.maxVsFpm);
        } else if (k == "minVsFpm") {
            ok = readOptional(c, s.minVsFpm);
        } else if (k == "maxIasKt") {
            ok = readOptional(c, s.maxIasKt);
        } else if (k == "touchdownVsFpm") {
            ok = readOptional(c, s.touchdownVsFpm);
        } else if (k == "touchdownIasKt") {
            ok = readOptional(c, s.touchdownIasKt);
        } else if (k == "touchdownGsKt") {
            ok = readOptional(c, s.touchdownGsKt);
        } else if (k == "peakLandingG") {
            ok = readOptional(c, s.peakLandingG);
        } else {
            ok = c.skipValue();
        }
        if (!ok) return false;
    }
    return !c.failed() && seen == 0x7u;
}

template <typename T, typename ReadOne>
bool readArray(JsonCursor& c, std::vector<T>& out, ReadOne readOne) {
    out.clear();  // keeps any reserved capacity
    if (!c.beginArray()) return false;
    while (c.nextElement()) {
        out.emplace_back();
        if (!readOne(c, out.back())) return false;
    }
    return !c.failed();
}

bool readRecord(JsonCursor& c, FlightRecord& r) {
    if (!c.beginObject()) return false;
    unsigned seen = 0;
    std::string_view k;
    std::string text;
    while (c.nextKey(k)) {
        bool ok = false;
        if (k == "schemaVersion") {
            ok = c.readInt64(r.schemaVersion);
            seen |= 1u << 0;
        } else if (k == "id") {
            seen |= 1u << 1;
            ok = c.readString(text);
            if (ok) {
                const auto id = Uuid::parse(text);
                if (!id) return c.fail();
                r.id = *id;
            }
        } else if (k == "startedAt") {
            ok = readDate(c, r.startedAt);
            seen |= 1u << 2;
        } else if (k == "simStartSec") {
            ok = c.readDouble(r.simStartSec);
            seen |= 1u << 3;
        } else if (k == "summary") {
            ok = readSummary(c, r.summary);
            seen |= 1u << 4;
        } else if (k == "events") {
            ok = readArray(c, r.events, readEvent);
            seen |= 1u << 5;
        } else if (k == "track") {
            // The summary, written first, says how many points follow; a point takes at
            // least 64 bytes, so a false count cannot make this reserve more than the text holds.
            if ((seen & (1u << 4)) && r.summary.trackSampleCount > 0)
                r.track.reserve(std::min(static_cast<std::size_t>(r.summary.trackSampleCount), c.remaining() / 64));
            ok = readArray(c, r.track, readTrackSample);
            seen |= 1u << 6;
        } else if (k == "interrupted") {
            ok = c.readBool(r.interrupted);
            seen |= 1u << 7;
        } else if (k == "endedAt") {
            ok = readOptionalDate(c, r.endedAt);
        } else if (k == "simEndSec") {
            ok = readOptional(c, r.simEndSec);
        } else if (k == "aircraftTail") {
            ok = readOptional(c, r.aircraftTail);
        } else if (k == "aircraftICAO") {
            ok = readOptional(c, r.aircraftICAO);
        } else if (k == "departureIdent") {
            ok = readOptional(c, r.departureIdent);
        } else if (k == "arrivalIdent") {
            ok = readOptional(c, r.arrivalIdent);
        } else if (k == "simPauses") {
            if (c.takeNull()) {
                r.simPauses.reset();
                ok = true;
            } else {
                r.simPauses.emplace();
                ok = readArray(c, *r.simPauses, [](JsonCursor& cc, double& d) { return cc.readDouble(d); });
            }
        } else {
            ok = c.skipValue();
        }
        if (!ok) return false;
    }
    return !c.failed() && seen == 0xFFu;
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

std::optional<FlightRecord> decodeFlightRecord(std::string_view json) {
    JsonCursor cursor(json);
    FlightRecord record;
    if (!readRecord(cursor, record) || !cursor.finish()) return std::nullopt;
    return record;
}

std::optional<std::int64_t> probeSchemaVersion(std::string_view json) {
    JsonCursor c(json);
    if (!c.beginObject()) return std::nullopt;
    std::optional<std::int64_t> version;
    std::string_view k;
    while (c.nextKey(k)) {
        if (k == "schemaVersion") {
            std::int64_t v = 0;
            if (!c.readInt64(v)) return std::nullopt;
            version = v;
        } else if (!c.skipValue()) {
            return std::nullopt;
        }
    }
    if (!c.finish()) return std::nullopt;
    return version;
}

}  // namespace jovra
