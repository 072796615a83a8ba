#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode rules of the account texts (UTF-8 in, UTF-8 out), done with ICU.
namespace jovra::account::text {

// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view utf8);

// Without leading and trailing white space and line breaks.
std::string trimmed(std::string_view utf8);

// Full Unicode lower-case mapping.
std::string lowercased(std::string_view utf8);

// True when any code point is white space (line breaks included).
bool containsWhitespace(std::string_view utf8);

// Every white-space code point removed, wherever it is.
std::string withoutWhitespace(std::string_view utf8);

// Equal as Unicode text: canonically equivalent forms compare equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace jovra::account::text
