/*
 * Checks, measures and reads UTF-8 through one decoding step, which tells whether the bytes at a
 * position are a valid sequence, an invalid one or one cut off by the end of the text. The
 * functions for whole texts walk from index 0, and two of them skip plain ASCII in words of eight
 * bytes. No state is kept between calls.
 */
#include "utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tv {

namespace {

// One step of the decoder at s[i]: the length of a valid sequence, or where
// it goes wrong (`bad` bytes form an invalid sequence, or the text ends
// inside one).
struct Step {
  std::size_t length = 0;  // > 0: valid
  std::size_t bad = 0;     // > 0: invalid sequence of this many bytes
  bool incomplete = false;
};

// Needs i < s.size(). The lead byte fixes the length and the range of the second byte: the raised
// lower bounds after E0 and F0 refuse overlong forms, the lowered upper bounds after ED and F4
// refuse surrogates and code points above U+10FFFF.
Step step_at(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t b = byte(i);
  if (b < 0x80) return {1, 0, false};
  std::size_t n;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b == 0xE0) {
    n = 3;
    lo = 0xA0;
  } else if (b >= 0xE1 && b <= 0xEC) n = 3;
  else if (b == 0xED) {
    n = 3;
    hi = 0x9F;
  } else if (b >= 0xEE && b <= 0xEF) n = 3;
  else if (b == 0xF0) {
    n = 4;
    lo = 0x90;
  } else if (b >= 0xF1 && b <= 0xF3) n = 4;
  else if (b == 0xF4) {
    n = 4;
    hi = 0x8F;
  } else return {0, 1, false};
  if (i + 1 >= s.size()) return {0, 0, true};
  if (byte(i + 1) < lo || byte(i + 1) > hi) return {0, 1, false};
  // A fault at byte k makes the k bytes before it the invalid sequence: E2 82 41 gives bad = 2,
  // and 41 is not part of it.
  for (std::size_t k = 2; k < n; ++k) {
    if (i + k >= s.size()) return {0, 0, true};
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return {0, k, false};
  }
  return {n, 0, false};
}

}  // namespace

bool is_valid_utf8(std::string_view text) { return utf8_error(text).empty(); }

std::string utf8_error(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ASCII, the most of most text, are passed over eight bytes at a time.
    std::uint64_t word;
    while (i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += sizeof word;
    }
    if (i >= text.size()) break;
    Step step = step_at(text, i);
    if (step.incomplete) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    if (step.bad) {
      return "invalid utf-8 sequence of " + std::to_string(step.bad) + " bytes from index " + std::to_string(i);
    }
    i += step.length;
  }
  return {};
}

std::string lossy_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = step_at(text, i).length;
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::optional<std::size_t> utf16_length(std::string_view text) {
  std::size_t units = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        units += 8;
        continue;
      }
    }
    Step step = step_at(text, i);
    if (step.length == 0) return std::nullopt;
    // Four bytes encode a code point above U+FFFF, which UTF-16 writes as a surrogate pair.
    units += step.length == 4 ? 2 : 1;
    i += step.length;
  }
  return units;
}

std::pair<long, std::size_t> code_point_at(std::string_view s, std::size_t i) {
  std::size_t len = step_at(s, i).length;
  if (len == 0) return {-1, 1};
  auto b = static_cast<unsigned char>(s[i]);
  if (len == 1) return {b, 1};
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // E2 82 AC starts with 2, then becomes 0x82 and 0x20AC.
  long cp = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {cp, len};
}

}  // namespace tv
