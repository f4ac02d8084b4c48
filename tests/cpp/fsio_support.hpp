// Shared by the file-command tests: a scratch folder, drive paths of real
// paths, and small whole-file helpers.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "drives/drive_table.hpp"

namespace tvtest {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = "/tmp/tv-fsio-XXXXXX";
    if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The segments of an absolute path on drive C.
inline std::vector<std::string> segs(const std::string& abs) {
  std::vector<std::string> out;
  std::stringstream ss(abs);
  std::string part;
  while (std::getline(ss, part, '/'))
    if (!part.empty()) out.push_back(part);
  return out;
}

inline tv::DriveSources root_only() {
  tv::DriveSources s;
  s.root = "/";
  return s;
}

inline void put(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string get(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline bool exists_no_follow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Names in a folder, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Bytes as the page hands them over: in memory, and in a sealed memory
// file that stays open with them. `file_size` lets the file hold fewer bytes
// than the memory claims (a body that is not what it says).
inline tv::SharedBytes sealed_bytes(const std::string& data, std::size_t file_size = std::string::npos) {
  struct Held {
    std::string bytes;
    int fd = -1;
    ~Held() {
      if (fd >= 0) ::close(fd);
    }
  };
  auto held = std::make_shared<Held>();
  held->bytes = data;
  held->fd = ::memfd_create("tv-test-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  const std::size_t keep = std::min(file_size, data.size());
  for (std::size_t at = 0; at < keep;) {
    ssize_t n = ::write(held->fd, data.data() + at, keep - at);
    if (n <= 0) return {};
    at += static_cast<std::size_t>(n);
  }
  ::fcntl(held->fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(held->bytes.data());
  const int fd = held->fd;
  return tv::SharedBytes(bytes, data.size(), std::move(held), fd);
}

}  // namespace tvtest
