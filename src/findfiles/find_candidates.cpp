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
#include "findfiles/patterns.hpp"
#include "findfiles/special_fs.hpp"
#include "findfiles/text_case.hpp"
#include "findfiles/walker.hpp"

namespace tv {

namespace {

}  // namespace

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
  for (; i + m - 1 + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask) {
      unsigned bitpos = static_cast<unsigned>(__builtin_ctz(mask));
      if (std::memcmp(h + i + bitpos + 1, needle.data() + 1, m - 2) == 0) return true;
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
  if (raw.size() >= 2 && ((raw[0] == '\xFF' && raw[1] == '\xFE') || (raw[0] == '\xFE' && raw[1] == '\xFF')))
    return false;
  bool has_k_or_i = false;
  for (char c : lowered_needle) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    has_k_or_i = has_k_or_i || c == 'k' || c == 'i';
  }
  return !has_k_or_i || (!bytes_contain(raw, "\xE2\x84\xAA") && !bytes_contain(raw, "\xC4\xB0"));
}

bool fold_equal(const char* text, std::string_view lowered_needle) {
  for (std::size_t k = 0; k < lowered_needle.size(); ++k) {
    auto c = static_cast<unsigned char>(text[k]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(lowered_needle[k])) return false;
  }
  return true;
}

// `lowered_needle` is lower-case ASCII.
bool ascii_fold_contains(std::string_view hay, std::string_view lowered_needle) {
  std::size_t m = lowered_needle.size(), n = hay.size();
  if (m == 0) return true;
  if (m > n) return false;
  const char* h = hay.data();
  auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  char f = lowered_needle[0], l = lowered_needle[m - 1];
  std::size_t i = 0;
#ifdef __SSE2__
  // A letter matches both cases: setting bit 5 maps exactly its capital onto it.
  const __m128i fv = _mm_set1_epi8(f), lv = _mm_set1_epi8(l);
  const __m128i fm = _mm_set1_epi8(letter(f) ? 0x20 : 0), lm = _mm_set1_epi8(letter(l) ? 0x20 : 0);
  for (; i + m - 1 + 16 <= n; i += 16) {
    __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), fm);
    __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1)), lm);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, fv), _mm_cmpeq_epi8(b, lv))));
    while (mask) {
      unsigned bitpos = static_cast<unsigned>(__builtin_ctz(mask));
      if (fold_equal(h + i + bitpos, lowered_needle)) return true;
      mask &= mask - 1;
    }
  }
#endif
  for (; i + m <= n; ++i) {
    if (fold_equal(h + i, lowered_needle)) return true;
  }
  return false;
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
  return Json{{"files", r.files},
              {"scanned", r.scanned},
              {"skippedBinary", r.skipped_binary},
              {"skippedLarge", r.skipped_large},
              {"unreadable", r.unreadable},
              {"truncated", r.truncated}};
}

bool looks_binary(std::string_view bytes) {
  if (bytes.size() == 1) return bytes[0] == '\0';
  if (bytes.size() < 2) return false;
  if ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')) return false;
  return std::memchr(bytes.data(), 0, std::min(bytes.size(), kSniffWindow)) != nullptr;
}

CandidateClass check_candidate_file(int dir_fd, const char* name, std::uint64_t size,
                                    const std::optional<std::string>& needle,
                                    const std::optional<std::string>& lowered_needle) {
  if (size > kLargestCandidate) return CandidateClass::too_large;
  struct stat st {};
  UniqueFd fd = open_regular_at(dir_fd, name, st);
  if (!fd) return CandidateClass::unreadable;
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
  long long n = read_up_to(fd.get(), bytes, kLargestCandidate + 1, static_cast<std::size_t>(st.st_size));
  if (n < 0) return CandidateClass::unreadable;
  if (static_cast<std::uint64_t>(n) > kLargestCandidate) return CandidateClass::too_large;
  std::string_view raw(bytes.data(), static_cast<std::size_t>(n));
  if (looks_binary(raw)) return CandidateClass::binary;
  if (ascii_fold_applies(raw, *lowered_needle))
    return ascii_fold_contains(raw, *lowered_needle) ? CandidateClass::match : CandidateClass::no_match;
  std::string_view text = decode_text_view(raw, decoded);
  if (bytes_contain(text, *needle)) return CandidateClass::match;
  char* low = lowered.reserve(lower_bound_size(text.size()));
  std::size_t low_len = lower_full_utf8(text, low);
  return bytes_contain({low, low_len}, *lowered_needle) ? CandidateClass::match : CandidateClass::no_match;
}

