/*
 * Turns raw file bytes into UTF-8 text and has an answer for any input, since windows-1252 catches
 * whatever the other decoders don't take. decode_text_view makes the choice and fills the caller's
 * storage only when it has to convert. Its view is therefore good only while both the input bytes
 * and the storage stay unchanged. decode_text wraps it for callers that want a string of their
 * own.
 */
#include "findfiles/decode_text.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "findfiles/text_case.hpp"

namespace tv {

namespace {

// The characters of windows-1252 at 0x80 to 0x9F; the five bytes it leaves
// undefined map to the C1 control of the same number, so every byte maps.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string from_cp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    char32_t cp = b;
    // Outside this range the byte is the code point itself: 0xE9 is U+00E9, while 0x80 becomes
    // U+20AC through the table.
    if (b >= 0x80 && b <= 0x9F) cp = kCp1252High[b - 0x80];
    append_utf8(out, cp);
  }
  return out;
}

std::string from_utf16(std::string_view bytes, bool little) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t k) -> char16_t {
    // Plain char may be signed; without the casts a byte such as 0xFF would widen to a negative
    // number and spoil the other half of the unit.
    auto a = static_cast<std::uint8_t>(bytes[2 * k]), b = static_cast<std::uint8_t>(bytes[2 * k + 1]);
    return static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b));
  };
  for (std::size_t k = 0; k < units; ++k) {
    char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 < units) {
        char16_t v = unit(k + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
          append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
          ++k;
          continue;
        }
      }
      // Only the lone high surrogate is replaced; the unit after it is decoded on its own in the
      // next round.
      append_utf8(out, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  if (bytes.size() % 2) append_utf8(out, 0xFFFD);
  return out;
}

bool starts(std::string_view b, const char* mark, std::size_t n) {
  return b.size() >= n && std::memcmp(b.data(), mark, n) == 0;
}

}  // namespace

bool utf8_valid(std::string_view s) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    // Skip ASCII sixteen bytes at a time, then eight.
#ifdef __SSE2__
    while (i + 16 <= n && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)))) i += 16;
#endif
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    std::uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    // The limits narrow the second byte only: 0xA0 and 0x90 shut out overlong forms, 0x9F
    // surrogates, 0x8F code points above U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return false;
    // The length test comes first, so a sequence cut off at the end is refused before its missing
    // bytes are read.
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

std::string_view decode_text_view(std::string_view bytes, std::string& storage) {
  if (starts(bytes, "\xEF\xBB\xBF", 3)) {
    std::string_view rest = bytes.substr(3);
    if (utf8_valid(rest)) return rest;
    // The mark is decoded along with the rest here, so the text starts with the three characters
    // its bytes stand for in windows-1252.
    storage = from_cp1252(bytes);
    return storage;
  }
  if (starts(bytes, "\xFF\xFE", 2)) {
    storage = from_utf16(bytes.substr(2), true);
    return storage;
  }
  if (starts(bytes, "\xFE\xFF", 2)) {
    storage = from_utf16(bytes.substr(2), false);
    return storage;
  }
  if (utf8_valid(bytes)) return bytes;
  storage = from_cp1252(bytes);
  return storage;
}

std::string decode_text(std::string_view bytes) {
  std::string storage;
  std::string_view text = decode_text_view(bytes, storage);
  // When the view covers the whole storage, that string is handed over without another copy.
  if (text.data() == storage.data() && text.size() == storage.size()) return storage;
  return std::string(text);
}

}  // namespace tv
