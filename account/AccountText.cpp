#include "account/AccountText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace jovra::account::text {
namespace {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The White_Space property covers blanks, tabs, line and paragraph separators,
// NEL and the other line breaks.
bool isSpace(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

}  // namespace

std::size_t characterCount(std::string_view s) {
    const auto u = unicode(s);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        return static_cast<std::size_t>(u.countChar32());
    }
    it->setText(u);
    std::size_t count = 0;
    for (auto pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        ++count;
    }
    return count;
}

std::string trimmed(std::string_view s) {
    const auto u = unicode(s);
    int32_t begin = 0;
    int32_t end = u.length();
    while (begin < end && isSpace(u.char32At(begin))) {
        begin = u.moveIndex32(begin, 1);
    }
    while (end > begin) {
        const auto prev = u.moveIndex32(end, -1);
        if (!isSpace(u.char32At(prev))) {
            break;
        }
        end = prev;
    }
    return utf8(icu::UnicodeString(u, begin, end - begin));
}

std::string lowercased(std::string_view s) {
    auto u = unicode(s);
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}

bool containsWhitespace(std::string_view s) {
    const auto u = unicode(s);
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        if (isSpace(u.char32At(i))) {
            return true;
        }
    }
    return false;
}

std::string withoutWhitespace(std::string_view s) {
    const auto u = unicode(s);
    icu::UnicodeString out;
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        const auto c = u.char32At(i);
        if (!isSpace(c)) {
            out.append(c);
        }
    }
    return utf8(out);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) {
        return a == b;
    }
    const auto na = nfc->normalize(unicode(a), status);
    const auto nb = nfc->normalize(unicode(b), status);
    return U_SUCCESS(status) ? na == nb : a == b;
}

}  // namespace jovra::account::text
