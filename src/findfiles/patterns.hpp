// Name patterns of the search commands: a list of whole-name wildcards,
// case-insensitive, where `*` is any run of characters and `?` one character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Each pattern already lower-cased, as code points. Never empty.
using NamePatterns = std::vector<std::u32string>;

// Splits at blanks, commas, semicolons and Unicode white space; no piece
// left gives the single pattern "*".
NamePatterns parse_patterns(std::string_view text);
// True when there is more in `text` than separators and white space.
bool has_patterns(std::string_view text);

// True when any pattern matches the whole (lower-cased) name.
bool wildcard_match(const NamePatterns& patterns, std::string_view name);
bool wildcard_match_lowered(const NamePatterns& patterns, std::u32string_view lowered_name);

}  // namespace tv
