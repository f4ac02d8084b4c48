// Bytes of a file to text: a UTF-8 or UTF-16 byte-order mark decides,
// otherwise UTF-8 when the bytes are valid UTF-8, else windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace tv {

std::string decode_text(std::string_view bytes);

// The same without a copy when the bytes are already the text (valid UTF-8
// without a mark): answers a view of them, or of `storage` after filling it.
std::string_view decode_text_view(std::string_view bytes, std::string& storage);

// Fast check: true when every byte is valid UTF-8.
bool utf8_valid(std::string_view bytes);

}  // namespace tv
