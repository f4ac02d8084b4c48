#include "core/utf8_body.hpp"

#include "core/parallel.hpp"
#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tv {

namespace {

constexpr const char* kNoMemory = "Out of memory";
constexpr const char* kUnencodable = "The text could not be encoded as UTF-8";
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
constexpr std::uint8_t kMark[] = {0xef, 0xbb, 0xbf};

// A writable shared mapping of a whole memory file.
struct Mapped {
  std::uint8_t* at = nullptr;
  std::size_t size = 0;
  Mapped() = default;
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;
  ~Mapped() { unmap(); }
  bool map(int fd, std::size_t n) {
    size = n;
    if (n == 0) return true;
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    at = static_cast<std::uint8_t*>(p);
    return true;
  }
  void unmap() {
    if (at) ::munmap(at, size);
    at = nullptr;
  }
};

bool new_file(UniqueFd& f, std::size_t size) {
  f = UniqueFd(::memfd_create("torvane-text", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  return f.valid() && ::ftruncate(f.get(), static_cast<off_t>(size)) == 0;
}

struct FreeBytes {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

struct Piece {
  std::size_t length = 0;  // UTF-16 code units
  std::size_t start = 0;   // code units of the pieces before it
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;  // its UTF-8 bytes
  std::size_t lfs = 0;   // its line feeds (counted for CRLF only)
  std::unique_ptr<std::uint8_t, FreeBytes> own;
  bool dense = false;
  bool converted = false;
  const char* failure = nullptr;
};

bool all_ascii(const std::uint8_t* p, std::size_t n) {
  // Eight bytes at a time: this runs over every byte of the text.
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    any |= word;
  }
  for (; i < n; ++i) any |= p[i];
  return (any & 0x8080808080808080ull) == 0;
}

std::size_t count_lf(const std::uint8_t* p, std::size_t n) {
  std::size_t c = 0;
  for (std::size_t i = 0; i < n; ++i) c += p[i] == '\n';
  return c;
}

void lf_to_cr(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == '\n') p[i] = '\r';
}

void copy_crlf(const std::uint8_t* from, std::size_t n, std::uint8_t* to) {
  const std::uint8_t* end = from + n;
  while (from < end) {
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    const std::uint8_t* stop = lf ? lf : end;
    std::memcpy(to, from, static_cast<std::size_t>(stop - from));
    to += stop - from;
    if (!lf) break;
    *to++ = '\r';
    *to++ = '\n';
    from = lf + 1;
  }
}

// Runs work(i) for every piece: the pieces in runs of about equal length,
// one run per thread, the first on the calling thread. When no thread can
// be started the calling thread does the rest.
template <typename Work>
void in_runs(const std::vector<Piece>& pieces, std::size_t total, unsigned threads, const Work& work) {
  const std::size_t count = pieces.size();
  std::vector<std::size_t> starts{0};
  const std::size_t share = total / std::max(1u, threads) + 1;
  std::size_t run = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (run >= share && starts.size() < threads) {
      starts.push_back(i);
      run = 0;
    }
    run += pieces[i].length;
  }
  starts.push_back(count);
  auto run_of = [&](std::size_t r) {
    for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) work(i);
  };
  run_parts(starts.size() - 1, run_of);
}

bool seal(UniqueFd& f) { return ::fcntl(f.get(), F_ADD_SEALS, kSeals) == 0; }

Result<Utf8Body> done_with(UniqueFd& f, std::uint64_t size) {
  if (!seal(f)) return fail(kNoMemory);
  Utf8Body body;
  body.fd = f.release();
  body.size = size;
  return body;
}

}  // namespace

Utf8Body& Utf8Body::operator=(Utf8Body&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(o.fd, -1);
    size = o.size;
  }
  return *this;
}

Utf8Body::~Utf8Body() {
  if (fd >= 0) ::close(fd);
}

std::size_t utf16_units_of(const std::uint8_t* bytes, std::size_t size) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    units += (b & 0xc0) != 0x80;
    units += b >= 0xf0;  // a character beyond the BMP is a surrogate pair
  }
  return units;
}

// Where a body is made: every piece first goes to a place its length in one
// memory file, with one byte after it for the converter's NUL.
struct Layout {
  std::size_t mark = 0;
  std::size_t total = 0;
  LineEnd eol = LineEnd::lf;
  std::vector<Piece> pieces;
  UniqueFd first;
  Mapped dense;

