/*
 * Decodes UTF-8, lower-cases it, encodes it again, and searches text with ASCII letters in either
 * case. The full mapping exists twice, on code points in lower_full and on UTF-8 in
 * lower_full_utf8; apart from the latter's ASCII fast path, both go through lower_one and
 * lower_sigma, and they must agree because needles, names and contents are compared after
 * lowering. Only a capital sigma depends on its neighbours, which each form supplies through two
 * stepping callbacks.
 */
#include "findfiles/text_case.hpp"

#include <glib.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
  // The range of the second byte rules out overlong forms (after E0 and F0), surrogates (after ED)
  // and values above U+10FFFF (after F4). ED A0 80 would be U+D800, but A0 is above 9F and fails.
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
  // A sequence cut short by the end of the text is invalid; this must be known before the bytes
  // after the first are read.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (k > 1 && (b(i + k) < 0x80 || b(i + k) > 0xBF)) return 0;
    // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC. After a
    // failure `cp` is half built and must not be used.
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
    // One code point becomes two here, so the lowered text can be longer than the original.
    out.push_back(U'i');
    out.push_back(0x307);
  } else {
    out.push_back(static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(cp))));
  }
}

// kNone lies above U+10FFFF, so no decoded character can be mistaken for the end of the text.
constexpr char32_t kCapitalSigma = 0x3A3, kNone = 0xFFFFFFFF;

bool case_ignorable(char32_t c) {
  switch (c) {
    case 0x27:
    case 0x2E:
    case 0x3A:
    case 0x5E:
    case 0x60:
    case 0xA8:
    case 0xAD:
    case 0xAF:
    case 0xB4:
    case 0xB7:
    case 0xB8:
    case 0x387:
    case 0x5F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A: return true;
    default: break;
  }
  // The ASCII modifier symbols `^` and `` ` `` are in the list above, so the rest of ASCII can
  // skip the category lookup.
  if (c < 0x80) return false;
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL: return true;
    default: return false;
  }
}

bool cased(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  auto g = static_cast<gunichar>(c);
  return g_unichar_islower(g) || g_unichar_isupper(g) || g_unichar_istitle(g);
}

// The first character that is not case-ignorable, from `step` (which
// answers kNone at the end), is a cased one.
template <class Step>
bool cased_after_ignorables(Step step) {
  for (char32_t c = step(); c != kNone; c = step()) {
    if (!case_ignorable(c)) return cased(c);
  }
  return false;
}

// A capital sigma ends a word, and becomes a final sigma, when a cased
// letter comes before it and none after it (case-ignorable characters
// such as apostrophes and marks are looked through).
template <class Back, class Ahead>
char32_t lower_sigma(Back back, Ahead ahead) {
  // In a word of several capitals the last sigma becomes U+03C2; a sigma standing alone, or
  // followed by a letter, becomes U+03C3.
  return cased_after_ignorables(back) && !cased_after_ignorables(ahead) ? 0x3C2 : 0x3C3;
}

// The table is filled once, on the first call; initialisation of a local static is thread-safe.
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
      // Only one byte is skipped, so a valid character after a broken lead survives: C3 41 gives
      // U+FFFD and then `A`.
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
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kCapitalSigma) {
      lower_one(text[i], out);
      continue;
    }
    // The callbacks walk outwards from the sigma and leave it out. They read the original text,
    // not the lowered output.
    std::size_t b = i, a = i + 1;
    out.push_back(
        lower_sigma([&] { return b == 0 ? kNone : text[--b]; }, [&] { return a >= text.size() ? kNone : text[a++]; }));
  }
  return out;
}

// `out` must not overlap `text`: characters can grow, so writing may overtake reading.
std::size_t lower_full_utf8(std::string_view text, char* out) {
  // An invalid byte becomes three bytes of U+FFFD; no mapping grows more.
  const std::uint8_t* table = ascii_lower_table();
  const auto* src = reinterpret_cast<const std::uint8_t*>(text.data());
  auto* dst = reinterpret_cast<std::uint8_t*>(out);
  std::size_t n = text.size(), i = 0, o = 0;
  std::u32string mapped;
  std::string bytes;
  while (i < n) {
    // Blocks of plain ASCII, sixteen bytes at a time.
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi8('A'), span = _mm_set1_epi8(25), bit = _mm_set1_epi8(0x20);
    while (i + 16 <= n) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      // A set top bit means the block holds a non-ASCII byte. Nothing has been written for it yet;
      // the code below takes one character, and then a block is tried again from there.
      if (_mm_movemask_epi8(v)) break;
      __m128i t = _mm_sub_epi8(v, a);
      // An unsigned range test built from a minimum: `t` is v - 'A' with wrap-around, and min(t,
      // 25) equals t only for capitals. `C` gives 2 and passes; `@` wraps to 255 and `a` gives 32,
      // so both fail. Capitals have bit 5 clear, so setting it lowers them.
      __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(t, span), t);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_or_si128(v, _mm_and_si128(upper, bit)));
      i += 16;
      o += 16;
    }
