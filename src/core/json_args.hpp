// Parsing the JSON that arrives from the page. Values nested deeper than a
// few hundred levels are refused at the parse: copying, printing or freeing
// them later would recurse once per level and could run off a thread's stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json.hpp"
#include "result.hpp"

namespace tv {

inline constexpr int kMaxArgumentDepth = 256;
// The most a JSON argument body may hold; a larger request is refused whole.
inline constexpr std::size_t kMaxArgumentBytes = 256ull * 1024 * 1024;

// The reason a request over max_bytes is refused.
std::string argument_size_sentence(std::size_t max_bytes = kMaxArgumentBytes);

// One JSON value, built in time linear in the text (however many keys an
// object has); the error is the reason (too large, not JSON, or nested too deep).
Result<Json> parse_argument_json(std::string_view text, int max_depth = kMaxArgumentDepth,
                                 std::size_t max_bytes = kMaxArgumentBytes);

}  // namespace tv
