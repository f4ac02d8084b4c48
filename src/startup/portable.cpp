/*
 * Finds the executable's folder through /proc/self/exe and looks there for the marker file that
 * moves the data folder beside it. Nothing is cached, so each call asks the file system again.
 */
#include "portable.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drives/io_error.hpp"

namespace tv {

namespace {

// mkdir -p with 0777 before the umask; the errno of the first failure, or 0.
int make_folders(const std::string& path) {
  // Starting at 1 skips the empty part before a leading slash: "/a/b" makes "/a" at i = 2 and
  // "/a/b" at i = 4.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  // EEXIST is also what mkdir gives for a plain file, so the final path is checked to be a folder.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

std::optional<std::string> exe_dir() {
  std::string buffer(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A full buffer may hold a cut path, so it counts as not found.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  auto slash = buffer.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  if (slash == 0) return std::string("/");
  return buffer.substr(0, slash);
}

bool is_portable() {
  auto dir = exe_dir();
  if (!dir) return false;
  struct stat st {};
  return stat((*dir + "/portable.dat").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> portable_data_dir() {
  if (!is_portable()) return std::nullopt;
  std::string dir = *exe_dir() + "/data";
  if (int e = make_folders(dir)) {
    std::fprintf(stderr, "Torvane: could not create the portable data folder %s: %s\n", dir.c_str(),
                 io_error_text(e).c_str());
  }
  return dir;
}

}  // namespace tv
