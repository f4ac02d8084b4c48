// File names as text: the page only holds valid UTF-8, while a Linux name
// is any bytes. Every name and path the back end hands the page goes
// through `name_to_text`, and every one it takes back through
// `text_to_name`, so a name that is not UTF-8 survives the round trip.
//
// The text of a name is the name itself where it is valid UTF-8. Each byte
// that is not part of a valid sequence becomes the mark U+FFFD followed by
// the byte in two upper-case hexadecimal digits ("\xFF" -> "\uFFFDFF"), and
// a U+FFFD of the name itself is written twice. Shown with each escape as a
// single U+FFFD, the text reads as the lossy form of the name.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The escape mark, U+FFFD, in UTF-8.
inline constexpr std::string_view kNameMark = "\xEF\xBF\xBD";

// The page's text of a name or path (always valid UTF-8).
std::string name_to_text(std::string_view bytes);

// The bytes a text stands for: the inverse of `name_to_text`. A mark that
// is neither doubled nor followed by the two digits of a byte from 0x80 up
// stays as it is, so text typed on the page keeps its meaning.
std::string text_to_name(std::string_view text);

}  // namespace tv
