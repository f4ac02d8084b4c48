// Bytes of a committed file to text, by the same rules as the candidate
// walk's decoder: a UTF-8 mark, a UTF-16 mark, plain UTF-8, else
// windows-1252. Kept here under its own name until both callers share one.
#pragma once

#include <string>
#include <string_view>

namespace tv {

std::string git_decode_text(std::string_view bytes);

}  // namespace tv
