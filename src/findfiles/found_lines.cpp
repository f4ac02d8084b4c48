#include "findfiles/found_lines.hpp"

#include <cstring>

#include "core/utf8.hpp"

namespace tv {

namespace {

bool fold_at(const char* text, std::string_view lowered) {
  for (std::size_t k = 0; k < lowered.size(); ++k) {
    auto c = static_cast<unsigned char>(text[k]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(lowered[k])) return false;
  }
  return true;
}

bool line_holds(std::string_view line, std::string_view lowered) {
  if (lowered.size() > line.size()) return false;
  for (std::size_t i = 0; i + lowered.size() <= line.size(); ++i) {
    if (fold_at(line.data() + i, lowered)) return true;
  }
  return false;
}

}  // namespace

FoundLines pick_lines(std::string_view raw, std::string_view lowered_needle) {
  if (lowered_needle.empty()) return std::nullopt;
  for (char c : lowered_needle) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\n' || c == '\r') return std::nullopt;
  }
  std::string_view text = raw;
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (text.substr(0, 3) == mark) {
    text.remove_prefix(3);
    // A second mark would be taken away by the page's decoder as well.
    if (text.substr(0, 3) == mark) return std::nullopt;
  }
  if (std::memchr(raw.data(), 0, raw.size()) != nullptr || !is_valid_utf8(text)) return std::nullopt;

  std::vector<FoundLine> out;
  std::size_t bytes = 0;
  std::uint64_t number = 1;
  std::size_t at = 0;
  const char first = lowered_needle[0];
  const bool letter = first >= 'a' && first <= 'z';
  const char upper = letter ? static_cast<char>(first - 32) : first;
  while (at <= text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(at, end - at);
    // Most lines hold neither case of the first character.
    if (line.size() >= lowered_needle.size() &&
        (std::memchr(line.data(), first, line.size()) || (letter && std::memchr(line.data(), upper, line.size()))) &&
        line_holds(line, lowered_needle)) {
      bytes += line.size() + 16;
      if (bytes > kFoundLinesBytes) return std::nullopt;
      out.push_back({number, std::string(line)});
    }
    if (end >= text.size()) break;
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    ++number;
  }
  return out;
}

}  // namespace tv
