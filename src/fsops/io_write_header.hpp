// The descriptor of one chunk of a save: JSON text, percent-encoded, in the
// request header "x-qm". Decoding it is strict so that a damaged header can
// never be taken for a different save.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace tv {

struct WriteHdr {
  std::string drive;
  std::vector<std::string> path;
  std::string tag;
  bool append = false;
  bool last = false;
  double mtime = 0;        // milliseconds since 1970; 0 or less keeps the write's own time
  bool exclusive = false;  // create a new file only: an existing target fails the save
};

// Decodes the raw header value (absent: "Missing x-qm header").
Result<WriteHdr> decode_write_header(const std::optional<std::string>& raw);

// The JSON step of the decoding (after percent-decoding and the UTF-8 check).
Result<WriteHdr> parse_write_header_json(std::string_view text);

}  // namespace tv
