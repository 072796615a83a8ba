#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/DatagramReader.h"

namespace jovra {

// A strict pull reader over one JSON text, made for decoding large stored flights
// without building a document tree. Every read either succeeds or puts the cursor
// into a failed state in which all later reads fail; nothing throws.
//
//   cursor.beginObject();
//   std::string_view key;
//   while (cursor.nextKey(key)) { if (key == "x") cursor.readDouble(x); else cursor.skipValue(); }
//   bool good = cursor.finish();
class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : text_(text) {}

    bool failed() const { return failed_; }
    // Bytes not read yet; bounds how much a reader may reserve on a document's word.
    std::size_t remaining() const { return text_.size() - pos_; }
    bool fail() {
        failed_ = true;
        return false;
    }

    bool beginObject();
    // The next member's key, or false at the closing brace (or on failure). The key
    // stays valid until the next read.
    bool nextKey(std::string_view& key);
    bool beginArray();
    // True when another element follows, false at the closing bracket (or on failure).
    bool nextElement();

    // When the next value is null, consumes it and returns true.
    bool takeNull();
    // A number, or one of the strings "NaN", "Infinity", "-Infinity".
    bool readDouble(double& out);
    // A whole number that fits in 64 bits; an integral number written with a fraction or
    // exponent (1.0, 1e3) is accepted, anything beyond the range (1e300) is not.
    bool readInt64(std::int64_t& out);
    bool readBool(bool& out);
    // Escapes decoded; invalid UTF-8 and lone surrogates become U+FFFD.
    bool readString(std::string& out);
    bool skipValue();
    // True when the text holds nothing but white space after the value read last.
    bool finish();

private:
    void skipSpace();
    bool expect(char c);
    bool expectLiteral(std::string_view word);
    bool scanNumber(std::string_view& token, bool& integral);
    // The raw string content between the quotes (unescaped only when it has no escapes).
    bool scanString(std::string_view& raw, bool& escaped);
    bool decodeEscaped(std::string_view raw, std::string& out);
    bool skip(int depth);

    std::string_view text_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    bool justOpened_ = false;  // the last token was '{' or '['
    std::string keyBuffer_;
};

// `bytes` as valid UTF-8: each ill-formed sequence becomes U+FFFD.
inline std::string validUtf8(std::string_view bytes) {
    return wire::decodeUtf8Lossy({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace jovra
