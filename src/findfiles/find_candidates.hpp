// The candidate walk of find in files: the files below a folder that the
// page should read and search, after the name, exclude, ignore, size,
// binary and (given a needle) content tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "findfiles/found_lines.hpp"
#include "bridge/app_state.hpp"

namespace tv {

inline constexpr std::size_t kCandidateCap = 5000;
inline constexpr std::uint64_t kLargestCandidate = 8388608;  // a file of exactly this size is read
inline constexpr std::size_t kSniffWindow = 8192;
inline constexpr std::uint64_t kProgressEvery = 64;

struct FindCandidatesRequest {
  std::string drive;
  std::vector<std::string> path;
  std::string filters;
  std::string exclude;
  bool subfolders = true;
  bool gitignore = false;
  std::optional<std::string> needle;
  // The needle's case counts (no lower-cased second search).
  bool case_sensitive = false;
  // Whether a match also picks the file's lines for the page.
  bool pick_lines = true;
  // A path below the folder ("a/b/name"): only files that sort after it are
  // looked at, so a search can go on where the last answer stopped.
  std::optional<std::string> after;
  // At most this many files are kept (never more than kCandidateCap).
  std::size_t cap = kCandidateCap;
  std::uint32_t op = 0;
  Channel progress;
};

// All picked lines of one answer together stay below this; files past it
// are read by the page.
inline constexpr std::size_t kFoundLinesTotal = 32u << 20;

struct FindCandidatesResult {
  std::vector<std::vector<std::string>> files;
  std::vector<FoundLines> lines;  // one per file, when a needle was given
  std::uint64_t scanned = 0;
  std::uint64_t skipped_binary = 0;
  std::uint64_t skipped_large = 0;
  std::uint64_t unreadable = 0;
  bool truncated = false;
  // Where each counted binary, large or unreadable file stands: the number
  // of listed files that sort before it, so a caller that keeps only the
  // first listed files can count only the files among them.
  std::vector<std::uint64_t> binary_at, large_at, unreadable_at;
};
// {files, scanned, skippedBinary, skippedLarge, unreadable, truncated, lines,
// binaryAt, largeAt, unreadableAt}: `lines` holds per file null or its
// picked lines as [number, text] pairs.
Json to_json(const FindCandidatesResult& r);

Result<FindCandidatesResult> fs_find_candidates(AppState& st, const FindCandidatesRequest& request);

enum class CandidateClass { match, no_match, binary, too_large, unreadable };

// One file in the open folder `dir_fd`. `size` comes from the entry's
// metadata. Without a needle only the sniff window is read. Given `lines`,
// a match also picks the file's lines for the page (pick_lines).
CandidateClass check_candidate_file(int dir_fd, const char* name, std::uint64_t size,
                                    const std::optional<std::string>& needle,
                                    const std::optional<std::string>& lowered_needle, FoundLines* lines = nullptr,
                                    bool case_sensitive = false);

// True when the bytes look binary: a lone zero byte, or a zero byte in the
// sniff window of a file that does not start with a UTF-16 mark.
bool looks_binary(std::string_view bytes);

// True when `needle` occurs in `hay` (an empty needle always does).
bool bytes_contain(std::string_view hay, std::string_view needle);

}  // namespace tv
