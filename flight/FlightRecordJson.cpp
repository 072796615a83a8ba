#include "flight/FlightRecordJson.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "link/DatagramReader.h"

namespace jovra {

namespace {

// The text grows in place: numbers are formatted straight into it and keys are copied
// as constants, so a large track costs one formatting call per number and no temporaries.
class JsonText {
public:
    explicit JsonText(std::size_t expectedSize) { grow(expectedSize); }
    // Goes on after `start`, in its storage.
    JsonText(std::string&& start, std::size_t expectedMore) : text_(std::move(start)), used_(text_.size()) {
        grow(used_ + expectedMore);
    }

    std::string take() {
        text_.resize(used_);
        return std::move(text_);
    }

    // What is written so far; the text then starts afresh.
    std::string cut() {
        std::string done = take();
        text_.clear();
        used_ = 0;
        return done;
    }

    // A constant piece of JSON: punctuation and ,"key": together.
    template <std::size_t N>
    void raw(const char (&piece)[N]) {
        room(N - 1);
        std::memcpy(text_.data() + used_, piece, N - 1);
        used_ += N - 1;
    }

    void text(std::string_view piece) {
        room(piece.size());
        std::memcpy(text_.data() + used_, piece.data(), piece.size());
        used_ += piece.size();
    }

    void character(char c) {
        room(1);
        text_[used_++] = c;
    }

    // The shortest form that reads back exactly; not a number and the infinities as strings.
    void number(double v) {
        if (std::isnan(v)) {
            raw("\"NaN\"");
        } else if (std::isinf(v)) {
            if (v > 0) {
                raw("\"Infinity\"");
            } else {
                raw("\"-Infinity\"");
            }
        } else {
            room(kLongestNumber);
            const auto result = std::to_chars(text_.data() + used_, text_.data() + text_.size(), v);
            used_ = static_cast<std::size_t>(result.ptr - text_.data());
        }
    }

    void number(std::int64_t v) {
        room(kLongestNumber);
        const auto result = std::to_chars(text_.data() + used_, text_.data() + text_.size(), v);
        used_ = static_cast<std::size_t>(result.ptr - text_.data());
    }

    void boolean(bool v) {
        if (v) {
            raw("true");
        } else {
            raw("false");
        }
    }

