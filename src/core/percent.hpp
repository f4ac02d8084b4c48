// Percent-decoding as URIs and the page's encodeURIComponent use it.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// "%" and two hexadecimal digits become that byte; any other "%" stays as it
// is. The result is bytes: whether they are UTF-8 is the caller's question.
std::string percent_decode(std::string_view text);

}  // namespace tv
