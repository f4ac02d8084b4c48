#include "lsp/lsp_reader.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/utf8.hpp"

namespace tv {

namespace {

constexpr std::string_view kLengthHeader = "Content-Length:";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// An unsigned decimal number with an optional leading "+"; anything else
// (a sign "-", spaces inside, other characters, overflow) is no number.
std::optional<std::size_t> parse_length(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::size_t digit = static_cast<std::size_t>(c - '0');
    if (value > (static_cast<std::size_t>(-1) - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A large body's fresh memory costs a fault for every small page; asking
// for huge pages on its aligned interior before it is touched saves most.
void reserve_fresh(std::string& body, std::size_t n) {
  constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
  body.reserve(n);
  if (n < 2 * kHuge) return;
  auto start = reinterpret_cast<std::uintptr_t>(body.data());
  std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
  std::uintptr_t to = (start + n) & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// UTF-8 check with a fast path over runs of ASCII, which is nearly all of
// what servers send.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    // One sequence that does not start with ASCII: the shared check.
    std::size_t len = 2;
    auto lead = static_cast<unsigned char>(s[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    if (i + len > n || !is_valid_utf8(s.substr(i, len))) return false;
    i += len;
  }
  return true;
}

// The output pipe behind one fixed read buffer.
class FrameInput {
 public:
  explicit FrameInput(int fd) : fd_(fd) {}

  // The next line without its "\n"; false at the end of the output, on a
  // read error, or when the line holds more than `max` bytes (a "\r"
  // before the "\n" not counted).
  bool line(std::string& out, std::size_t max) {
    out.clear();
    for (;;) {
      if (pos_ == len_ && !fill()) return false;
      const char* start = buffer_ + pos_;
      std::size_t avail = len_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
      std::size_t take = nl ? static_cast<std::size_t>(nl - start) : avail;
      if (out.size() + take > max + 1) return false;
      out.append(start, take);
      pos_ += take;
      if (nl) {
        ++pos_;
        return out.size() - (!out.empty() && out.back() == '\r' ? 1 : 0) <= max;
      }
    }
  }

  // Exactly n bytes: what the buffer holds, the rest read straight into
  // the body. False when the output ends first.
  bool exactly(std::string& body, std::size_t n) {
    reserve_fresh(body, n);
    body.resize(n);
    std::size_t got = std::min(n, len_ - pos_);
    std::memcpy(body.data(), buffer_ + pos_, got);
    pos_ += got;
    while (got < n) {
      ssize_t r = ::read(fd_, body.data() + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

 private:
  bool fill() {
    ssize_t r;
    do {
      r = ::read(fd_, buffer_, sizeof buffer_);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    pos_ = 0;
    len_ = static_cast<std::size_t>(r);
    return true;
  }

  int fd_;
  char buffer_[kReadBufferSize];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// One frame's body length from its header section; nothing when the
// stream must end.
std::optional<std::size_t> read_header(FrameInput& input, std::string& line, const ReaderLimits& limits) {
  std::optional<std::size_t> length;
  for (;;) {
    if (!input.line(line, limits.max_header_line)) return std::nullopt;
    if (!valid_utf8(line)) return std::nullopt;
    std::string_view text = line;
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (text.empty()) break;
    if (text.substr(0, kLengthHeader.size()) == kLengthHeader) {
      // The last such line counts, also when it holds no number.
      length = parse_length(trim(text.substr(kLengthHeader.size())));
    }
  }
  if (!length || *length == 0 || *length > limits.max_body) return std::nullopt;
  return length;
}

}  // namespace

void read_server_output(const Channel& out, UniqueFd output, const std::function<void()>& on_end,
                        const ReaderLimits& limits) {
  {
    FrameInput input(output.get());
    std::string line;
    for (;;) {
      auto length = read_header(input, line, limits);
      if (!length) break;
      std::string body;
      if (!input.exactly(body, *length)) break;
      if (!valid_utf8(body)) body = lossy_utf8(body);
      out.send(Json(std::move(body)));
    }
  }
  if (on_end) on_end();
  out.send(Json(kExitNotice));
  output.reset();
}

}  // namespace tv
