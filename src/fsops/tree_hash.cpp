#include "fsops/tree_hash.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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
  std::vector<unsigned char> buffer(kHashBlock);
  HashInfo info;
  if (cancelled(cancel)) return fail("Cancelled");
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(io_error_text(errno));
    }
    if (n == 0) break;
    EVP_DigestUpdate(sha256.get(), buffer.data(), static_cast<std::size_t>(n));
    EVP_DigestUpdate(sha1.get(), buffer.data(), static_cast<std::size_t>(n));
    info.size += static_cast<std::uint64_t>(n);
    if (cancelled(cancel)) return fail("Cancelled");
  }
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
