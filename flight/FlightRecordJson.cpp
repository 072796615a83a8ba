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
    explicit JsonText(std::size_t expectedSize) { text_.resize(expectedSize); }

    std::string take() {
        text_.resize(used_);
        return std::move(text_);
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
        if (text_.size() - used_ < n) text_.resize(std::max(text_.size() * 2, used_ + n));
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

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool sameBits(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || sameBits(*a, *b));
}

// Whether two points are written alike: equal values of other bits (0 and -0) are not,
// and a not-a-number is like itself.
bool writtenAlike(const TrackSample& a, const TrackSample& b) {
    static_assert(sizeof(TrackSample) == 136, "a field added to TrackSample must be compared here");
    return sameBits(a.simTimeSec, b.simTimeSec) && sameBits(a.lat, b.lat) && sameBits(a.lon, b.lon) &&
           sameBits(a.altFt, b.altFt) && sameBits(a.aglFt, b.aglFt) && sameBits(a.iasKt, b.iasKt) &&
           sameBits(a.gsKt, b.gsKt) && sameBits(a.vsFpm, b.vsFpm) && sameBits(a.hdgMagDeg, b.hdgMagDeg) &&
           sameBits(a.trackTrueDeg, b.trackTrueDeg) && a.onGround == b.onGround && sameBits(a.vsPeakFpm, b.vsPeakFpm) &&
           sameBits(a.vsPeakSimTimeSec, b.vsPeakSimTimeSec);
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

std::string encodeFlightRecord(const FlightRecord& r, EncodedTrack& track) {
    // Thinning, or another flight, changes the front of the track: then it is written anew.
    if (track.points.size() > r.track.size() ||
        !std::equal(track.points.begin(), track.points.end(), r.track.begin(), writtenAlike)) {
        track.points.clear();
        track.text.clear();
    }
    JsonText added(320 * (r.track.size() - track.points.size()));
    for (std::size_t i = track.points.size(); i < r.track.size(); ++i) {
        writeTrackSample(added, r.track[i]);
        added.character(',');
    }
    track.text += added.take();
    track.points.insert(track.points.end(), r.track.begin() + std::ptrdiff_t(track.points.size()), r.track.end());
    return encodeRecord(r, track.text.size(), [&track](JsonText& out) {
        out.character('[');
        if (!track.text.empty()) out.text(std::string_view(track.text).substr(0, track.text.size() - 1));
        out.character(']');
    });
}

}  // namespace jovra
