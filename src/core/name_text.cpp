/*
 * Escapes the bytes of a name that are not valid UTF-8 and turns them back, each in one pass from
 * left to right. Byte 0xE9 alone becomes the mark and "E9", which reads back as 14 * 16 + 9 = 233.
 */
#include "name_text.hpp"

#include "utf8.hpp"

namespace tv {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string name_to_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    auto [cp, len] = code_point_at(bytes, i);
    if (cp < 0) {
      auto b = static_cast<unsigned char>(bytes[i]);
      out += kNameMark;
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      // Without the doubling, a name holding a real U+FFFD followed by "FF" would read back as the
      // single byte 0xFF.
      if (cp == 0xFFFD) out += kNameMark;
      out.append(bytes.substr(i, len));
    }
    i += len;
  }
  return out;
}

std::string text_to_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t m = kNameMark.size();
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, m, kNameMark) != 0) {
      out += text[i++];
      continue;
    }
    std::string_view rest = text.substr(i + m);
    if (rest.compare(0, m, kNameMark) == 0) {
      out += kNameMark;
      i += 2 * m;
      continue;
    }
    int hi = rest.size() >= 2 ? hex_digit(rest[0]) : -1;
    int lo = rest.size() >= 2 ? hex_digit(rest[1]) : -1;
    // Bytes below 0x80 are valid UTF-8 and never escaped, so a mark followed by "41" stays text.
    if (hi >= 8 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += m + 2;
      continue;
    }
    out += kNameMark;
    i += m;
  }
  return out;
}

}  // namespace tv