#endif
    // The blocks may have used up the text exactly, and src[i] would then lie past its end.
    if (i >= n) break;
    if (src[i] < 0x80) {
      dst[o++] = table[src[i++]];
      continue;
    }
    char32_t cp = 0;
    std::size_t len = decode_one(text, i, cp);
    if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    std::size_t at = i;
    i += len;
    mapped.clear();
    if (cp == kCapitalSigma) {
      // `b` is the first byte of the sigma and `a` the byte after it, so neither callback sees the
      // sigma itself.
      std::size_t b = at, a = i;
      auto back = [&]() -> char32_t {
        if (b == 0) return kNone;
        std::size_t start = b - 1;
        while (start > 0 && b - start < 4 && (src[start] & 0xC0) == 0x80) --start;
        char32_t c = 0;
        std::size_t l = decode_one(text, start, c);
        // The character found must end exactly at `b`; otherwise the byte before `b` is a stray
        // one and counts alone. Going back through C3 A9 A9, the last A9 is stray, since the
        // character at C3 is only two bytes long.
        if (l == 0 || start + l != b) {
          b -= 1;
          return 0xFFFD;
        }
        b = start;
        return c;
      };
      auto ahead = [&]() -> char32_t {
        if (a >= n) return kNone;
        char32_t c = 0;
        std::size_t l = decode_one(text, a, c);
        if (l == 0) {
          a += 1;
          return 0xFFFD;
        }
        a += l;
        return c;
      };
      mapped.push_back(lower_sigma(back, ahead));
    } else {
      lower_one(cp, mapped);
    }
    bytes.clear();
    for (char32_t m : mapped) append_utf8(bytes, m);
    std::memcpy(dst + o, bytes.data(), bytes.size());
    o += bytes.size();
  }
  return o;
}

void lower_full_utf8(std::string_view text, std::string& out) {
  // Makes room for the worst case, then cuts to the length written. `text` must not point into
  // `out`, whose storage the resize may move.
  out.resize(lower_bound_size(text.size()));
  out.resize(lower_full_utf8(text, out.data()));
}

namespace {

// Only the text is folded, and it must have at least as many bytes left as the needle.
bool fold_equal(const char* text, std::string_view lowered_needle) {
  for (std::size_t k = 0; k < lowered_needle.size(); ++k) {
    auto c = static_cast<unsigned char>(text[k]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(lowered_needle[k])) return false;
  }
  return true;
}

}  // namespace

// `lowered_needle` is lower-case ASCII.
bool ascii_fold_contains(std::string_view hay, std::string_view lowered_needle) {
  std::size_t m = lowered_needle.size(), n = hay.size();
  if (m == 0) return true;
  if (m > n) return false;
  const char* h = hay.data();
  auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  // The first and last bytes of the needle serve as a filter: for "cat", "cut" passes it and is
  // then turned down by fold_equal.
  char f = lowered_needle[0], l = lowered_needle[m - 1];
  std::size_t i = 0;
#ifdef __SSE2__
  // A letter matches both cases: setting bit 5 maps exactly its capital onto it.
  const __m128i fv = _mm_set1_epi8(f), lv = _mm_set1_epi8(l);
  // Other bytes get a mask of zero: setting bit 5 in `_` would turn 5F into 7F, and it would never
  // match.
  const __m128i fm = _mm_set1_epi8(letter(f) ? 0x20 : 0), lm = _mm_set1_epi8(letter(l) ? 0x20 : 0);
  // Tests sixteen starting points at once. The load at the needle's last byte reaches furthest, so
  // the bound follows from it: with m = 3, i + 18 must not pass n.
  for (; i + m - 1 + 16 <= n; i += 16) {
    __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), fm);
    __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1)), lm);
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, fv), _mm_cmpeq_epi8(b, lv))));
    while (mask) {
      unsigned bitpos = static_cast<unsigned>(__builtin_ctz(mask));
      if (fold_equal(h + i + bitpos, lowered_needle)) return true;
      // Clears the lowest set bit, so candidates are tried from left to right.
      mask &= mask - 1;
    }
  }
#endif
  // Takes the starting points left over when a full block no longer fits, or all of them without
  // SSE2.
  for (; i + m <= n; ++i) {
    if (fold_equal(h + i, lowered_needle)) return true;
  }
  return false;
}

}  // namespace tv
