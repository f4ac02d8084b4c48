#include "fsops/tree_hash.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestFree>;

Digest start(const EVP_MD* md) {
  Digest d(EVP_MD_CTX_new());
  if (d && EVP_DigestInit_ex(d.get(), md, nullptr) != 1) d.reset();
  return d;
}

std::string finish(EVP_MD_CTX* d) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(d, out, &len);
  return to_hex(out, len);
}

}  // namespace

Json to_json(const HashInfo& h) { return Json{{"sha256", h.sha256}, {"sha1", h.sha1}, {"size", h.size}}; }

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

namespace {

// The blocks of one file on their way through both digests. This thread
// reads into a small ring of buffers; each digest runs on a thread of its
// own over the same blocks, so the two cost what the slower one costs. A
// buffer is read into again only once both digests are done with it.
class DigestPipeline {
 public:
  static constexpr std::size_t kSlots = 4;

  DigestPipeline() {
    for (auto& slot : slots_) slot.resize(kHashBlock);
  }
  DigestPipeline(const DigestPipeline&) = delete;
  DigestPipeline& operator=(const DigestPipeline&) = delete;
  ~DigestPipeline() { stop(); }

  void start(EVP_MD_CTX* first, EVP_MD_CTX* second) {
    workers_[0] = std::thread([this, first] { digest(0, first); });
    workers_[1] = std::thread([this, second] { digest(1, second); });
  }

  // The buffer for the next block, once both digests have let go of it.
  unsigned char* next_buffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return std::min(consumed_[0], consumed_[1]) + kSlots > produced_; });
    return slots_[produced_ % kSlots].data();
  }
  void publish(std::size_t length) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lengths_[produced_ % kSlots] = length;
      ++produced_;
    }
    changed_.notify_all();
  }
  // No more blocks: waits until both digests have taken every block.
  void finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
    join();
  }
  // Gives up: the digests stop at their next block.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    join();
  }

 private:
  void join() {
    for (auto& w : workers_)
      if (w.joinable()) w.join();
  }

  void digest(int which, EVP_MD_CTX* ctx) {
    for (std::uint64_t block = 0;; ++block) {
      const unsigned char* data;
      std::size_t length;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || finished_ || produced_ > block; });
        if (stopping_ || produced_ <= block) return;
        data = slots_[block % kSlots].data();
        length = lengths_[block % kSlots];
      }
      EVP_DigestUpdate(ctx, data, length);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        consumed_[which] = block + 1;
      }
      changed_.notify_all();
    }
  }

  std::array<std::vector<unsigned char>, kSlots> slots_;
  std::array<std::size_t, kSlots> lengths_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t produced_ = 0;
  std::uint64_t consumed_[2] = {0, 0};
  bool finished_ = false;
  bool stopping_ = false;
  std::thread workers_[2];
};

}  // namespace

Result<HashInfo> hash_file(const std::string& path, const CancelFlag& cancel) {
  // Non-blocking open: a FIFO must not wait for a writer. Devices and FIFOs
  // are refused outright; a folder fails at its first read, as it should.
  UniqueFd fd = open_fd(path, O_RDONLY | O_NONBLOCK);
  if (!fd) return fail(io_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(io_error_text(errno));
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return fail("Not a regular file");
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  Digest sha256 = start(EVP_sha256());
  Digest sha1 = start(EVP_sha1());
  if (!sha256 || !sha1) return fail("Cannot start the digests");
  HashInfo info;
  if (cancelled(cancel)) return fail("Cancelled");
  DigestPipeline pipeline;
  pipeline.start(sha256.get(), sha1.get());
  for (;;) {
    unsigned char* buffer = pipeline.next_buffer();
    ssize_t n;
    do {
      n = ::read(fd.get(), buffer, kHashBlock);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      int e = errno;
      pipeline.stop();
      return fail(io_error_text(e));
    }
    if (n == 0) break;
    pipeline.publish(static_cast<std::size_t>(n));
    info.size += static_cast<std::uint64_t>(n);
    if (cancelled(cancel)) {
      pipeline.stop();
      return fail("Cancelled");
    }
  }
  pipeline.finish();
  info.sha256 = finish(sha256.get());
  info.sha1 = finish(sha1.get());
  return info;
}

Result<HashInfo> fs_hash(AppState& st, const std::string& drive, const std::vector<std::string>& path,
                         std::uint32_t op) {
  OperationScope scope(st.ops, op);
  TV_TRY(std::string full, st.drives.resolve_drive_path(drive, path));
  return hash_file(full, scope.flag());
}

}  // namespace tv
