// Reading the JSON form of a stored flight with simdjson's On-Demand parser: the
// document is walked once, straight into the record, without building a tree.

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "flight/FlightRecordJson.h"
#include "link/DatagramReader.h"

namespace jovra {

namespace {

namespace od = simdjson::ondemand;

constexpr int kMaxSkipDepth = 256;  // deeper nesting is not a flight; refuse it before the stack does

bool ok(simdjson::error_code error) { return error == simdjson::SUCCESS; }

// ---- values ------------------------------------------------------------------

// The three strings that stand for numbers JSON cannot write.
[[gnu::noinline]] bool readSpecialDouble(od::value& value, double& out) {
    std::string_view text;
    if (!ok(value.get_string().get(text))) return false;
    if (text == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
    } else if (text == "Infinity") {
        out = std::numeric_limits<double>::infinity();
    } else if (text == "-Infinity") {
        out = -std::numeric_limits<double>::infinity();
    } else {
        return false;
    }
    return true;
}

// A number, or one of the strings "NaN", "Infinity", "-Infinity". A number beyond the
// double range is refused; one below the smallest subnormal reads as a signed zero.
// Reading a stored flight is mostly this: the number is parsed where it is asked for,
// the rare strings out of line. Parsed inside a function of its own, with the parser's
// position passed by reference, a number cost twice as much.
[[gnu::always_inline]] inline bool readDouble(od::value& value, double& out) {
    return ok(value.get_double().get(out)) || readSpecialDouble(value, out);
}

// A whole number that fits in 64 bits; an integral number written with a fraction or
// exponent (1.0, 1e3) is accepted, anything beyond the range (1e300) is not.
bool readInt64(od::value& value, std::int64_t& out) {
    if (ok(value.get_int64().get(out))) return true;
    double d = 0;
    if (!ok(value.get_double().get(d))) return false;
    // 2^63 is exactly representable; the valid range is [-2^63, 2^63).
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d != std::trunc(d) || d >= kLimit || d < -kLimit) return false;
    out = static_cast<std::int64_t>(d);
    return true;
}

bool readBool(od::value& value, bool& out) { return ok(value.get_bool().get(out)); }

bool readString(od::value& value, std::string& out) {
    std::string_view text;
    if (!ok(value.get_string().get(text))) return false;
    out.assign(text);
    return true;
}

bool isNull(od::value& value) {
    bool null = false;
    return ok(value.is_null().get(null)) && null;
}

// An optional key holding null reads as absent.
// The value is tried first: a refused read leaves it unread, and null is the rare case.
template <typename T, typename Read>
bool readOptional(od::value& value, std::optional<T>& out, Read read) {
    T v{};
    if (read(value, v)) {
        out = std::move(v);
        return true;
    }
    if (!isNull(value)) return false;
    out.reset();
    return true;
}

bool readOptional(od::value& value, std::optional<double>& out) { return readOptional(value, out, readDouble); }
bool readOptional(od::value& value, std::optional<bool>& out) { return readOptional(value, out, readBool); }
bool readOptional(od::value& value, std::optional<std::string>& out) { return readOptional(value, out, readString); }

bool readDate(od::value& value, WallDate& out) {
    std::string_view text;
    if (!ok(value.get_string().get(text))) return false;
    const auto date = parseInternetDate(text);
    if (!date) return false;
    out = *date;
    return true;
}

bool readUuid(od::value& value, Uuid& out) {
    std::string_view text;
    if (!ok(value.get_string().get(text))) return false;
    const auto id = Uuid::parse(text);
    if (!id) return false;
    out = *id;
    return true;
}

// ---- containers --------------------------------------------------------------

// Calls `onField(field)` for each member, in order; a later duplicate key is read again
// and wins. The field is made only after its error is checked, not filled in through
// get(): that keeps it in registers, and a stored flight reads a third faster.
template <typename OnField>
bool forEachField(od::object& object, OnField&& onField) {
    for (auto member : object) {
        if (member.error()) return false;
        od::field field = std::move(member).value_unsafe();
        if (!onField(field)) return false;
    }
    return true;
}

template <typename OnField>
bool forEachField(od::value& value, OnField&& onField) {
    od::object object;
    return ok(value.get_object().get(object)) && forEachField(object, onField);
}

// As forEachField, with each member's key unescaped: `onField(key, value)`.
template <typename Source, typename OnField>
bool readObject(Source& source, OnField&& onField) {
    return forEachField(source, [&](od::field& field) {
        std::string_view key;
        return ok(field.unescaped_key().get(key)) && onField(key, field.value());
    });
}

template <typename T, typename ReadOne>
bool readArray(od::value& value, std::vector<T>& out, ReadOne readOne) {
    out.clear();  // keeps any reserved capacity
    od::array array;
    if (!ok(value.get_array().get(array))) return false;
    for (auto element : array) {
        od::value v;
        if (!ok(std::move(element).get(v))) return false;
        out.emplace_back();
        if (!readOne(v, out.back())) return false;
    }
    return true;
}

// Whether a number token (with the blanks that follow it) is written as JSON allows.
// Only its form is checked: a number nobody reads may lie beyond any type's range
// (1e309, a 400-digit integer) and is still well-formed.
bool isJsonNumber(std::string_view token) {
    const auto end = token.find_last_not_of(" \t\n\r");
    if (end == std::string_view::npos) return false;
    token = token.substr(0, end + 1);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        return i > from;
    };
    if (i < token.size() && token[i] == '-') ++i;
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == token.size();
}

