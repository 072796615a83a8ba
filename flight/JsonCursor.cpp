/*
 * Pulls JSON tokens straight out of a borrowed text through one position that only moves forward.
 * A caller opens a container, loops on nextKey or nextElement, and reads or skips one value per
 * turn. scanString and scanNumber check the grammar and mark where a token lies; decoding runs
 * afterwards on bytes already checked. Once failed_ is set, later reads return false, so a caller
 * may let single results go and ask at the end. justOpened_ tells the container calls whether a
 * comma is due before the next item.
 */
#include "flight/JsonCursor.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace jovra {

namespace {

constexpr int kMaxDepth = 256;  // deeper nesting is not a flight; refuse it before the stack does
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 for a non-digit is what scanString tests for; decodeEscaped then uses the value
// unchecked.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Surrogates must be dealt with by the caller, since they would be encoded here as three bytes.
// U+00E9 takes two bytes: 0xC0 | 3 gives C3, 0x80 | 0x29 gives A9.
void appendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void JsonCursor::skipSpace() {
    const std::size_t n = text_.size();
    const char* const data = text_.data();
    std::size_t at = pos_;
    while (at < n && (data[at] == ' ' || data[at] == '\n' || data[at] == '\r' || data[at] == '\t')) ++at;
    pos_ = at;
}

bool JsonCursor::expect(char c) {
    if (failed_) return false;
    skipSpace();
    if (pos_ >= text_.size() || text_[pos_] != c) return fail();
    ++pos_;
    return true;
}

bool JsonCursor::expectLiteral(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal and fails. What
    // follows the word is left for the next read to judge.
    if (text_.substr(pos_, word.size()) != word) return fail();
    pos_ += word.size();
    justOpened_ = false;
    return true;
}

bool JsonCursor::beginObject() {
    if (!expect('{')) return false;
    justOpened_ = true;
    return true;
}

bool JsonCursor::beginArray() {
    if (!expect('[')) return false;
    justOpened_ = true;
    return true;
}

bool JsonCursor::nextKey(std::string_view& key) {
    if (failed_) return false;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        // An empty container ends here with the flag still set; cleared, the enclosing container
        // asks for a comma before its next item.
        justOpened_ = false;
        return false;
    }
    // A brace is accepted only before the comma is taken, so in {"a":1,} the key scan meets the
    // brace and fails.
    if (!justOpened_ && !expect(',')) return false;
    justOpened_ = false;
    skipSpace();
    // Keys are short and plain; take them straight from the text when they are.
    const char* const data = text_.data();
    const char* const end = data + text_.size();
    const char* p = data + pos_;
    if (p < end && *p == '"') {
        const char* q = p + 1;
        while (q < end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20) ++q;
        // Stopping at a backslash, a control character or the end leaves pos_ on the opening
        // quote, and scanString below starts over from there.
        if (q < end && *q == '"') {
            key = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
            pos_ = static_cast<std::size_t>(q + 1 - data);
            if (pos_ < text_.size() && text_[pos_] == ':') {
                ++pos_;
                return true;
            }
            // The colon may stand after white space, which expect skips.
            return expect(':');
        }
    }
    std::string_view raw;
    bool escaped = false;
    if (!scanString(raw, escaped)) return false;
    if (escaped) {
        // A decoded key lives in keyBuffer_, and the next escaped key overwrites it; other keys
        // are views into the text itself.
        keyBuffer_.clear();
        if (!decodeEscaped(raw, keyBuffer_)) return false;
        key = keyBuffer_;
    } else {
        key = raw;
    }
    return expect(':');
}

bool JsonCursor::nextElement() {
    if (failed_) return false;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        justOpened_ = false;
        return false;
    }
    // In [1,] the comma is taken and true returned; the value read that follows then meets the
    // bracket and fails.
    if (!justOpened_ && !expect(',')) return false;
    justOpened_ = false;
    return true;
}

bool JsonCursor::takeNull() {
    if (failed_) return false;
    skipSpace();
    // A word that starts with n but is not null fails the cursor. Any other value is left in place
    // for the next read, with failed_ still clear.
    if (pos_ < text_.size() && text_[pos_] == 'n') return expectLiteral("null");
    return false;
}

