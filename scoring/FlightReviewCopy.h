#pragma once

// The English texts of the Pilot Review and the number formatting they share. Every
// figure goes through here: whole numbers with en_US grouping, halves rounded away
// from zero, "—" (U+2014) for a missing or non-finite value, "−" (U+2212) as the
// minus sign of signed figures, " · " between parts. Nothing depends on the C locale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/FlightDebrief.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/PilotRatingTimeline.h"
#include "scoring/RatingConfiguration.h"
#include "scoring/ReviewDateFormat.h"
#include "scoring/TrackSanity.h"

namespace jovra::FlightReviewCopy {

inline constexpr std::string_view kMissing = "\u2014";
inline constexpr std::string_view kMinus = "\u2212";
inline constexpr std::string_view kSeparator = " \u00b7 ";

// The shared number formatter: a value already rounded to a whole number, written with
// "," grouping and a leading "-" when negative (en_US decimal style, no fraction).
std::string numberFormatter(double wholeValue);
// Plain decimal digits, no grouping.
std::string digits(long long value);
// The exact digits of a whole value of any size, no grouping, never "-0"; "—" when not finite.
std::string wholeDigits(double wholeValue);

std::string number(std::optional<double> value);
std::string signedNumber(std::optional<double> value);
// The C format "%.Nf" with a full stop as the decimal point.
std::string decimal(std::optional<double> value, int fractionDigits);

std::string duration(std::optional<double> seconds);
std::string hoursMinutes(double seconds);
std::string aircraft(const std::optional<std::string>& icao, const std::optional<std::string>& tail);
std::string dayAndTime(WallDate date, WallDate now, const ReviewDateFormat& dates = reviewDateFormat());
std::string trackSegments(long long count);
std::string recordingNotes(const FlightDebrief& debrief);
std::string distance(std::optional<double> nauticalMiles, bool isLowerBound);
std::optional<std::string> ignoredReadingsSummary(const std::vector<IgnoredReading>& readings, long long simPauseCount);
std::string recordedAt(const FlightDebrief& debrief, const ReviewDateFormat& dates = reviewDateFormat());
std::string samplesLine(const FlightDebrief& debrief);
std::string ratingBasis(const PilotRatingSnapshot& snapshot, const RatingConfiguration& configuration);
std::string ratingUnchanged(const std::optional<PilotRatingSnapshot>& snapshot);
std::optional<std::string> notScoredReason(PilotRatingEligibility eligibility,
                                           const RatingConfiguration& configuration);
// "V/S +5 S": the caption of the initial-climb vertical speed.
const std::string& initialClimbLabel();

}  // namespace jovra::FlightReviewCopy