// The parser moves over a value nobody reads without looking inside; an unknown key's
// value must still be well-formed JSON, so it is read through and dropped.
bool skipValue(od::value& value, int depth = 0) {
    if (depth > kMaxSkipDepth) return false;
    od::json_type type;
    if (!ok(value.type().get(type))) return false;
    switch (type) {
    case od::json_type::object:
        return readObject(value, [depth](std::string_view, od::value& v) { return skipValue(v, depth + 1); });
    case od::json_type::array: {
        od::array array;
        if (!ok(value.get_array().get(array))) return false;
        for (auto element : array) {
            od::value v;
            if (!ok(std::move(element).get(v)) || !skipValue(v, depth + 1)) return false;
        }
        return true;
    }
    case od::json_type::string: {
        std::string_view text;
        return ok(value.get_string().get(text));
    }
    case od::json_type::number: {
        return isJsonNumber(value.raw_json_token());
    }
    case od::json_type::boolean: {
        bool b = false;
        return readBool(value, b);
    }
    case od::json_type::null: return isNull(value);
    }
    return false;
}

// ---- the record --------------------------------------------------------------

// The keys of one object type, in the order the writer puts them. Guessing that the
// next member has the key after the last one makes a stored file cost one comparison
// per member; any other order still reads.
template <typename Key, std::size_t N>
class KeyTable {
public:
    constexpr explicit KeyTable(std::array<std::string_view, N> names) : names_(names) {}

    static constexpr std::size_t kUnknown = N;
    static constexpr std::size_t kBadKey = N + 1;

    // The position of the field's key in the table, kUnknown for a key the type does not
    // know, kBadKey for a key with a broken escape.
    [[gnu::always_inline]] std::size_t find(od::field& field, std::size_t& next) const {
        if (next < N && field.key().unsafe_is_equal(names_[next])) return next++;
        return search(field, next);
    }

    static constexpr unsigned bits(std::initializer_list<Key> keys) {
        unsigned out = 0;
        for (const Key k : keys) out |= 1u << static_cast<unsigned>(k);
        return out;
    }

private:
    // Any other key. The field comes as a copy, so the caller's own never needs an address.
    [[gnu::noinline]] std::size_t search(od::field field, std::size_t& next) const {
        // Keys are compared as written first; that holds for every key without escapes.
        const od::raw_json_string raw = field.key();
        for (std::size_t i = 0; i < N; ++i) {
            if (raw.unsafe_is_equal(names_[i])) {
                next = i + 1;
                return i;
            }
        }
        std::string_view name;
        if (!ok(field.unescaped_key().get(name))) return kBadKey;
        for (std::size_t i = 0; i < N; ++i) {
            if (names_[i] == name) {
                next = i + 1;
                return i;
            }
        }
        return kUnknown;
    }

    std::array<std::string_view, N> names_;
};

