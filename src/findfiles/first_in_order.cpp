/*
 * Holds the first `cap` offered paths in a heap whose front sorts last, so one comparison tells
 * whether a newcomer gets in. The atomic full flag spares threads the key and the lock until the
 * heap fills. may_enter and may_hold are early tests, and offer compares again because the front
 * may have moved since. take_sorted comes last, when no thread is still asking.
 */
#include "findfiles/first_in_order.hpp"

#include <algorithm>

#include "findfiles/text_case.hpp"

namespace tv {

std::string path_key(std::string_view rel) {
  std::string key = lower_full_utf8(rel);
  // Zero sorts below the other bytes of a name, so "a/b" comes before "a-b", although '-' is below
  // '/' in ASCII.
  std::replace(key.begin(), key.end(), '/', '\0');
  return key;
}

bool FirstInOrder::may_hold(std::string_view rel) {
  if (!full()) return true;
  Entry e{path_key(rel), std::string(rel), std::nullopt};
  std::lock_guard<std::mutex> guard(mutex_);
  if (e < heap_.front()) return true;
  cut_ = true;
  return false;
}

bool FirstInOrder::may_enter(std::string_view rel) {
  if (!full()) return true;
  // Every path below the folder extends its key, so it sorts after it.
  std::string key = path_key(rel);
  std::lock_guard<std::mutex> guard(mutex_);
  if (key < heap_.front().key) return true;
  cut_ = true;
  return false;
}

void FirstInOrder::offer(std::string_view rel, FoundLines lines) {
  Entry e{path_key(rel), std::string(rel), std::move(lines)};
  std::lock_guard<std::mutex> guard(mutex_);
  if (heap_.size() < cap_) {
    heap_.push_back(std::move(e));
    std::push_heap(heap_.begin(), heap_.end());
    size_ = heap_.size();
    if (heap_.size() == cap_) full_.store(true, std::memory_order_release);
    return;
  }
  cut_ = true;
  // With a cap of 0 the heap stays empty and full_ stays false, so front() is not reached.
  if (cap_ == 0 || !(e < heap_.front())) return;
  std::pop_heap(heap_.begin(), heap_.end());
  heap_.back() = std::move(e);
  std::push_heap(heap_.begin(), heap_.end());
}

std::vector<std::pair<std::string, FoundLines>> FirstInOrder::take_sorted() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<Entry> all = std::move(heap_);
  heap_.clear();
  std::sort_heap(all.begin(), all.end());
  std::vector<std::pair<std::string, FoundLines>> out;
  out.reserve(all.size());
  for (auto& e : all) out.emplace_back(std::move(e.rel), std::move(e.lines));
  size_ = 0;
  full_ = false;
  return out;
}

}  // namespace tv
