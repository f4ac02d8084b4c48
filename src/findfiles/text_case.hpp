// Unicode helpers of the search commands: UTF-8 to code points and back,
// and the full lower-case mapping used for every case-insensitive test.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// Code points of UTF-8 text; invalid bytes become U+FFFD.
std::u32string utf8_to_u32(std::string_view text);
void append_utf8(std::string& out, char32_t cp);

// Full lower-case mapping, independent of the locale.
std::u32string lower_full(std::u32string_view text);
// The same on UTF-8 text, appended to `out` (which is cleared first). Runs
// of ASCII take a fast path; invalid bytes become U+FFFD.
void lower_full_utf8(std::string_view text, std::string& out);
// The same into raw memory of at least lower_bound_size(text.size()) bytes;
// answers the length written.
inline std::size_t lower_bound_size(std::size_t n) { return 3 * n + 8; }
std::size_t lower_full_utf8(std::string_view text, char* out);

// Whether `hay` holds `lowered_needle` (lower-case ASCII) with ASCII letters
// in either case; other bytes must be equal.
bool ascii_fold_contains(std::string_view hay, std::string_view lowered_needle);
inline std::string lower_full_utf8(std::string_view text) {
  std::string out;
  lower_full_utf8(text, out);
  return out;
}

}  // namespace tv