// Reads one object whose keys are listed in `table`; `readMember(key, value)` reads a
// known key's value, an unknown key's value is skipped. Every key in `required` must appear.
template <typename Source, typename Key, std::size_t N, typename ReadMember>
bool readKnownObject(Source& value, const KeyTable<Key, N>& table, unsigned required, ReadMember&& readMember) {
    unsigned seen = 0;
    std::size_t next = 0;
    const bool read = forEachField(value, [&](od::field& field) {
        const std::size_t i = table.find(field, next);
        if (i == table.kBadKey) return false;
        if (i == table.kUnknown) return skipValue(field.value());
        seen |= 1u << i;
        return readMember(static_cast<Key>(i), field.value());
    });
    return read && (seen & required) == required;
}

enum class SampleKey {
    simTimeSec,
    lat,
    lon,
    altFt,
    aglFt,
    iasKt,
    gsKt,
    vsFpm,
    hdgMagDeg,
    trackTrueDeg,
    onGround,
    vsPeakFpm,
    vsPeakSimTimeSec
};
constexpr KeyTable<SampleKey, 13> kSampleKeys({"simTimeSec", "lat", "lon", "altFt", "aglFt", "iasKt", "gsKt", "vsFpm",
                                               "hdgMagDeg", "trackTrueDeg", "onGround", "vsPeakFpm",
                                               "vsPeakSimTimeSec"});

// Where each number of a point goes; an optional member's null reads as absent. A point's
// numbers are all parsed at one place in readTrackSample and stored from there: one
// inlined parser instead of twelve reads a point in two thirds of the time.
[[gnu::always_inline]] inline void setSampleNumber(TrackSample& s, SampleKey key, std::optional<double> d) {
    using K = SampleKey;
    switch (key) {
    case K::simTimeSec: s.simTimeSec = *d; break;
    case K::lat: s.lat = *d; break;
    case K::lon: s.lon = *d; break;
    case K::altFt: s.altFt = *d; break;
    case K::aglFt: s.aglFt = d; break;
    case K::iasKt: s.iasKt = *d; break;
    case K::gsKt: s.gsKt = *d; break;
    case K::vsFpm: s.vsFpm = *d; break;
    case K::hdgMagDeg: s.hdgMagDeg = *d; break;
    case K::trackTrueDeg: s.trackTrueDeg = d; break;
    case K::vsPeakFpm: s.vsPeakFpm = d; break;
    case K::vsPeakSimTimeSec: s.vsPeakSimTimeSec = d; break;
    case K::onGround: break;
    }
}

bool readTrackSample(od::value& value, TrackSample& s) {
    using K = SampleKey;
    constexpr unsigned kRequired =
        kSampleKeys.bits({K::simTimeSec, K::lat, K::lon, K::altFt, K::iasKt, K::gsKt, K::vsFpm, K::hdgMagDeg});
    constexpr unsigned kOptional = kSampleKeys.bits({K::aglFt, K::trackTrueDeg, K::vsPeakFpm, K::vsPeakSimTimeSec});
    return readKnownObject(value, kSampleKeys, kRequired, [&s](K key, od::value& v) {
        if (key == K::onGround) return readOptional(v, s.onGround);
        double d = 0;
        if (readDouble(v, d)) {
            setSampleNumber(s, key, d);
            return true;
        }
        if (!(kOptional & (1u << static_cast<unsigned>(key))) || !isNull(v)) return false;
        setSampleNumber(s, key, std::nullopt);
        return true;
    });
}

enum class EventKey { kind, simTimeSec, sample, gLoad, peakGLoad };
constexpr KeyTable<EventKey, 5> kEventKeys({"kind", "simTimeSec", "sample", "gLoad", "peakGLoad"});

bool readEvent(od::value& value, FlightEventSnapshot& e) {
    using K = EventKey;
    constexpr unsigned kRequired = kEventKeys.bits({K::kind, K::simTimeSec, K::sample});
    return readKnownObject(value, kEventKeys, kRequired, [&e](K key, od::value& v) {
        switch (key) {
        case K::kind: {
            std::string_view text;
            if (!ok(v.get_string().get(text))) return false;
            const auto kind = flightEventKindFromText(text);
            if (kind) e.kind = *kind;
            return kind.has_value();
        }
        case K::simTimeSec: return readDouble(v, e.simTimeSec);
        case K::sample: return readTrackSample(v, e.sample);
        case K::gLoad: return readOptional(v, e.gLoad);
        case K::peakGLoad: return readOptional(v, e.peakGLoad);
        }
        return false;
    });
}

