/*
 * Keeps a search off pseudo file systems and special files, and does its raw reading. PseudoMounts
 * collects devices from the mount table and falls back on the magic of the open descriptor for a
 * device it does not know. The open functions retry after a signal and hand the descriptor to the
 * object they return; both forms of read_up_to loop until end of file, limit or error.
 */
#include "findfiles/special_fs.hpp"

#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace tv {

namespace {

// statfs magics of file systems whose files are not documents: kernel
// interfaces that can block, answer endlessly or change as they are read.
bool pseudo_magic(std::uint64_t magic) {
  switch (magic) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x6165676C:  // pstore
    case 0xcafe4a11:  // bpf
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
    case 0x1cd1:      // devpts
    case 0x19800202:  // mqueue
    case 0x42494e4d:  // binfmt_misc
    case 0xde5e81e4:  // efivarfs
    case 0xf97cff8c:  // selinuxfs
    case 0x43415d53:  // smackfs
    case 0x6e736673:  // nsfs
      return true;
    default: return false;
  }
}

// devtmpfs, autofs and rpc_pipefs are listed here but not among the magics, so only the mount
// table reveals them.
bool pseudo_type(const std::string& type) {
  static const std::set<std::string> names = {
      "proc",        "sysfs",    "devtmpfs",  "cgroup",   "cgroup2", "debugfs", "tracefs",
      "securityfs",  "pstore",   "bpf",       "configfs", "fusectl", "devpts",  "mqueue",
      "binfmt_misc", "efivarfs", "selinuxfs", "smackfs",  "nsfs",    "autofs",  "rpc_pipefs"};
  return names.count(type) != 0;
}

}  // namespace

// If the table cannot be opened the set stays empty, and is_pseudo rests on the magic alone.
PseudoMounts PseudoMounts::read() {
  PseudoMounts out;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // "id parent major:minor root mount-point options ... - type source options"
    std::istringstream fields(line);
    std::string id, parent, devno;
    fields >> id >> parent >> devno;
    // A varying number of optional fields comes before the dash, so the type cannot be found by
    // counting words. In "36 25 0:32 / /sys rw shared:7 - sysfs sysfs rw" it is the first word
    // after the dash, and the device is 0:32.
    std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type;
    tail >> type;
    unsigned major = 0, minor = 0;
    if (std::sscanf(devno.c_str(), "%u:%u", &major, &minor) != 2) continue;
    if (pseudo_type(type)) out.devices_.insert(makedev(major, minor));
  }
  return out;
}

bool PseudoMounts::is_pseudo(int fd, dev_t dev) const {
  if (devices_.count(dev)) return true;
  struct statfs sf {};
  if (::fstatfs(fd, &sf) != 0) return false;
  // f_type can be a signed type; cutting it to 32 bits first keeps a magic with the top bit set,
  // such as 0xf97cff8c, from being sign-extended and missing its case.
  return pseudo_magic(static_cast<std::uint64_t>(static_cast<std::uint32_t>(sf.f_type)));
}

UniqueFd open_regular_at(int dir_fd, const char* name, struct stat& st, bool follow) {
  int fd;
  do {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait. The type is checked
    // afterwards on the descriptor, so the name cannot come to mean another file between check and
    // read.
    fd = ::openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
  } while (fd < 0 && errno == EINTR);
  UniqueFd file(fd);
  if (!file) return file;
  if (::fstat(file.get(), &st) != 0) {
    // Closing the descriptor can change errno, so the cause is saved across it.
    int e = errno;
    file.reset();
    errno = e;
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.reset();
    errno = EINVAL;
  }
  return file;
}

bool read_up_to(int fd, std::string& out, std::size_t limit, std::size_t size_hint) {
  std::size_t have = 0;
  // One byte past the expected size shows the end without a second read.
  out.resize(std::min(limit, std::max<std::size_t>(size_hint + 1, 4096)));
  for (;;) {
    if (have == limit) break;
    // Room is made before reading, since a read of zero bytes would look like the end of the file.
    if (have == out.size()) out.resize(std::min(limit, out.size() * 2));
    ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return true;
}

DirStream open_walk_dir(const std::string& path, bool is_start) {
  if (!is_start) return open_dir_at(AT_FDCWD, path);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  // fdopendir owns the descriptor only if it succeeds; on failure it still has to be closed here.
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return nullptr;
  }
  return DirStream(d);
}

long long read_up_to(int fd, ByteBuffer& out, std::size_t limit, std::size_t size_hint) {
  std::size_t have = 0;
  std::size_t want = std::min(limit, std::max<std::size_t>(size_hint + 1, 4096));
  out.reserve(want);
  for (;;) {
    if (have == limit) break;
    if (have == out.capacity()) {
      // Grow, keeping what arrived.
      std::size_t bigger = std::min(limit, out.capacity() * 2);
      // reserve drops the old contents when it grows, so they are set aside and copied back.
      auto keep = std::make_unique_for_overwrite<char[]>(have);
      std::memcpy(keep.get(), out.data(), have);
      out.reserve(bigger);
      std::memcpy(out.data(), keep.get(), have);
    }
    // A reused buffer may be larger than `limit`, so the capacity alone must not bound the read.
    std::size_t room = std::min(out.capacity(), limit) - have;
    ssize_t n = ::read(fd, out.data() + have, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(have);
}

}  // namespace tv
