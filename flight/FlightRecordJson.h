#pragma once

// The JSON form of a stored flight, shared by the flight files and the in-progress
// checkpoint. Absent optionals are left out; non-finite numbers are the strings
// "NaN", "Infinity" and "-Infinity"; dates are UTC internet date-times with whole
// seconds; the id is upper-case UUID text. Readers ignore unknown keys, read null as
// absent and reject a missing required key, a wrong JSON type or an unknown event kind;
// text with invalid UTF-8 or an unpaired surrogate escape reads with U+FFFD in its place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "flight/EncodedTrack.h"
#include "flight/FlightRecord.h"

namespace jovra {

// The longest text of one track point in a document, its comma included: every
// optional value present and every number at its longest.
inline constexpr std::size_t kMaxTrackPointTextBytes = 448;

// Never fails: text that is not valid UTF-8 is stored with U+FFFD in place of the bad bytes.
std::string encodeFlightRecord(const FlightRecord& record);
// The same text in three consecutive pieces, so that a long track's text is written out
// where it is kept instead of being copied into one document.
struct FlightDocument {
    std::string head;        // up to the track's opening bracket
    std::string_view track;  // the track's points, held by the EncodedTrack
    std::string tail;        // from the track's closing bracket to the end

    std::string joined() const;
};
// Formats only the track points that `track` does not hold yet; it is brought up to
// date for the next call, and must outlive the document's use.
FlightDocument encodeFlightRecord(const FlightRecord& record, EncodedTrack& track);

std::optional<FlightRecord> decodeFlightRecord(std::string_view json);

// Blanks that may follow the text in memory, for the reader to read it where it lies.
inline constexpr std::size_t kFlightReadPadding = 64;
// As decodeFlightRecord, for text followed in memory by kFlightReadPadding blanks,
// which saves copying a large file before reading it.
std::optional<FlightRecord> decodePaddedFlightRecord(std::string_view json);

// The "schemaVersion" of a document that is a JSON object holding a whole number
// under that key, whatever else it holds; used to tell a file of another version
// from a damaged one.
std::optional<std::int64_t> probeSchemaVersion(std::string_view json);

}  // namespace jovra