enum class SummaryKey {
    simDurationSec,
    airborneSec,
    maxAltFt,
    maxVsFpm,
    minVsFpm,
    maxIasKt,
    touchdownVsFpm,
    touchdownIasKt,
    touchdownGsKt,
    peakLandingG,
    trackSampleCount,
    hadTelemetryGap
};
constexpr KeyTable<SummaryKey, 12> kSummaryKeys({"simDurationSec", "airborneSec", "maxAltFt", "maxVsFpm", "minVsFpm",
                                                 "maxIasKt", "touchdownVsFpm", "touchdownIasKt", "touchdownGsKt",
                                                 "peakLandingG", "trackSampleCount", "hadTelemetryGap"});

bool readSummary(od::value& value, FlightSummary& s) {
    using K = SummaryKey;
    constexpr unsigned kRequired = kSummaryKeys.bits({K::simDurationSec, K::trackSampleCount, K::hadTelemetryGap});
    return readKnownObject(value, kSummaryKeys, kRequired, [&s](K key, od::value& v) {
        switch (key) {
        case K::simDurationSec: return readDouble(v, s.simDurationSec);
        case K::airborneSec: return readOptional(v, s.airborneSec);
        case K::maxAltFt: return readOptional(v, s.maxAltFt);
        case K::maxVsFpm: return readOptional(v, s.maxVsFpm);
        case K::minVsFpm: return readOptional(v, s.minVsFpm);
        case K::maxIasKt: return readOptional(v, s.maxIasKt);
        case K::touchdownVsFpm: return readOptional(v, s.touchdownVsFpm);
        case K::touchdownIasKt: return readOptional(v, s.touchdownIasKt);
        case K::touchdownGsKt: return readOptional(v, s.touchdownGsKt);
        case K::peakLandingG: return readOptional(v, s.peakLandingG);
        case K::trackSampleCount: return readInt64(v, s.trackSampleCount);
        case K::hadTelemetryGap: return readBool(v, s.hadTelemetryGap);
        }
        return false;
    });
}

enum class RecordKey {
    schemaVersion,
    id,
    startedAt,
    endedAt,
    simStartSec,
    simEndSec,
    aircraftTail,
    aircraftICAO,
    departureIdent,
    arrivalIdent,
    summary,
    events,
    track,
    interrupted,
    simPauses
};
constexpr KeyTable<RecordKey, 15> kRecordKeys({"schemaVersion", "id", "startedAt", "endedAt", "simStartSec",
                                               "simEndSec", "aircraftTail", "aircraftICAO", "departureIdent",
                                               "arrivalIdent", "summary", "events", "track", "interrupted",
                                               "simPauses"});

bool readRecord(od::object& value, std::size_t textSize, FlightRecord& r) {
    using K = RecordKey;
    constexpr unsigned kRequired = kRecordKeys.bits(
        {K::schemaVersion, K::id, K::startedAt, K::simStartSec, K::summary, K::events, K::track, K::interrupted});
    bool haveSummary = false;
    return readKnownObject(value, kRecordKeys, kRequired, [&](K key, od::value& v) {
        switch (key) {
        case K::schemaVersion: return readInt64(v, r.schemaVersion);
        case K::id: return readUuid(v, r.id);
        case K::startedAt: return readDate(v, r.startedAt);
        case K::endedAt: return readOptional(v, r.endedAt, readDate);
        case K::simStartSec: return readDouble(v, r.simStartSec);
        case K::simEndSec: return readOptional(v, r.simEndSec);
        case K::aircraftTail: return readOptional(v, r.aircraftTail);
        case K::aircraftICAO: return readOptional(v, r.aircraftICAO);
        case K::departureIdent: return readOptional(v, r.departureIdent);
        case K::arrivalIdent: return readOptional(v, r.arrivalIdent);
        case K::summary: return haveSummary = readSummary(v, r.summary);
        case K::events: return readArray(v, r.events, readEvent);
        case K::track:
            // The summary, written first, says how many points follow; a point takes at
            // least 64 bytes, so a false count cannot make this reserve more than the text holds.
            if (haveSummary && r.summary.trackSampleCount > 0)
                r.track.reserve(std::min(static_cast<std::size_t>(r.summary.trackSampleCount), textSize / 64));
            return readArray(v, r.track, readTrackSample);
        case K::interrupted: return readBool(v, r.interrupted);
        case K::simPauses:
            return readOptional(v, r.simPauses, [](od::value& list, std::vector<double>& out) {
                return readArray(list, out, readDouble);
            });
        }
        return false;
    });
}

