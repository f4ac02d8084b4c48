#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tv {

using Bytes = std::vector<std::uint8_t>;

// Read-only bytes kept alive by whoever made them: a vector of our own or a
// mapping of memory the page handed over. Copying one shares the bytes. A
// mapping may also name the sealed file it maps, so that a writer can move
// the bytes file to file in the kernel without touching the mapping.
class SharedBytes {
 public:
  SharedBytes() = default;
  SharedBytes(Bytes bytes) {  // NOLINT: a vector is the common case
    auto held = std::make_shared<const Bytes>(std::move(bytes));
    data_ = held->data();
    size_ = held->size();
    owner_ = std::move(held);
  }
  SharedBytes(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner)
      : data_(data), size_(size), owner_(std::move(owner)) {}
  // `file` holds exactly these bytes from offset 0, cannot change, and
  // stays open as long as `owner` lives.
  SharedBytes(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner, int file)
      : data_(data), size_(size), owner_(std::move(owner)), file_(file) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  std::span<const std::uint8_t> span() const { return {data_, size_}; }
  // The file behind the bytes, or -1 (it is not the caller's to close).
  int file() const { return file_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::shared_ptr<const void> owner_;
  int file_ = -1;
};

// A piece of an open file handed on instead of its bytes: whoever takes it
// reads at most `length` bytes from `offset`, fewer when the file has become
// shorter by then. It owns the descriptor.
class FileSpan {
 public:
  FileSpan(int fd, std::uint64_t offset, std::uint64_t length) : fd_(fd), offset_(offset), length_(length) {}
  ~FileSpan() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileSpan(FileSpan&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), offset_(other.offset_), length_(other.length_) {}
  FileSpan& operator=(FileSpan&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
      offset_ = other.offset_;
      length_ = other.length_;
    }
    return *this;
  }
  FileSpan(const FileSpan&) = delete;
  FileSpan& operator=(const FileSpan&) = delete;

  int fd() const { return fd_; }
  std::uint64_t offset() const { return offset_; }
  std::uint64_t length() const { return length_; }

  // Reads the piece here (for callers that want the bytes themselves).
  Bytes read() const {
    Bytes out(static_cast<std::size_t>(length_));
    std::size_t at = 0;
    while (at < out.size()) {
      ssize_t n = ::pread(fd_, out.data() + at, out.size() - at, static_cast<off_t>(offset_ + at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    out.resize(at);
    return out;
  }

 private:
  int fd_ = -1;
  std::uint64_t offset_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace tv
