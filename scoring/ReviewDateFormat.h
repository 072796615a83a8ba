#pragma once

#include <memory>
#include <string>

#include "flight/InternetDate.h"

namespace jovra {

// The review's date texts. They follow the user's locale and time zone, unlike every
// other review text, so they sit behind this small interface.
class ReviewDateFormat {
public:
    enum class Style {
        time,               // fixed "HH:mm"
        day,                // fixed "EEE d MMM"
        longDay,            // fixed "EEE d MMM yyyy"
        dayMonth,           // the locale's order of day and abbreviated month
        dayMonthTime,       // the locale's order of day, abbreviated month, hours and minutes
        fixedDayMonthTime,  // fixed "d MMM HH:mm"
    };

    virtual ~ReviewDateFormat() = default;
    virtual std::string format(WallDate date, Style style) const = 0;
    // Whether both dates fall on the same calendar day in the time zone.
    virtual bool sameDay(WallDate a, WallDate b) const = 0;
};

// ICU formatters for a locale and a time zone; empty names mean the process defaults
// (LANG and TZ).
std::unique_ptr<ReviewDateFormat> makeIcuReviewDateFormat(const std::string& locale = {},
                                                          const std::string& timeZone = {});

// The process's shared instance with the user's locale and zone, made once on first use.
const ReviewDateFormat& reviewDateFormat();

}  // namespace jovra
