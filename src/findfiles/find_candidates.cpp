/*
 * Searches a folder tree with a parallel walk and answers the matching files in path order, up to
 * a cap. The visitor applies the name patterns, the resume point and the bound of the kept set
 * before it opens a file, then has it classified by size, binary sniff and needle. Matches are
 * offered to the shared kept set, and the class of each file looked at goes into a log guarded by
 * a mutex. After the walk the counts are drawn from that log, and the picked lines are trimmed to
 * a total size.
 */
#include "findfiles/find_candidates.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/name_text.hpp"
#include "core/utf8.hpp"
#include "findfiles/decode_text.hpp"
#include "findfiles/first_in_order.hpp"
#include "findfiles/patterns.hpp"
#include "findfiles/special_fs.hpp"
#include "findfiles/text_case.hpp"
#include "findfiles/walker.hpp"

namespace tv {

// Compares the needle's first and last bytes at sixteen positions at once
// and checks the rest only where both agree.
bool bytes_contain(std::string_view hay, std::string_view needle) {
  std::size_t m = needle.size(), n = hay.size();
  if (m == 0) return true;
  if (m > n) return false;
  if (m == 1) return std::memchr(hay.data(), needle[0], n) != nullptr;
  const char* h = hay.data();
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i first = _mm_set1_epi8(needle[0]), last = _mm_set1_epi8(needle[m - 1]);
  // Both loads must stay inside the text, the second one starting m - 1 bytes further on. With m =
  // 5 and n = 40 the loop runs at 0 and 16, and memmem takes over from 32.
  for (; i + m - 1 + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask) {
      unsigned bitpos = static_cast<unsigned>(__builtin_ctz(mask));
      // The two end bytes already agree, so only the m - 2 between them are compared; for m = 2
      // that is none, which counts as equal.
      if (std::memcmp(h + i + bitpos + 1, needle.data() + 1, m - 2) == 0) return true;
      // Clears the lowest set bit to move on to the next possible start.
      mask &= mask - 1;
    }
  }
#endif
  return ::memmem(h + i, n - i, needle.data(), m) != nullptr;
}

namespace {

// An ASCII needle in bytes that are not UTF-16: whether the text is UTF-8
// or windows-1252, its ASCII characters are the bytes themselves and no
// other character lower-cases to ASCII, except the Kelvin sign (to "k")
// and the capital I with a dot (to "i" and a mark). Unless one of those
// two can play a part, the full lower-casing test equals a byte search
// that folds ASCII letters, done in one pass without a copy.
bool ascii_fold_applies(std::string_view raw, std::string_view lowered_needle) {
  // In UTF-16 each ASCII character takes two bytes, so a plain byte search would miss the needle.
  if (raw.size() >= 2 && ((raw[0] == '\xFF' && raw[1] == '\xFE') || (raw[0] == '\xFE' && raw[1] == '\xFF')))
    return false;
  bool has_k_or_i = false;
  for (char c : lowered_needle) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    has_k_or_i = has_k_or_i || c == 'k' || c == 'i';
  }
  // These are the UTF-8 bytes of the two exceptions. Finding them by chance in windows-1252 text
  // only leads to the slower full test, not to a wrong answer.
  return !has_k_or_i || (!bytes_contain(raw, "\xE2\x84\xAA") && !bytes_contain(raw, "\xC4\xB0"));
}

std::vector<std::string> split_rel(std::string_view rel) {
  std::vector<std::string> out;
  while (!rel.empty()) {
    std::size_t slash = rel.find('/');
    std::string_view part = rel.substr(0, slash);
    if (!part.empty()) out.push_back(name_to_text(part));
    if (slash == std::string_view::npos) break;
    rel.remove_prefix(slash + 1);
  }
  return out;
}

}  // namespace

Json to_json(const FindCandidatesResult& r) {
  Json lines = Json::array();
  for (const auto& found : r.lines) {
    // A null keeps this list in step with the files, one entry for each.
    if (!found) {
      lines.push_back(nullptr);
      continue;
    }
    Json list = Json::array();
    for (const auto& l : *found) list.push_back(Json::array({l.line, l.text}));
    lines.push_back(std::move(list));
  }
  return Json{{"files", r.files},
              {"scanned", r.scanned},
              {"skippedBinary", r.skipped_binary},
              {"skippedLarge", r.skipped_large},
              {"unreadable", r.unreadable},
              {"truncated", r.truncated},
              {"lines", std::move(lines)},
              {"binaryAt", r.binary_at},
              {"largeAt", r.large_at},
              {"unreadableAt", r.unreadable_at}};
}

bool looks_binary(std::string_view bytes) {
  if (bytes.size() == 1) return bytes[0] == '\0';
  if (bytes.size() < 2) return false;
  // ASCII text in UTF-16 is full of zero bytes, so the mark has to be tested before the search for
  // one.
  if ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')) return false;
  return std::memchr(bytes.data(), 0, std::min(bytes.size(), kSniffWindow)) != nullptr;
}

