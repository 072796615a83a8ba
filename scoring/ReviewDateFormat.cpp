/*
 * Builds date texts and compares calendar days through ICU, for one locale and one time zone. The
 * constructor prepares a formatter for each style and a calendar, and later calls only use these
 * under the mutex. A part ICU could not create is left null, which then gives an empty text or a
 * false answer instead of an error. The shared instance is built with the process defaults.
 */
#include "scoring/ReviewDateFormat.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <chrono>
#include <mutex>

namespace jovra {
namespace {

class IcuReviewDateFormat final : public ReviewDateFormat {
public:
    IcuReviewDateFormat(const std::string& localeName, const std::string& zoneName)
        : locale_(localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str())),
          zone_(zoneName.empty() ? icu::TimeZone::createDefault()
                                 : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneName))) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale_, status));
        // The skeleton names the wanted fields and the generator arranges them for the locale.
        // Without a generator the pattern stays empty, so that case takes the fallback just as a
        // failed lookup does.
        auto best = [&](const char* skeleton, const char* fallback) {
            UErrorCode s = U_ZERO_ERROR;
            icu::UnicodeString pattern;
            if (generator) pattern = generator->getBestPattern(icu::UnicodeString(skeleton), s);
            return U_SUCCESS(s) && !pattern.isEmpty() ? pattern : icu::UnicodeString(fallback);
        };
        // The order must match the Style enum, because format() uses the style's value as the
        // index; a swapped pair would compile and print the wrong text.
        const std::array<icu::UnicodeString, 6> patterns{
            icu::UnicodeString("HH:mm"), icu::UnicodeString("EEE d MMM"), icu::UnicodeString("EEE d MMM yyyy"),
            best("dMMM", "d MMM"),       best("dMMMHHmm", "d MMM HH:mm"), icu::UnicodeString("d MMM HH:mm")};
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            UErrorCode s = U_ZERO_ERROR;
            formats_[i] = std::make_unique<icu::SimpleDateFormat>(patterns[i], locale_, s);
            if (U_FAILURE(s)) {
                formats_[i].reset();
                continue;
            }
            // The formatter copies the zone, so zone_ stays owned here.
            formats_[i]->setTimeZone(*zone_);
        }
        UErrorCode s = U_ZERO_ERROR;
        // The calendar takes ownership of the zone it is given, hence the clone; passing zone_
        // itself would delete it twice.
        calendar_.reset(icu::Calendar::createInstance(zone_->clone(), locale_, s));
        if (U_FAILURE(s)) calendar_.reset();
    }

    std::string format(WallDate date, Style style) const override {
        std::lock_guard lock(mutex_);
        const auto& f = formats_[static_cast<std::size_t>(style)];
        if (!f) return {};
        icu::UnicodeString text;
        f->format(toUDate(date), text);
        std::string out;
        text.toUTF8String(out);
        return out;
    }

    bool sameDay(WallDate a, WallDate b) const override {
        std::lock_guard lock(mutex_);
        if (!calendar_) return false;
        auto fields = [this](WallDate d) {
            // One status serves all four calls: ICU calls do nothing once it holds a failure, so a
            // single check at the end is enough.
            UErrorCode s = U_ZERO_ERROR;
            calendar_->setTime(toUDate(d), s);
            // The extended year runs on through zero and below, so equal year numbers of different
            // eras do not match.
            const std::array<int32_t, 3> ymd{calendar_->get(UCAL_EXTENDED_YEAR, s), calendar_->get(UCAL_MONTH, s),
                                             calendar_->get(UCAL_DATE, s)};
            return U_SUCCESS(s) ? std::optional(ymd) : std::nullopt;
        };
        const auto x = fields(a);
        const auto y = fields(b);
        // A date whose fields could not be read matches nothing, not even another such date.
        return x && y && *x == *y;
    }

private:
    // UDate is a count of milliseconds, so any finer part of the date is cut off.
    static UDate toUDate(WallDate date) {
        return static_cast<UDate>(
            std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
    }

    icu::Locale locale_;
    std::unique_ptr<icu::TimeZone> zone_;
    std::array<std::unique_ptr<icu::SimpleDateFormat>, 6> formats_;
    // ICU formatters and calendars are not safe for concurrent use; the texts are built
    // on the main thread and on the review's queue.
    mutable std::mutex mutex_;
    mutable std::unique_ptr<icu::Calendar> calendar_;
};

}  // namespace

std::unique_ptr<ReviewDateFormat> makeIcuReviewDateFormat(const std::string& locale, const std::string& timeZone) {
    return std::make_unique<IcuReviewDateFormat>(locale, timeZone);
}

const ReviewDateFormat& reviewDateFormat() {
    // Initialisation of a function-local static runs once even when several threads arrive
    // together.
    static const std::unique_ptr<ReviewDateFormat> shared = makeIcuReviewDateFormat();
    return *shared;
}

}  // namespace jovra