// Expects white space to be skipped already. Checks each escape without decoding it, and sets raw
// and moves pos_ only once the closing quote is found.
bool JsonCursor::scanString(std::string_view& raw, bool& escaped) {
    if (pos_ >= text_.size() || text_[pos_] != '"') return fail();
    const char* const begin = text_.data() + pos_ + 1;
    const char* const end = text_.data() + text_.size();
    const char* p = begin;
    escaped = false;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            raw = std::string_view(begin, static_cast<std::size_t>(p - begin));
            pos_ = static_cast<std::size_t>(p + 1 - text_.data());
            justOpened_ = false;
            return true;
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // non-ASCII text would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return fail();
        if (c == '\\') {
            escaped = true;
            if (end - p < 2) return fail();
            const char e = p[1];
            if (e == 'u') {
                // Backslash, u and four hex digits make six bytes; the length is tested before the
                // digits are looked at.
                if (end - p < 6) return fail();
                for (int k = 2; k < 6; ++k)
                    if (hexValue(p[k]) < 0) return fail();
                p += 6;
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
                return fail();
            p += 2;
            continue;
        }
        ++p;
    }
    return fail();
}

// Appends to out without clearing it, and relies on raw coming from scanString: the indexing past
// a backslash has no bounds check of its own.
bool JsonCursor::decodeEscaped(std::string_view raw, std::string& out) {
    std::size_t i = 0;
    auto hex4 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v * 16 + static_cast<std::uint32_t>(hexValue(raw[at + k]));
        return v;
    };
    while (i < raw.size()) {
        const std::size_t slash = raw.find('\\', i);
        const std::size_t end = slash == std::string_view::npos ? raw.size() : slash;
        // Cutting at a backslash never splits a valid UTF-8 character, because the bytes of a
        // multi-byte one are all 0x80 or above.
        out += validUtf8(raw.substr(i, end - i));
        if (slash == std::string_view::npos) break;
        const char e = raw[slash + 1];  // scanString checked every escape
        i = slash + 2;
        switch (e) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            std::uint32_t cp = hex4(i);
            i += 4;
            // i stands just past the first four digits, so six more bytes are needed for a second
            // escape. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 <= raw.size() && raw[i] == '\\' && raw[i + 1] == 'u') {
                const std::uint32_t low = hex4(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            // Still a surrogate, so it had no partner. An escape after it that was no low
            // surrogate has not been consumed and is decoded by itself on the next turn.
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                out.append(kReplacement);
            } else {
                appendCodePoint(out, cp);
            }
            break;
        }
        default: out.push_back(e); break;  // " \ /
        }
    }
    return true;
}

bool JsonCursor::readString(std::string& out) {
    if (failed_) return false;
    skipSpace();
    std::string_view raw;
    bool escaped = false;
    if (!scanString(raw, escaped)) return false;
    // Cleared only after the scan succeeded, so a failed read leaves the caller's string as it
    // was.
    out.clear();
    if (escaped) return decodeEscaped(raw, out);
    out = validUtf8(raw);
    return true;
}