CandidateClass check_candidate_file(int dir_fd, const char* name, std::uint64_t size,
                                    const std::optional<std::string>& needle,
                                    const std::optional<std::string>& lowered_needle, FoundLines* lines,
                                    bool case_sensitive) {
  if (size > kLargestCandidate) return CandidateClass::too_large;
  struct stat st {};
  UniqueFd fd = open_regular_at(dir_fd, name, st);
  if (!fd) return CandidateClass::unreadable;
  // The file may have changed since the caller took its size, so the limit is tested again on the
  // open file.
  if (static_cast<std::uint64_t>(st.st_size) > kLargestCandidate) return CandidateClass::too_large;

  // Per-thread buffers: the bytes read, a decoded copy when the bytes are
  // not UTF-8 already, and the lower-cased text.
  thread_local ByteBuffer bytes, lowered;
  thread_local std::string decoded;
  if (!needle) {
    long long n = read_up_to(fd.get(), bytes, kSniffWindow, kSniffWindow);
    if (n < 0) return CandidateClass::unreadable;
    return looks_binary({bytes.data(), static_cast<std::size_t>(n)}) ? CandidateClass::binary : CandidateClass::match;
  }
  // Asking for one byte more than the limit exposes a file that grew after it was opened: 8388609
  // bytes read means too large, 8388608 is still searched.
  long long n = read_up_to(fd.get(), bytes, kLargestCandidate + 1, static_cast<std::size_t>(st.st_size));
  if (n < 0) return CandidateClass::unreadable;
  if (static_cast<std::uint64_t>(n) > kLargestCandidate) return CandidateClass::too_large;
  std::string_view raw(bytes.data(), static_cast<std::size_t>(n));
  if (looks_binary(raw)) return CandidateClass::binary;
  // A caller that passes a needle must pass its lower-cased form too; it is dereferenced without a
  // test.
  auto matched = [&] {
    if (lines) *lines = pick_lines(raw, *lowered_needle);
    return CandidateClass::match;
  };
  if (case_sensitive) {
    std::string_view text = decode_text_view(raw, decoded);
    return bytes_contain(text, *needle) ? matched() : CandidateClass::no_match;
  }
  if (ascii_fold_applies(raw, *lowered_needle))
    return ascii_fold_contains(raw, *lowered_needle) ? matched() : CandidateClass::no_match;
  std::string_view text = decode_text_view(raw, decoded);
  // An exact hit settles the matter without lower-casing the whole text.
  if (bytes_contain(text, *needle)) return matched();
  char* low = lowered.reserve(lower_bound_size(text.size()));
  std::size_t low_len = lower_full_utf8(text, low);
  return bytes_contain({low, low_len}, *lowered_needle) ? matched() : CandidateClass::no_match;
}

