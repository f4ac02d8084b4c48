/*
 * Walks a file's text once, line by line, and copies out the lines that hold the needle, giving up
 * without an answer as soon as certainty or the size limit is lost.
 */
#include "findfiles/found_lines.hpp"

#include <cstring>

#include "core/utf8.hpp"
#include "findfiles/text_case.hpp"

namespace tv {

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
  while (at <= text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(at, end - at);
    if (ascii_fold_contains(line, lowered_needle)) {
      // The 16 added per line makes many short lines count too: one-byte lines pass the limit of
      // 65536 at the 3856th, with 65552.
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
