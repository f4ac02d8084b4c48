#include "startup/private_folders.hpp"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tv {

namespace {

int close_up(const char* path, const struct stat* st, int kind, struct FTW*) {
  if (kind == FTW_SL || kind == FTW_SLN || st->st_uid != ::geteuid()) return 0;
  if (kind == FTW_D || kind == FTW_DP) {
    if ((st->st_mode & 077) != 0) (void)::chmod(path, st->st_mode & 07700);
  } else if (S_ISREG(st->st_mode) && (st->st_mode & 077) != 0) {
    (void)::chmod(path, st->st_mode & 07700);
  }
  return 0;
}

}  // namespace

void keep_folder_private(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return;
  // Missing parts are made private; existing parents (the home folder,
  // ~/.local/share) are not this program's to change.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    (void)::mkdir(folder.substr(0, at).c_str(), 0700);
  }
  (void)::nftw(folder.c_str(), close_up, 16, FTW_PHYS | FTW_MOUNT);
}

}  // namespace tv
