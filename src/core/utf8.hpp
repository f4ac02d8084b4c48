// UTF-8: checking, the decoder's message for the first fault, replacing
// invalid sequences, and reading one code point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tv {

bool is_valid_utf8(std::string_view text);
// Empty when the text is valid UTF-8, else the message for its first fault:
// "invalid utf-8 sequence of {n} bytes from index {i}" or
// "incomplete utf-8 byte sequence from index {i}".
std::string utf8_error(std::string_view text);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);
// The text's length in UTF-16 code units, as a page's string counts it;
// nothing when the text is not valid UTF-8. Fast over runs of ASCII.
std::optional<std::size_t> utf16_length(std::string_view text);
// The code point at `i` and its length in bytes; an invalid byte comes back
// as code point -1 with length 1.
std::pair<long, std::size_t> code_point_at(std::string_view text, std::size_t i);

}  // namespace tv
