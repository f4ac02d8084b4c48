// Times git_info over the files of a repository and backup_put of one large
// text, and prints the figures.
// Usage: git_backup REPO FILE_LIST_FILE BACKUP_BYTES
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "backups/backup_store.hpp"
#include "git/git_info.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s REPO FILE_LIST BACKUP_BYTES\n", argv[0]);
    return 2;
  }
  std::string repo = argv[1];
  std::vector<std::string> files;
  std::ifstream list(argv[2]);
  // Lines are taken as paths relative to REPO: "src/a.c" becomes REPO/src/a.c. A blank line is
  // kept too and names the folder itself.
  for (std::string line; std::getline(list, line);) files.push_back(repo + "/" + line);

  auto t0 = std::chrono::steady_clock::now();
  std::size_t with_head = 0;
  for (const auto& f : files) {
    auto info = tv::git_info_for_path(f);
    // Counts a file only if there is an answer and that answer has a head; other files still count
    // in the time per file.
    if (info && info->head) ++with_head;
  }
  double git_s = seconds_since(t0);
  std::printf("git_info  %zu files  %.3f s  %.2f ms a file  (%zu with committed text)\n", files.size(), git_s,
              1000 * git_s / static_cast<double>(files.size()), with_head);

  std::string text(std::stoul(argv[3]), 'a');
  // Breaks the text into lines of 80 letters and a line end. With 200 bytes the breaks fall at 80
  // and 161, leaving 38 letters at the end.
  for (std::size_t i = 80; i < text.size(); i += 81) text[i] = '\n';
  const int runs = 5;
  // Puts the same text under the same key five times and reports the mean, not the best, so a slow
  // flush shows in the figure.
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    if (auto r = tv::backup_put("bench", text); !r.ok()) {
      std::fprintf(stderr, "backup_put failed: %s\n", r.message().c_str());
      return 1;
    }
  }
  double put_s = seconds_since(t0) / runs;
  std::printf("backup_put  %zu bytes  %.3f s a put (write, flush, rename, folder flush)\n", text.size(), put_s);
  return 0;
}
