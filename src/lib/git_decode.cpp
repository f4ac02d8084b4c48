/*
 * Turns bytes of unknown encoding into UTF-8 text and has no failure answer. git_decode_text goes
 * by a leading mark first, then by whether the bytes are valid UTF-8, and leaves the rest to
 * windows_1252, which has a character for each byte value. Malformed UTF-16 gives U+FFFD in the
 * text instead of stopping the decoding.
 */
#include "lib/git_decode.hpp"

#include <cstdint>

#include "core/utf8.hpp"

namespace tv {

namespace {

// Does not check cp: callers must pass no surrogate and nothing above 0x10FFFF. For example 0x20AC
// takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

// 0x80 to 0x9F of windows-1252; the five unassigned bytes map to the C1
// control of the same value.
constexpr std::uint16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string windows_1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    auto b = static_cast<std::uint8_t>(c);
    // Outside 0x80 to 0x9F the byte value is already the code point: 0xE9 is U+00E9.
    append_utf8(out, b >= 0x80 && b < 0xA0 ? kHigh1252[b - 0x80] : b);
  }
  return out;
}

std::string utf16(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> std::uint32_t {
    auto a = static_cast<std::uint8_t>(bytes[i]);
    auto b = static_cast<std::uint8_t>(bytes[i + 1]);
    return little_endian ? (a | (b << 8)) : ((a << 8) | b);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    std::uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        std::uint32_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
          append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      // Only the high half has been consumed, so the unit after it is read again on its own.
      append_utf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, u);
    }
  }
  // An odd byte at the end is half a unit and becomes one U+FFFD.
  if (i < bytes.size()) append_utf8(out, kReplacement);
  return out;
}

}  // namespace

std::string git_decode_text(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    std::string_view rest = bytes.substr(3);
    if (is_valid_utf8(rest)) return std::string(rest);
    // Decodes the mark's three bytes as well, since they did not introduce UTF-8 after all.
    return windows_1252(bytes);
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return utf16(bytes.substr(2), true);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return utf16(bytes.substr(2), false);
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return windows_1252(bytes);
}

}  // namespace tv