    // Never fails: text that is not valid UTF-8 is written with U+FFFD in place of the bad bytes.
    void string(std::string_view text) {
        const std::string valid =
            wire::decodeUtf8Lossy({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        room(valid.size() * 6 + 2);
        character('"');
        for (const char c : valid) {
            switch (c) {
            case '"': raw("\\\""); break;
            case '\\': raw("\\\\"); break;
            case '\n': raw("\\n"); break;
            case '\r': raw("\\r"); break;
            case '\t': raw("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    raw("\\u00");
                    character(kHex[(c >> 4) & 0xF]);
                    character(kHex[c & 0xF]);
                } else {
                    character(c);
                }
            }
        }
        character('"');
    }

private:
    static constexpr std::size_t kLongestNumber = 32;  // "-2.2250738585072014e-308" is 24

    void room(std::size_t n) {
        if (text_.size() - used_ < n) grow(std::max(text_.size() + text_.size() / 4, used_ + n));
    }

    // A quarter more room than `size` at the most: a long track's text is kept from one
    // checkpoint to the next, and the string's own growth would hold up to twice it.
    void grow(std::size_t size) {
        if (size > text_.capacity()) {
            std::string larger;
            larger.reserve(size + size / 4);
            larger.append(text_, 0, used_);
            text_ = std::move(larger);
        }
        text_.resize(size);
    }

    std::string text_;
    std::size_t used_ = 0;
};

// Every object starts with a required field, so each later field is written with a
// leading comma, as part of its key.
template <std::size_t N>
void optionalNumber(JsonText& out, const char (&key)[N], const std::optional<double>& v) {
    if (!v) return;
    out.raw(key);
    out.number(*v);
}

template <std::size_t N>
void optionalString(JsonText& out, const char (&key)[N], const std::optional<std::string>& v) {
    if (!v) return;
    out.raw(key);
    out.string(*v);
}

void writeTrackSample(JsonText& out, const TrackSample& s) {
    out.raw("{\"simTimeSec\":");
    out.number(s.simTimeSec);
    out.raw(",\"lat\":");
    out.number(s.lat);
    out.raw(",\"lon\":");
    out.number(s.lon);
    out.raw(",\"altFt\":");
    out.number(s.altFt);
    optionalNumber(out, ",\"aglFt\":", s.aglFt);
    out.raw(",\"iasKt\":");
    out.number(s.iasKt);
    out.raw(",\"gsKt\":");
    out.number(s.gsKt);
    out.raw(",\"vsFpm\":");
    out.number(s.vsFpm);
    out.raw(",\"hdgMagDeg\":");
    out.number(s.hdgMagDeg);
    optionalNumber(out, ",\"trackTrueDeg\":", s.trackTrueDeg);
    if (s.onGround) {
        out.raw(",\"onGround\":");
        out.boolean(*s.onGround);
    }
    optionalNumber(out, ",\"vsPeakFpm\":", s.vsPeakFpm);
    optionalNumber(out, ",\"vsPeakSimTimeSec\":", s.vsPeakSimTimeSec);
    out.character('}');
}

void writeEvent(JsonText& out, const FlightEventSnapshot& e) {
    out.raw("{\"kind\":");
    out.string(flightEventKindText(e.kind));
    out.raw(",\"simTimeSec\":");
    out.number(e.simTimeSec);
    out.raw(",\"sample\":");
    writeTrackSample(out, e.sample);
    optionalNumber(out, ",\"gLoad\":", e.gLoad);
    optionalNumber(out, ",\"peakGLoad\":", e.peakGLoad);
    out.character('}');
}

void writeSummary(JsonText& out, const FlightSummary& s) {
    out.raw("{\"simDurationSec\":");
    out.number(s.simDurationSec);
    optionalNumber(out, ",\"airborneSec\":", s.airborneSec);
    optionalNumber(out, ",\"maxAltFt\":", s.maxAltFt);
    optionalNumber(out, ",\"maxVsFpm\":", s.maxVsFpm);
    optionalNumber(out, ",\"minVsFpm\":", s.minVsFpm);
    optionalNumber(out, ",\"maxIasKt\":", s.maxIasKt);
    optionalNumber(out, ",\"touchdownVsFpm\":", s.touchdownVsFpm);
    optionalNumber(out, ",\"touchdownIasKt\":", s.touchdownIasKt);
    optionalNumber(out, ",\"touchdownGsKt\":", s.touchdownGsKt);
    optionalNumber(out, ",\"peakLandingG\":", s.peakLandingG);
    out.raw(",\"trackSampleCount\":");
    out.number(s.trackSampleCount);
    out.raw(",\"hadTelemetryGap\":");
    out.boolean(s.hadTelemetryGap);
    out.character('}');
}

template <typename T, typename WriteOne>
void writeArray(JsonText& out, const std::vector<T>& items, WriteOne writeOne) {
    out.character('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.character(',');
        writeOne(out, items[i]);
    }
    out.character(']');
}

// A fingerprint of how a point is written: points written alike (the same bits in
// every value, a not-a-number like itself) have the same one, and a change to any
// value or to which values are present gives another with odds of 1 in 2^64.
std::uint64_t fingerprint(const TrackSample& s) {
    static_assert(sizeof(TrackSample) == 136, "a field added to TrackSample must be in its fingerprint");
    std::uint64_t hash = 0x243F6A8885A308D3ull;
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    std::uint64_t present = 0;
    const auto optional = [&](const std::optional<double>& v, unsigned bit) {
        if (v) present |= 1u << bit;
        mix(v ? std::bit_cast<std::uint64_t>(*v) : 0);
    };
    for (const double v : {s.simTimeSec, s.lat, s.lon, s.altFt, s.iasKt, s.gsKt, s.vsFpm, s.hdgMagDeg})
        mix(std::bit_cast<std::uint64_t>(v));
    optional(s.aglFt, 0);
    optional(s.trackTrueDeg, 1);
    optional(s.vsPeakFpm, 2);
    optional(s.vsPeakSimTimeSec, 3);
    if (s.onGround) present |= *s.onGround ? 0x30u : 0x10u;
    mix(present);
    return hash;
}

// The whole document; `writeTrack` writes the track's array.
template <typename WriteTrack>
std::string encodeRecord(const FlightRecord& r, std::size_t trackSize, WriteTrack writeTrack) {
    JsonText out(1024 + trackSize + 320 * r.events.size());
    out.raw("{\"schemaVersion\":");
    out.number(r.schemaVersion);
    out.raw(",\"id\":");
    out.string(r.id.text());
    out.raw(",\"startedAt\":");
    out.string(formatInternetDate(r.startedAt));
    if (r.endedAt) {
        out.raw(",\"endedAt\":");
        out.string(formatInternetDate(*r.endedAt));
    }
    out.raw(",\"simStartSec\":");
    out.number(r.simStartSec);
    optionalNumber(out, ",\"simEndSec\":", r.simEndSec);
    optionalString(out, ",\"aircraftTail\":", r.aircraftTail);
    optionalString(out, ",\"aircraftICAO\":", r.aircraftICAO);
    optionalString(out, ",\"departureIdent\":", r.departureIdent);
    optionalString(out, ",\"arrivalIdent\":", r.arrivalIdent);
    out.raw(",\"summary\":");
    writeSummary(out, r.summary);
    out.raw(",\"events\":");
    writeArray(out, r.events, writeEvent);
    out.raw(",\"track\":");
    writeTrack(out);
    out.raw(",\"interrupted\":");
    out.boolean(r.interrupted);
    if (r.simPauses) {
        out.raw(",\"simPauses\":");
        writeArray(out, *r.simPauses, [](JsonText& o, double v) { o.number(v); });
    }
    out.character('}');
    return out.take();
}

}  // namespace

std::string encodeFlightRecord(const FlightRecord& r) {
    // About 300 bytes per track point; one allocation for the whole document.
    return encodeRecord(r, 320 * r.track.size(), [&r](JsonText& out) { writeArray(out, r.track, writeTrackSample); });
}

FlightDocument encodeFlightRecord(const FlightRecord& r, EncodedTrack& track) {
    // Thinning, or another flight, changes the front of the track: then it is written anew.
    if (track.written.size() > r.track.size() ||
        !std::equal(track.written.begin(), track.written.end(), r.track.begin(),
                    [](std::uint64_t f, const TrackSample& s) { return f == fingerprint(s); })) {
        track.written.clear();
        track.text.clear();
    }
    // The new points go straight after the kept ones, in the same storage.
    JsonText text(std::move(track.text), 320 * (r.track.size() - track.written.size()));
    for (std::size_t i = track.written.size(); i < r.track.size(); ++i) {
        writeTrackSample(text, r.track[i]);
        text.character(',');
        track.written.push_back(fingerprint(r.track[i]));
    }
    track.text = text.take();

    FlightDocument document;
    document.track = track.text;
    if (!document.track.empty()) document.track.remove_suffix(1);  // the last point's comma
    document.tail = encodeRecord(r, 0, [&document](JsonText& out) {
        out.character('[');
        document.head = out.cut();
        out.character(']');
    });
    return document;
}

std::string FlightDocument::joined() const {
    std::string whole;
    whole.reserve(head.size() + track.size() + tail.size());
    whole.append(head).append(track).append(tail);
    return whole;
}

}  // namespace jovra
