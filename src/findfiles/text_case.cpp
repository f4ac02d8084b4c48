#include "findfiles/text_case.hpp"

#include <glib.h>

#include <cstdint>
#include <cstring>

namespace tv {

namespace {

// Decodes one code point at s[i]; answers its length, or 0 for an invalid
// sequence (the caller then takes one byte as U+FFFD).
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t n;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c == 0xE0) n = 3, cp = c & 0x0F, lo = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) n = 3, cp = c & 0x0F;
  else if (c == 0xED) n = 3, cp = c & 0x0F, hi = 0x9F;
  else if (c >= 0xEE && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c == 0xF0) n = 4, cp = c & 0x07, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4, cp = c & 0x07;
  else if (c == 0xF4) n = 4, cp = c & 0x07, hi = 0x8F;
  else return 0;
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (k > 1 && (b(i + k) < 0x80 || b(i + k) > 0xBF)) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  return n;
}

// Appends the full lower-case mapping of one code point. The only
// unconditional mapping to more than one code point is U+0130.
void lower_one(char32_t cp, std::u32string& out) {
  if (cp < 0x80) {
    out.push_back(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
  } else if (cp == 0x130) {
    out.push_back(U'i');
    out.push_back(0x307);
  } else {
    out.push_back(static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(cp))));
  }
}

const std::uint8_t* ascii_lower_table() {
  static const auto table = [] {
    static std::uint8_t t[128];
    for (int i = 0; i < 128; ++i) t[i] = static_cast<std::uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
  }();
  return table;
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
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

std::u32string utf8_to_u32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = decode_one(text, i, cp);
    if (n == 0) {
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

std::u32string lower_full(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t cp : text) lower_one(cp, out);
  return out;
}

void lower_full_utf8(std::string_view text, std::string& out) {
  out.clear();
  out.resize(text.size());
  const std::uint8_t* table = ascii_lower_table();
  const auto* src = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t n = text.size(), i = 0, o = 0;
  std::u32string mapped;
  std::string bytes;
  while (i < n) {
    // ASCII runs, eight bytes at a time where no byte has its top bit set.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, src + i, 8);
      if (word & 0x8080808080808080ULL) break;
      for (int k = 0; k < 8; ++k) out[o + k] = static_cast<char>(table[src[i + k]]);
      i += 8;
      o += 8;
    }
    if (i >= n) break;
    if (src[i] < 0x80) {
      out[o++] = static_cast<char>(table[src[i++]]);
      continue;
    }
    char32_t cp = 0;
    std::size_t len = decode_one(text, i, cp);
    if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    i += len;
    mapped.clear();
    lower_one(cp, mapped);
    bytes.clear();
    for (char32_t m : mapped) append_utf8(bytes, m);
    if (o + bytes.size() > out.size()) out.resize(o + bytes.size() + (n - i));
    std::memcpy(out.data() + o, bytes.data(), bytes.size());
    o += bytes.size();
    // Mapped text can be longer than its source; keep room for the rest.
    if (out.size() < o + (n - i)) out.resize(o + (n - i));
  }
  out.resize(o);
}

}  // namespace tv