// ---- documents ---------------------------------------------------------------

static_assert(kFlightReadPadding >= simdjson::SIMDJSON_PADDING);

// simdjson reads a few bytes past the end of the text; one buffer per thread, grown to
// the largest document seen, saves an allocation per file.
simdjson::padded_string_view padded(std::string_view text) {
    thread_local std::string buffer;
    if (buffer.size() < text.size() + simdjson::SIMDJSON_PADDING)
        buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
    const auto end = std::copy(text.begin(), text.end(), buffer.begin());
    std::fill_n(end, simdjson::SIMDJSON_PADDING, ' ');  // blank, not the tail of an earlier, longer document
    return simdjson::padded_string_view(buffer.data(), text.size(), buffer.size());
}

// Runs `read` on the document's root object; true only when it succeeds and nothing
// but white space follows the object.
template <typename Read>
bool readDocument(simdjson::padded_string_view text, Read&& read) {
    thread_local od::parser parser;
    od::document document;
    od::object root;
    if (!ok(parser.iterate(text).get(document)) || !ok(document.get_object().get(root)) || !read(root)) return false;
    // Past the last token the parser has no location to give.
    return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// Text fields are never refused for their encoding: invalid UTF-8 and \u escapes of
// unpaired surrogates become U+FFFD, as everywhere else text comes in. simdjson refuses
// both, so a document that fails is read again with them replaced.
std::optional<std::string> withEncodingRepaired(std::string_view text) {
    std::string repaired = wire::decodeUtf8Lossy({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const auto hex4 = [&](std::size_t at, std::uint32_t& out) {
        if (at + 4 > repaired.size()) return false;
        const char* const first = repaired.data() + at;
        const auto [end, error] = std::from_chars(first, first + 4, out, 16);
        return error == std::errc{} && end == first + 4;
    };
    for (std::size_t i = 0; i + 1 < repaired.size(); ++i) {
        if (repaired[i] != '\\') continue;
        std::uint32_t unit = 0;
        if (repaired[i + 1] != 'u' || !hex4(i + 2, unit)) {
            ++i;  // a two-character escape such as \\ or \"
            continue;
        }
        std::uint32_t low = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF && repaired.compare(i + 6, 2, "\\u") == 0 && hex4(i + 8, low) &&
            low >= 0xDC00 && low <= 0xDFFF) {
            i += 11;  // a proper pair
        } else {
            if (unit >= 0xD800 && unit <= 0xDFFF) repaired.replace(i + 2, 4, "FFFD");
            i += 5;
        }
    }
    if (repaired == text) return std::nullopt;
    return repaired;
}

template <typename Read>
bool readDocumentRepairing(simdjson::padded_string_view text, Read&& read) {
    if (readDocument(text, read)) return true;
    const auto repaired = withEncodingRepaired(text);
    return repaired && readDocument(padded(*repaired), read);
}

std::optional<FlightRecord> decodeRecord(simdjson::padded_string_view json) {
    FlightRecord record;
    const bool read = readDocumentRepairing(json, [&](od::object& root) {
        record = FlightRecord{};
        return readRecord(root, json.size(), record);
    });
    if (!read) return std::nullopt;
    return record;
}

}  // namespace

std::optional<FlightRecord> decodeFlightRecord(std::string_view json) { return decodeRecord(padded(json)); }

std::optional<FlightRecord> decodePaddedFlightRecord(std::string_view json) {
    return decodeRecord(simdjson::padded_string_view(json.data(), json.size(), json.size() + kFlightReadPadding));
}

std::optional<std::int64_t> probeSchemaVersion(std::string_view json) {
    std::optional<std::int64_t> version;
    const bool read = readDocumentRepairing(padded(json), [&](od::object& root) {
        version.reset();
        return readObject(root, [&](std::string_view k, od::value& v) {
            if (k != "schemaVersion") return skipValue(v);
            std::int64_t n = 0;
            if (!readInt64(v, n)) return false;
            version = n;
            return true;
        });
    });
    if (!read) return std::nullopt;
    return version;
}

}  // namespace jovra
