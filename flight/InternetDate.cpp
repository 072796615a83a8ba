/*
 * Turns a point in time into text of the form YYYY-MM-DDTHH:MM:SSZ and back. Writing always gives
 * UTC in whole seconds; reading also takes a numeric offset and converts it to UTC. Text that does
 * not fit, or a time the clock cannot hold, gives nothing instead of a nearby value.
 */
#include "flight/InternetDate.h"

#include <cstdint>

namespace jovra {

namespace {

using namespace std::chrono;

void appendDigits(std::string& out, long long value, int width) {
    char buffer[24];
    int n = 0;
    // Digits come out last first and are then reversed; the width adds leading zeros, so 7 at
    // width 2 gives "07". The value must not be negative.
    for (; n < width || value > 0; ++n) {
        buffer[n] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    while (n > 0) out.push_back(buffer[--n]);
}

// Reads exactly `count` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string formatInternetDate(WallDate date) {
    // floor rounds down before 1970 as well: half a second before the epoch becomes 23:59:59 of
    // the day before, where truncation would give 00:00:00.
    const auto secs = floor<seconds>(date);
    const auto day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss time{secs - day};
    std::string out;
    out.reserve(20);
    appendDigits(out, static_cast<int>(ymd.year()), 4);
    out.push_back('-');
    appendDigits(out, static_cast<unsigned>(ymd.month()), 2);
    out.push_back('-');
    appendDigits(out, static_cast<unsigned>(ymd.day()), 2);
    out.push_back('T');
    appendDigits(out, time.hours().count(), 2);
    out.push_back(':');
    appendDigits(out, time.minutes().count(), 2);
    out.push_back(':');
    appendDigits(out, time.seconds().count(), 2);
    out.push_back('Z');
    return out;
}

std::optional<WallDate> parseInternetDate(std::string_view text) {
    // Fixed positions: YYYY-MM-DDTHH:MM:SS is 19 characters.
    if (text.size() < 20) return std::nullopt;
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // Hour 24 and a leap second (60) are refused.
    if (*h > 23 || *mi > 59 || *s > 59) return std::nullopt;

    long long offsetSeconds = 0;
    // The zone must follow the seconds directly, so a fraction such as ".5Z" is refused.
    const std::string_view zone = text.substr(19);
    if (zone == "Z" || zone == "z") {
        offsetSeconds = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto oh = digits(zone, 1, 2), om = digits(zone, 4, 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        // Subtracted below to reach UTC: 12:00:00+02:00 has offset 7200 and becomes 10:00:00Z.
        offsetSeconds = (*oh * 3600LL + *om * 60LL) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }

    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // Refuses days the month does not have, such as 30 February.
    if (!ymd.ok()) return std::nullopt;
    const long long total =
        sys_days{ymd}.time_since_epoch().count() * 86400LL + *h * 3600LL + *mi * 60LL + *s - offsetSeconds;
    // The clock counts nanoseconds in 64 bits (about ±292 years around 1970).
    constexpr long long limit = duration_cast<seconds>(WallDate::duration::max()).count() - 1;
    // Checked in seconds, before the conversion to the clock's finer unit could overflow.
    if (total > limit || total < -limit) return std::nullopt;
    return WallDate{duration_cast<WallDate::duration>(seconds{total})};
}

}  // namespace jovra