Result<FindCandidatesResult> fs_find_candidates(AppState& st, const FindCandidatesRequest& request) {
  OperationScope scope(st.ops, request.op);
  TV_TRY(std::string root, st.drives.resolve_drive_path(request.drive, request.path));

  NamePatterns filters = parse_patterns(request.filters);
  WalkOptions options;
  if (has_patterns(request.exclude)) options.exclude = parse_patterns(request.exclude);
  options.recursive = request.subfolders;
  options.ignore_files = request.gitignore;
  options.threads = walker_threads();
  options.cancel = scope.flag();

  std::optional<std::string> needle, lowered_needle;
  if (request.needle && !request.needle->empty()) {
    needle = request.needle;
    lowered_needle = lower_full_utf8(*needle);
  }

  std::atomic<std::uint64_t> scanned{0}, binary{0}, large{0}, unreadable{0}, hits{0};
  std::atomic<bool> truncated{false};
  std::mutex accepted_mutex;
  std::vector<std::string> accepted;

  auto visit = [&](const WalkEntry& e) -> bool {
    if (cancelled(scope.flag())) return false;
    if (hits.load(std::memory_order_relaxed) >= kCandidateCap) {
      truncated = true;
      return false;
    }
    if (e.type != DT_REG) return true;
    std::string lossy;
    std::string_view text_name = e.name;
    if (!e.valid_names) text_name = lossy = lossy_utf8(e.name);
    if (!wildcard_match(filters, text_name)) return true;
    std::uint64_t n = scanned.fetch_add(1) + 1;
    if (n % kProgressEvery == 0) request.progress.send(Json{{"scanned", n}, {"hits", hits.load()}});
    const char* name = e.name.data();
    struct stat es {};
    std::uint64_t size = 0;
    if (::fstatat(e.dir_fd, name, &es, AT_SYMLINK_NOFOLLOW) == 0) size = static_cast<std::uint64_t>(es.st_size);
    switch (check_candidate_file(e.dir_fd, name, size, needle, lowered_needle)) {
      case CandidateClass::binary: ++binary; return true;
      case CandidateClass::too_large: ++large; return true;
      case CandidateClass::unreadable: ++unreadable; return true;
      case CandidateClass::no_match: return true;
      case CandidateClass::match: break;
    }
    if (hits.fetch_add(1) < kCandidateCap) {
      std::lock_guard<std::mutex> guard(accepted_mutex);
      accepted.emplace_back(e.rel);
      return true;
    }
    truncated = true;
    return false;
  };
  parallel_walk(root, options, visit);

  FindCandidatesResult result;
  result.scanned = scanned.load();
  result.skipped_binary = binary.load();
  result.skipped_large = large.load();
  result.unreadable = unreadable.load();
  result.truncated = truncated.load();

  struct Keyed {
    std::vector<std::string> key;
    std::vector<std::string> segments;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(accepted.size());
  for (const auto& rel : accepted) {
    Keyed k;
    k.segments = request.path;
    for (auto& part : split_rel(rel)) k.segments.push_back(std::move(part));
    k.key.reserve(k.segments.size());
    for (const auto& s : k.segments) k.key.push_back(lower_full_utf8(s));
    keyed.push_back(std::move(k));
  }
  // UTF-8 byte order is code-point order, and a list that is a prefix of
  // another sorts first.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  result.files.reserve(keyed.size());
  for (auto& k : keyed) result.files.push_back(std::move(k.segments));
  return result;
}

}  // namespace tv
