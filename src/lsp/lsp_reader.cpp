#include "lsp/lsp_reader.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Small bodies that follow one another, gathered to go on together in one
// call of the channel: each checked (and made valid) and measured as it
// completes. A body still being read sits at the end, after the whole ones.
class Gathered {
 public:
  // Room for the next body's n bytes; where it starts, for as long as
  // nothing is sent.
  char* room(std::size_t n) {
    bytes_.resize(whole_ + n);
    return bytes_.data() + whole_;
  }
  char* body() { return bytes_.data() + whole_; }

  // The body in the room is complete.
  void add() {
    std::string_view body(bytes_.data() + whole_, bytes_.size() - whole_);
    if (!valid_utf8(body)) {
      std::string fixed = lossy_utf8(body);
      bytes_.resize(whole_);
      bytes_ += fixed;
    }
    sizes_.push_back(bytes_.size() - whole_);
    whole_ = bytes_.size();
  }

  // Sends the whole bodies; one still being read stays.
  void send(const Channel& out) {
    if (sizes_.empty()) return;
    std::string rest = bytes_.substr(whole_);
    bytes_.resize(whole_);
    out.send_texts(std::move(bytes_), std::move(sizes_));
    bytes_ = std::move(rest);
    sizes_.clear();
    whole_ = 0;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t whole_ = 0;
};

// The output pipe behind one fixed read buffer. `waiting` runs before every
// read of the pipe, which may wait for the server: what was gathered goes
// on first, so no message waits for the next.
class FrameInput {
 public:
  FrameInput(int fd, std::function<void()> waiting) : fd_(fd), waiting_(std::move(waiting)) {}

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

  // Up to `max` bytes of what follows: first what the buffer holds, then
  // straight from the output. 0 at its end or on a read error.
  std::size_t some(char* out, std::size_t max) {
    if (pos_ < len_) {
      std::size_t n = std::min(max, len_ - pos_);
      std::memcpy(out, buffer_ + pos_, n);
      pos_ += n;
      return n;
    }
    waiting_();
    for (;;) {
      ssize_t r = ::read(fd_, out, max);
      if (r < 0 && errno == EINTR) continue;
      return r > 0 ? static_cast<std::size_t>(r) : 0;
    }
  }

  // Exactly n bytes into the room of the next gathered body: what the
  // buffer holds, the rest read straight into it. False when the output
  // ends first.
  bool exactly(Gathered& into, std::size_t n) {
    std::size_t got = std::min(n, len_ - pos_);
    std::memcpy(into.room(n), buffer_ + pos_, got);
    pos_ += got;
    while (got < n) {
      waiting_();
      ssize_t r = ::read(fd_, into.body() + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    into.add();
    return true;
  }

 private:
  bool fill() {
    waiting_();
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
  std::function<void()> waiting_;
  char buffer_[kReadBufferSize];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The length of the bytes' start that does not end inside a character: a
// character whose first bytes close the piece waits for the next one.
std::size_t whole_characters(const char* p, std::size_t n) {
  std::size_t i = n;
  for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(p[i - 1]) & 0xC0) == 0x80; ++k) --i;
  if (i == 0) return n;
  const auto lead = static_cast<unsigned char>(p[i - 1]);
  const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return need > n - (i - 1) ? i - 1 : n;
}

// A body this large goes on in a sealed memory file that it is read into,
// checked and counted on the way through a small buffer, instead of in a
// string of its own that is checked, counted and copied once more.
constexpr std::size_t kFileBodyFrom = 1024 * 1024;
constexpr std::size_t kPassBytes = 256 * 1024;

// Reads the n bytes of a body into a memory file. Answers the file, and
// the body's length in UTF-16 code units unless it is not valid UTF-8;
// nothing when the output ends first or the file cannot be written.
struct FileBody {
  UniqueFd file;
  std::optional<std::size_t> units;
};

std::optional<FileBody> read_body_to_file(FrameInput& input, std::size_t n) {
  FileBody body{UniqueFd(::memfd_create("torvane-lsp-body", MFD_CLOEXEC | MFD_ALLOW_SEALING)), std::size_t{0}};
  if (!body.file) return std::nullopt;
  std::unique_ptr<char[]> buffer(new char[kPassBytes + 4]);
  std::size_t held = 0;  // bytes of a character cut by the last pass, at the buffer's start
  std::size_t got = 0;
  while (got < n) {
    std::size_t r = input.some(buffer.get() + held, std::min(kPassBytes, n - got));
    if (r == 0 || !write_all(body.file.get(), buffer.get() + held, r)) return std::nullopt;
    got += r;
    const std::size_t have = held + r;
    const std::size_t whole = got == n ? have : whole_characters(buffer.get(), have);
    if (body.units) {
      std::optional<std::size_t> units = utf16_length(std::string_view(buffer.get(), whole));
      body.units = units ? std::optional<std::size_t>(*body.units + *units) : std::nullopt;
    }
    held = have - whole;
    std::memmove(buffer.get(), buffer.get() + whole, held);
  }
  if (::fcntl(body.file.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    return std::nullopt;
  }
  return body;
}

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
    Gathered gathered;
    FrameInput input(output.get(), [&] { gathered.send(out); });
    std::string line;
    for (;;) {
      auto length = read_header(input, line, limits);
      if (!length) break;
      if (*length >= kFileBodyFrom) {
        gathered.send(out);
        std::optional<FileBody> file = read_body_to_file(input, *length);
        if (!file) break;
        FileSpan span(file->file.release(), 0, *length);
        if (file->units) {
          out.send_text_file(std::move(span), *file->units);
        } else {
          Bytes bytes = span.read();
          out.send(Json(lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
        }
        continue;
      }
      if (!input.exactly(gathered, *length)) break;
    }
    gathered.send(out);
  }
  if (on_end) on_end();
  out.send(Json(kExitNotice));
  output.reset();
}

}  // namespace tv