Result<FindCandidatesResult> fs_find_candidates(AppState& st, const FindCandidatesRequest& request) {
  OperationScope scope(st.ops, request.op);
  TV_TRY(std::string root, st.drives.resolve_drive_path(request.drive, request.path));

  NamePatterns filters = parse_patterns(request.filters);
  std::optional<std::string> needle, lowered_needle;
  // An empty needle counts as none: files are then only sniffed, and the answer's lines stay
  // empty.
  if (request.needle && !request.needle->empty()) {
    needle = request.needle;
    lowered_needle = lower_full_utf8(*needle);
  }

  // A cap of 0 becomes 1 and one of 9000 becomes 5000.
  FirstInOrder kept(std::max<std::size_t>(1, std::min(request.cap, kCandidateCap)));
  // The resume point as a sort key: a file is looked at only when it sorts
  // after it, a folder entered only when something below it can.
  std::optional<std::pair<std::string, std::string>> after;
  if (request.after) after.emplace(path_key(*request.after), *request.after);
  auto after_resume = [&](std::string_view rel) {
    // The path itself follows the key in the pair to order paths whose keys are equal.
    return !after || std::make_pair(path_key(rel), std::string(rel)) > *after;
  };
  auto may_enter_after = [&](std::string_view rel) {
    if (!after) return true;
    std::string prefix = path_key(rel);
    prefix.push_back('\0');
    // A folder is entered when the resume point lies inside it or when its contents sort later.
    // With "b/x" as the resume point, b passes the first test and c the second, while a is
    // skipped.
    return after->first.compare(0, prefix.size(), prefix) == 0 || prefix > after->first;
  };
  std::atomic<std::uint64_t> scanned{0};
  std::mutex seen_mutex;
  std::vector<std::pair<std::string, CandidateClass>> seen;

  WalkOptions options;
  if (has_patterns(request.exclude)) options.exclude = parse_patterns(request.exclude);
  options.recursive = request.subfolders;
  options.ignore_files = request.gitignore;
  options.threads = walker_threads();
  options.cancel = scope.flag();
  options.enter = [&](std::string_view rel) { return may_enter_after(rel) && kept.may_enter(rel); };

  auto visit = [&](const WalkEntry& e) -> bool {
    if (cancelled(scope.flag())) return false;
    if (e.type != DT_REG) return true;
    std::string lossy;
    std::string_view text_name = e.name;
    // The view needs lossy to outlive it, hence the named string outside the if. Only the pattern
    // test uses this text; the system calls get the raw name.
    if (!e.valid_names) text_name = lossy = lossy_utf8(e.name);
    if (!wildcard_match(filters, text_name)) return true;
    if (!after_resume(e.rel)) return true;
    // A file after the last of the full set is never read.
    if (!kept.may_hold(e.rel)) return true;
    // Each thread gets a number of its own, so just one of them reports the 64th file, the 128th
    // and so on.
    std::uint64_t n = scanned.fetch_add(1) + 1;
    if (n % kProgressEvery == 0) request.progress.send(Json{{"scanned", n}, {"hits", kept.size()}});
    CandidateClass c = CandidateClass::unreadable;
    FoundLines found;
    {
      const char* name = e.name.data();
      struct stat es {};
      std::uint64_t size = 0;
      // If this fails the size stays 0, and check_candidate_file decides by opening the file.
      if (::fstatat(e.dir_fd, name, &es, AT_SYMLINK_NOFOLLOW) == 0) size = static_cast<std::uint64_t>(es.st_size);
      c = check_candidate_file(e.dir_fd, name, size, needle, lowered_needle,
                               needle && request.pick_lines ? &found : nullptr, request.case_sensitive);
    }
    if (c == CandidateClass::match) kept.offer(e.rel, std::move(found));
    // The lock is taken after the file has been read, so threads wait for each other only while
    // adding to the log.
    std::lock_guard<std::mutex> guard(seen_mutex);
    seen.emplace_back(e.rel, c);
    return true;
  };
  // The code below reads the log without the lock, so no visit may still be running once this
  // returns. A cancelled walk also goes on to build an answer from what was seen.
  parallel_walk(root, options, visit);

  FindCandidatesResult result;
  result.truncated = kept.cut();
  std::vector<std::pair<std::string, FoundLines>> accepted = kept.take_sorted();
  // The counts cover the files up to the last one kept, which is the same
  // part of the tree whichever thread got where first.
  std::optional<std::pair<std::string, std::string>> last;
  // Without a cut there is no last file, and everything in the log counts.
  if (result.truncated && !accepted.empty()) last.emplace(path_key(accepted.back().first), accepted.back().first);
  std::vector<std::pair<std::string, std::string>> order;
  order.reserve(accepted.size());
  for (const auto& a : accepted) order.emplace_back(path_key(a.first), a.first);
  auto position = [&](const std::pair<std::string, std::string>& k) {
    // With a, c and e listed, a binary file d gets position 2.
    return static_cast<std::uint64_t>(std::lower_bound(order.begin(), order.end(), k) - order.begin());
  };
  for (const auto& [rel, c] : seen) {
    std::pair<std::string, std::string> k;
    // The key is built only where it is used, for the cut or for a position.
    if (last || c != CandidateClass::match) k = {path_key(rel), rel};
    // Threads may have read files beyond the final cut before the set filled up. They are left out
    // here, and a search resumed after the last file can count them.
    if (last && k > *last) continue;
    ++result.scanned;
    if (c == CandidateClass::binary) {
      ++result.skipped_binary;
      result.binary_at.push_back(position(k));
    } else if (c == CandidateClass::too_large) {
      ++result.skipped_large;
      result.large_at.push_back(position(k));
    } else if (c == CandidateClass::unreadable) {
      ++result.unreadable;
      result.unreadable_at.push_back(position(k));
    }
  }
  // The log is in the order the threads finished, so the positions need sorting.
  std::sort(result.binary_at.begin(), result.binary_at.end());
  std::sort(result.large_at.begin(), result.large_at.end());
  std::sort(result.unreadable_at.begin(), result.unreadable_at.end());

  result.files.reserve(accepted.size());
  std::size_t line_bytes = 0;
  for (auto& [rel, found] : accepted) {
    // The segments start with the requested folder's own, so each result is a full path on the
    // drive.
    std::vector<std::string> segments = request.path;
    for (auto& part : split_rel(rel)) segments.push_back(std::move(part));
    result.files.push_back(std::move(segments));
    if (!needle) continue;
    if (found) {
      for (const auto& l : *found) line_bytes += l.text.size() + 16;
      // The total never shrinks, so once it passes the limit this file and the later ones with
      // lines lose them. They stay in the list with a null entry.
      if (line_bytes > kFoundLinesTotal) found.reset();
    }
    result.lines.push_back(std::move(found));
  }
  return result;
}

}  // namespace tv
