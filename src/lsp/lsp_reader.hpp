// A language server's output, read as the base protocol frames it: header
// lines up to an empty line, then exactly the announced number of body
// bytes. Each body goes to the page as one text message on its channel:
// small ones that follow one another together, in one call, before the
// reader waits for more output; a large one in the sealed memory file it
// was read into.
#pragma once

#include <cstddef>
#include <functional>

#include "core/channel.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

// The last message of every server's channel: the page learns of the end in
// the same stream as the messages.
inline constexpr char kExitNotice[] = R"({"jsonrpc":"2.0","method":"$/exit"})";

// What one read of the output takes for headers and small bodies: many
// small messages cost a read each for every few of them, not for each.
inline constexpr std::size_t kReadBufferSize = 64 * 1024;

struct ReaderLimits {
  std::size_t max_body = 64 * 1024 * 1024;  // a larger Content-Length ends the stream
  std::size_t max_header_line = 8 * 1024;   // bytes before the line's "\n"
};

// The reader thread's body. Reads frames until the output ends, a read
// fails, or a frame is malformed (a header line that is not UTF-8 or too
// long, no usable Content-Length, a length of 0 or above the bound, an end
// inside the body). Then runs `on_end`, sends the exit notice once, and
// closes the output.
void read_server_output(const Channel& out, UniqueFd output, const std::function<void()>& on_end = {},
                        const ReaderLimits& limits = {});

}  // namespace tv