  bool open(const std::size_t* lengths, std::size_t count, LineEnd e, bool bom) {
    eol = e;
    mark = bom ? sizeof kMark : 0;
    pieces.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      pieces[i].length = lengths[i];
      pieces[i].start = total;
      total += lengths[i];
    }
    if (empty()) return true;
    return new_file(first, mark + total + count) && dense.map(first.get(), mark + total + count);
  }
  bool empty() const { return total == 0 && mark == 0; }

  // Converts piece i into its place, or into memory of its own when it is
  // not all ASCII. Safe on several threads at once, one piece each.
  template <typename Convert>
  void convert(std::size_t i, const Convert& convert_piece) {
    Piece& p = pieces[i];
    p.converted = true;
    std::uint8_t* place = dense.at + mark + p.start + i;
    std::size_t got = convert_piece(reinterpret_cast<char*>(place), p.length + 1);
    std::size_t written = got ? got - 1 : 0;
    if (written == p.length && all_ascii(place, written)) {
      p.dense = true;
      p.bytes = place;
      p.size = written;
    } else {
      // At most three bytes a code unit (a surrogate pair takes four for two).
      const std::size_t capacity = p.length * 3 + 1;
      p.own.reset(static_cast<std::uint8_t*>(std::malloc(capacity)));
      if (!p.own) {
        p.failure = kNoMemory;
        return;
      }
      got = convert_piece(reinterpret_cast<char*>(p.own.get()), capacity);
      written = got ? got - 1 : 0;
      if (utf16_units_of(p.own.get(), written) != p.length) {
        p.failure = kUnencodable;
        return;
      }
      p.bytes = p.own.get();
      p.size = written;
    }
    if (eol == LineEnd::cr) lf_to_cr(p.bytes, p.size);
    if (eol == LineEnd::crlf) p.lfs = count_lf(p.bytes, p.size);
  }

  // The body once every piece is converted.
  Result<Utf8Body> finish(unsigned threads) {
    if (empty()) return Utf8Body{};
    const std::size_t count = pieces.size();
    for (const Piece& p : pieces) {
      if (p.failure == kUnencodable || !p.converted) return fail(kUnencodable);
      if (p.failure) return fail(kNoMemory);
    }
    const bool closes_up =
        eol != LineEnd::crlf && std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.dense; });
    if (closes_up) {
      // Piece i moves i bytes back, onto the room after piece i - 1, and the
      // last i bytes of it lie where piece i + 1 goes. Those few are kept
      // aside first, so that the rest of every piece can move on a thread
      // of its own at once, and put in place once all have moved.
      std::vector<std::string> tails(count);
      for (std::size_t i = 1; i < count; ++i) {
        const Piece& p = pieces[i];
        const std::size_t keep = std::min(i, p.size);
        tails[i].assign(reinterpret_cast<const char*>(p.bytes + p.size - keep), keep);
      }
      in_runs(pieces, total, threads, [&](std::size_t i) {
        const Piece& p = pieces[i];
        if (i > 0) std::memmove(dense.at + mark + p.start, p.bytes, p.size - tails[i].size());
      });
      for (std::size_t i = 1; i < count; ++i) {
        const Piece& p = pieces[i];
        std::memcpy(dense.at + mark + p.start + p.size - tails[i].size(), tails[i].data(), tails[i].size());
      }
      if (mark) std::memcpy(dense.at, kMark, mark);
      dense.unmap();
      if (::ftruncate(first.get(), static_cast<off_t>(mark + total)) != 0) return fail(kNoMemory);
      return done_with(first, mark + total);
    }

    // Laid out afresh at the exact sizes.
    std::vector<std::size_t> at(count);
    std::size_t size = mark;
    for (std::size_t i = 0; i < count; ++i) {
      at[i] = size;
      size += pieces[i].size + pieces[i].lfs;
    }
    UniqueFd exact;
    Mapped out;
    if (!new_file(exact, size) || !out.map(exact.get(), size)) return fail(kNoMemory);
    in_runs(pieces, total, threads, [&](std::size_t i) {
      const Piece& p = pieces[i];
      if (eol == LineEnd::crlf) copy_crlf(p.bytes, p.size, out.at + at[i]);
      else if (p.size) std::memcpy(out.at + at[i], p.bytes, p.size);
    });
    if (mark) std::memcpy(out.at, kMark, mark);
    out.unmap();
    return done_with(exact, size);
  }
};

Result<Utf8Body> utf8_body(const std::size_t* lengths, std::size_t count, const PieceConverter& convert, LineEnd eol,
                           bool bom, unsigned threads) {
  Layout layout;
  if (!layout.open(lengths, count, eol, bom)) return fail(kNoMemory);
  if (layout.empty()) return Utf8Body{};
  in_runs(layout.pieces, layout.total, threads, [&](std::size_t i) {
    layout.convert(i, [&](char* out, std::size_t capacity) { return convert(i, out, capacity); });
  });
  return layout.finish(threads);
}

struct Utf8BodyMaker::Parts {
  Layout layout;
  bool opened = false;
  std::vector<bool> added;
  std::vector<std::thread> running;
  void join() {
    for (auto& t : running) t.join();
    running.clear();
  }
};

Utf8BodyMaker::Utf8BodyMaker(const std::size_t* lengths, std::size_t count, LineEnd eol, bool bom)
    : parts_(std::make_unique<Parts>()) {
  parts_->opened = parts_->layout.open(lengths, count, eol, bom);
  parts_->added.assign(count, false);
}

Utf8BodyMaker::~Utf8BodyMaker() { parts_->join(); }

void Utf8BodyMaker::add(std::size_t index, std::function<std::size_t(char*, std::size_t)> convert) {
  Layout& layout = parts_->layout;
  if (!parts_->opened || layout.empty() || index >= layout.pieces.size() || parts_->added[index]) return;
  parts_->added[index] = true;
  auto work = [&layout, index, convert = std::move(convert)] { layout.convert(index, convert); };
  try {
    parts_->running.emplace_back(work);
  } catch (const std::system_error&) {
    work();
  }
}

Result<Utf8Body> Utf8BodyMaker::finish(unsigned threads) {
  parts_->join();
  if (!parts_->opened) return fail(kNoMemory);
  return parts_->layout.finish(threads);
}

}  // namespace tv
