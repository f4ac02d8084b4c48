// The lines of one candidate that could hold the needle, picked in the same
// pass that tested the file, so the page need not read the file again. The
// page's matcher still decides what in them is a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct FoundLine {
  std::uint64_t line;  // 1-based, counting CR LF, CR and LF each as one line end
  std::string text;    // without its line end
};
// None: the page reads the file itself.
using FoundLines = std::optional<std::vector<FoundLine>>;

// More than this many bytes of picked lines in one file and the page reads it.
inline constexpr std::size_t kFoundLinesBytes = 64 * 1024;

// The lines of `raw` (a whole file that is not binary) that hold the
// lower-cased needle with ASCII letters in either case, when that is
// certain to pick every line the page's matcher can match in any case mode:
// the needle is ASCII without line ends, and the file is UTF-8 (a mark
// allowed) without a zero byte, so the page decodes it as UTF-8 too.
// None otherwise, or when the picked lines are too many.
FoundLines pick_lines(std::string_view raw, std::string_view lowered_needle);

}  // namespace tv
