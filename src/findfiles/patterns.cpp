/*
 * Turns a list of patterns into lower-cased wildcards and tests names against them. parse_patterns
 * cuts the text with pieces and lowers each piece; names are lowered too before match_one compares
 * them by code point, so `?` stands for one code point and not one byte. The first pattern that
 * matches settles the answer.
 */
#include "findfiles/patterns.hpp"

#include "findfiles/text_case.hpp"

namespace tv {

namespace {

bool is_separator(char32_t c) {
  switch (c) {
    case U' ':
    case U',':
    case U';':
    case U'\t':
    case U'\n':
    case 0x0B:
    case 0x0C:
    case U'\r':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Runs of separators leave no empty pieces: "*.c, *.h" gives "*.c" and "*.h".
std::vector<std::u32string> pieces(std::string_view text) {
  std::vector<std::u32string> out;
  std::u32string cur;
  for (char32_t c : utf8_to_u32(text)) {
    if (is_separator(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has no specified contents, so it is emptied before reuse.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// One pattern against the whole name: a star remembers where it stood and
// takes one more character each time the rest fails. `at(n)` is the name's
// n-th character, lower-cased.
template <class At>
bool match_one(std::u32string_view pat, std::size_t size, At at) {
  std::size_t p = 0, n = 0, star = std::u32string_view::npos, mark = 0;
  while (n < size) {
    // Tested before the literal case, since a name can itself hold a `*`. For "*ab" on "aab", the
    // second `a` fails against `b`; the name goes back to mark 1, the pattern to just after the
    // star, and "ab" then fits.
    if (p < pat.size() && pat[p] == U'*') {
      star = p++;
      mark = n;
    } else if (p < pat.size() && (pat[p] == U'?' || pat[p] == at(n))) {
      ++p;
      ++n;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == U'*') ++p;
  // So "a*" matches "a", but "a?" does not.
  return p == pat.size();
}

}  // namespace

NamePatterns parse_patterns(std::string_view text) {
  NamePatterns out;
  for (auto& piece : pieces(text)) out.push_back(lower_full(piece));
  if (out.empty()) out.push_back(U"*");
  return out;
}

bool has_patterns(std::string_view text) { return !pieces(text).empty(); }

bool wildcard_match_lowered(const NamePatterns& patterns, std::u32string_view lowered_name) {
  for (const auto& p : patterns) {
    if (match_one(p, lowered_name.size(), [&](std::size_t n) { return lowered_name[n]; })) return true;
  }
  return false;
}

bool wildcard_match(const NamePatterns& patterns, std::string_view name) {
  // Most names are ASCII: those are lowered on the fly, without a copy.
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Lowering can lengthen the name: U+0130 becomes two code points and takes two `?`.
  if (!ascii) return wildcard_match_lowered(patterns, lower_full(utf8_to_u32(name)));
  auto at = [&](std::size_t n) -> char32_t {
    auto c = static_cast<unsigned char>(name[n]);
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
  };
  for (const auto& p : patterns) {
    if (match_one(p, name.size(), at)) return true;
  }
  return false;
}

}  // namespace tv
