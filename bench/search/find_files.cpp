// Runs the candidate walk's body directly (no bridge) on one folder and
// prints the best wall time of a few runs with the answer's counts.
// Usage: find_files FOLDER FILTERS [NEEDLE] [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "findfiles/find_candidates.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER FILTERS [NEEDLE] [RUNS]\n", argv[0]);
    return 2;
  }
  tv::AppState st;
  tv::FindCandidatesRequest r;
  r.drive = "C";
  std::string folder = argv[1];
  for (std::size_t i = 0; i < folder.size();) {
    std::size_t j = folder.find('/', i);
    if (j == std::string::npos) j = folder.size();
    if (j > i) r.path.push_back(folder.substr(i, j - i));
    i = j + 1;
  }
  r.filters = argv[2];
  r.exclude = "node_modules;.git";
  if (argc > 3 && *argv[3]) r.needle = argv[3];
  int runs = argc > 4 ? std::atoi(argv[4]) : 5;
  double best = 1e9;
  tv::FindCandidatesResult last;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto res = tv::fs_find_candidates(st, r);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!res.ok()) {
      std::fprintf(stderr, "%s\n", res.message().c_str());
      return 1;
    }
    last = std::move(*res);
    if (s < best) best = s;
  }
  std::printf("%.4f %zu %llu %llu %s\n", best, last.files.size(), static_cast<unsigned long long>(last.scanned),
              static_cast<unsigned long long>(last.skipped_binary), last.truncated ? "truncated" : "complete");
  return 0;
}
