// Parsing the JSON that arrives from the page. Values nested deeper than a
// few hundred levels are refused at the parse: copying, printing or freeing
// them later would recurse once per level and could run off a thread's stack.
#pragma once

#include <string_view>

#include "json.hpp"
#include "result.hpp"

namespace tv {

inline constexpr int kMaxArgumentDepth = 256;

// One JSON value; the error is the reason (not JSON, or nested too deep).
Result<Json> parse_argument_json(std::string_view text, int max_depth = kMaxArgumentDepth);

}  // namespace tv
