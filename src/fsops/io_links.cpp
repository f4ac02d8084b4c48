/*
 * Builds and follows paths as text, asking the file system only for links, and turns milliseconds
 * into a file time for the time setter. Failures never surface as errors: the link walk returns
 * the path it was given or the last one reached, and the time setter stays silent.
 */
#include "fsops/io_links.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/paths.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

std::string part_file_path(const std::string& target, const std::string& tag) {
  std::string name = file_name_of(target);
  if (name.empty()) {
    std::string base = target;
    if (base.empty() || base.back() != '/') base += '/';
    return base + ".qm-part-" + tag;
  }
  std::string parent = parent_path(target);
  std::string base = parent.empty() ? "" : (parent == "/" ? "/" : parent + "/");
  return base + name + ".qm-part-" + tag;
}

std::string resolve_link_chain(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < kMaxLinkChain; ++i) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // One byte more than the link reports, since readlink cuts long targets without saying so: a
    // 10-byte link gets 11 bytes, and a return of 11 means it may be cut, so the buffer doubles.
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n;
    while (true) {
      n = ::readlink(current.c_str(), buf.data(), buf.size());
      if (n < 0) return path;
      if (static_cast<std::size_t>(n) < buf.size()) break;
      buf.resize(buf.size() * 2);
    }
    std::string target(buf.data(), static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "/a/link" pointing to "c" continues at
    // "/a/c".
    if (target.empty() || target[0] != '/') {
      std::string folder = parent_path(current);
      if (!folder.empty()) target = (folder == "/" ? "/" : folder + "/") + target;
    }
    current = std::move(target);
  }
  return path;
}

struct timespec file_time_from_ms(double ms) {
  struct timespec t {};
  double secs = std::floor(ms / 1000.0);
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  constexpr double kMin = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  // The cast below is defined only in range, so the ends are clamped first; the negated compare
  // also catches NaN. 1500.25 ms gives 1 s and 500250000 ns.
  if (!(secs < kMax)) {
    t.tv_sec = std::numeric_limits<time_t>::max();
  } else if (!(secs > kMin)) {
    t.tv_sec = std::numeric_limits<time_t>::min();
  } else {
    t.tv_sec = static_cast<time_t>(secs);
  }
  double nanos = std::fmod(ms, 1000.0) * 1000000.0;
  if (!(nanos > 0)) nanos = 0;  // also NaN
  if (nanos > 999999999.0) nanos = 999999999.0;
  t.tv_nsec = static_cast<long>(nanos);
  return t;
}

void set_mtime_fd(int fd, double ms) {
  if (!(ms > 0)) return;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = file_time_from_ms(ms);
  (void)::futimens(fd, times);
}

}  // namespace tv