// Finds the longest JSON number at pos_ without converting it. integral describes the spelling,
// not the value: 1.0 and 1e3 both report false.
bool JsonCursor::scanNumber(std::string_view& token, bool& integral) {
    const char* const begin = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    const char* p = begin;
    auto digits = [&] {
        const char* const first = p;
        // Eight bytes at a time while they are all digits: stored numbers run to 17 digits.
        static_assert(std::endian::native == std::endian::little);
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A digit is 0x30 to 0x39: its high half is 3 and still 3 after adding 6, while ':'
            // (0x3A) becomes 0x40. A carry out of a byte can only disturb later ones, and the byte
            // it came from is already marked, so the first mark is right.
            const std::uint64_t notDigit =
                ((word & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL) |
                (((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL);
            if (notDigit != 0) {
                // In "12345,67" the comma sets bit 44 first, and 44 / 8 moves p on by 5.
                p += std::countr_zero(notDigit) / 8;  // little-endian: the first byte that is not a digit
                return p > first;
            }
            p += 8;
        }
        while (p < end && isDigit(*p)) ++p;
        return p > first;
    };
    if (p < end && *p == '-') ++p;
    // A leading zero stands alone: 012 yields the token 0, and the 1 is left to trip whatever is
    // read next.
    if (p < end && *p == '0') {
        ++p;
    } else if (!digits()) {
        return fail();
    }
    integral = true;
    if (p < end && *p == '.') {
        ++p;
        if (!digits()) return fail();
        integral = false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (!digits()) return fail();
        integral = false;
    }
    token = std::string_view(begin, static_cast<std::size_t>(p - begin));
    pos_ += token.size();
    justOpened_ = false;
    return true;
}

namespace {

// A JSON number token into a double. Beyond the double range is an error; below the
// smallest subnormal reads as a signed zero.
bool parseDouble(std::string_view token, double& out) {
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    // from_chars reports too large and too small alike and leaves out untouched. The exponent's
    // sign tells them apart: 1e400 is refused, -1e-400 becomes -0.0.
    if (ec == std::errc::result_out_of_range) {
        const std::size_t e = token.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= token.size() || token[e + 1] != '-') return false;
        out = token.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    return ec == std::errc{} && end == token.data() + token.size();
}

}  // namespace

bool JsonCursor::readDouble(double& out) {
    if (failed_) return false;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '"') {
        std::string_view raw;
        bool escaped = false;
        if (!scanString(raw, escaped)) return false;
        std::string decoded;
        if (escaped) {
            decodeEscaped(raw, decoded);
            // raw now points into decoded, which therefore has to outlive the comparisons below.
            raw = decoded;
        }
        if (raw == "NaN") {
            out = std::numeric_limits<double>::quiet_NaN();
        } else if (raw == "Infinity") {
            out = std::numeric_limits<double>::infinity();
        } else if (raw == "-Infinity") {
            out = -std::numeric_limits<double>::infinity();
        } else {
            return fail();
        }
        return true;
    }
    std::string_view token;
    bool integral = false;
    if (!scanNumber(token, integral)) return false;
    if (!parseDouble(token, out)) return fail();
    return true;
}

bool JsonCursor::readInt64(std::int64_t& out) {
    if (failed_) return false;
    skipSpace();
    std::string_view token;
    bool integral = false;
    if (!scanNumber(token, integral)) return false;
    // Plain integers skip the double, which would round above 2^53: 9007199254740993 would come
    // back as 9007199254740992.
    if (integral) {
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        if (ec != std::errc{} || end != token.data() + token.size()) return fail();
        return true;
    }
    double value = 0;
    if (!parseDouble(token, value)) return fail();
    // 2^63 is exactly representable; the valid range is [-2^63, 2^63).
    constexpr double kLimit = 9223372036854775808.0;
    // This has to come before the cast, which is undefined for a value out of range. 1.5 fails on
    // trunc, 1e300 on the limit.
    if (!std::isfinite(value) || value != std::trunc(value) || value >= kLimit || value < -kLimit) return fail();
    out = static_cast<std::int64_t>(value);
    return true;
}

bool JsonCursor::readBool(bool& out) {
    if (failed_) return false;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == 't') {
        // Set before the rest of the word is checked, so out counts only when the call returns
        // true.
        out = true;
        return expectLiteral("true");
    }
    if (pos_ < text_.size() && text_[pos_] == 'f') {
        out = false;
        return expectLiteral("false");
    }
    return fail();
}

bool JsonCursor::skipValue() { return skip(0); }

// Checks the syntax of what it passes over but converts nothing, so a number too large for a
// double can still be skipped.
bool JsonCursor::skip(int depth) {
    if (failed_) return false;
    // The outermost value has depth 0, so 257 levels pass and the next one fails.
    if (depth > kMaxDepth) return fail();
    skipSpace();
    if (pos_ >= text_.size()) return fail();
    switch (text_[pos_]) {
    case '{': {
        beginObject();
        std::string_view key;
        while (nextKey(key))
            if (!skip(depth + 1)) return false;
        // nextKey returns false both at the closing brace and on failure; failed_ tells which it
        // was.
        return !failed_;
    }
    case '[':
        beginArray();
        while (nextElement())
            if (!skip(depth + 1)) return false;
        return !failed_;
    case '"': {
        std::string_view raw;
        bool escaped = false;
        return scanString(raw, escaped);
    }
    case 't': return expectLiteral("true");
    case 'f': return expectLiteral("false");
    case 'n': return expectLiteral("null");
    // Whatever starts no other value lands here, and scanNumber fails on it unless it is a number.
    default: {
        std::string_view token;
        bool integral = false;
        return scanNumber(token, integral);
    }
    }
}

bool JsonCursor::finish() {
    if (failed_) return false;
    skipSpace();
    // Trailing text gives false without putting the cursor into the failed state.
    return pos_ == text_.size();
}

}  // namespace jovra
