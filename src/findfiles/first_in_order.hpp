// The files a capped walk keeps: the first ones in the order of the answer,
// whatever order the walker's threads reach them in. Once the set is full,
// anything that sorts after its last file is left alone, and so are whole
// folders that do.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "findfiles/found_lines.hpp"

namespace tv {

// The sort key of a path below the walked folder ("a/b/name"): its
// lower-cased segments joined by a zero byte. Byte order on these keys is
// the order of the segment lists, a list that is a prefix of another first.
std::string path_key(std::string_view rel);

class FirstInOrder {
 public:
  explicit FirstInOrder(std::size_t cap) : cap_(cap) {}

  // Whether a file could still be kept (false once the set is full and the
  // file sorts after its last one; that counts as a cut).
  bool may_hold(std::string_view rel);
  // Whether anything below a folder could still be kept.
  bool may_enter(std::string_view rel);
  // Keeps the file when it sorts among the first `cap`; a file pushed out
  // or turned away counts as a cut.
  void offer(std::string_view rel, FoundLines lines = std::nullopt);

  std::size_t size() const { return size_.load(std::memory_order_relaxed); }
  // True when the cap left out something that was found or never looked at.
  bool cut() const { return cut_.load(std::memory_order_relaxed); }
  // The kept paths with their lines, sorted by key, equal keys by their bytes.
  std::vector<std::pair<std::string, FoundLines>> take_sorted();

 private:
  struct Entry {
    std::string key;
    std::string rel;
    FoundLines lines;
    bool operator<(const Entry& o) const { return key != o.key ? key < o.key : rel < o.rel; }
  };
  bool full() const { return full_.load(std::memory_order_acquire); }

  std::size_t cap_;
  std::mutex mutex_;
  std::vector<Entry> heap_;  // a heap with the last kept file in front
  std::atomic<std::size_t> size_{0};
  std::atomic<bool> full_{false};
  std::atomic<bool> cut_{false};
};

}  // namespace tv
