#include "startup/hand_over_queue.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace tv {

std::string HandOverQueue::too_late_sentence(std::chrono::milliseconds waited) {
  auto seconds = std::max<long long>(1, (waited.count() + 999) / 1000);
  return "The running Torvane did not open the files: its window was not ready within " + std::to_string(seconds) +
         (seconds == 1 ? " second." : " seconds.");
}

std::string HandOverQueue::closing_sentence() { return "The running Torvane closed before it opened the files."; }

void HandOverQueue::add(Json list, Answer answer, Clock::time_point now, std::chrono::milliseconds wait) {
  entries_.push_back(Entry{next_seq_++, std::move(list), std::move(answer), wait, now + wait});
  send_held();
}

void HandOverQueue::set_listening(bool listening) {
  listening_ = listening;
  send_held();
}

HandOverQueue::Entry* HandOverQueue::find(std::uint64_t seq) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [seq](const Entry& e) { return e.seq == seq; });
  return it == entries_.end() ? nullptr : &*it;
}

// Sends, oldest first, every list not on its way yet. A list that comes back
// undelivered stops the round: the page does not listen after all.
void HandOverQueue::send_held() {
  std::vector<std::uint64_t> due;
  for (const auto& e : entries_) {
    if (!e.sending) due.push_back(e.seq);
  }
  for (std::uint64_t seq : due) {
    if (!listening_) return;
    Entry* e = find(seq);
    if (!e || e->sending) continue;
    e->sending = true;
    std::weak_ptr<HandOverQueue> weak = weak_from_this();
    send_(e->list, [weak, seq](bool ok) {
      if (auto self = weak.lock()) self->delivered(seq, ok);
    });
  }
}

void HandOverQueue::delivered(std::uint64_t seq, bool ok) {
  Entry* e = find(seq);
  if (!e) return;  // refused meanwhile
  if (ok) {
    finish(seq, {});
    return;
  }
  // Not taken: held again in its place until the page listens again, or
  // refused at once when its time ran out while it was on its way.
  e->sending = false;
  listening_ = false;
  if (e->deadline <= checked_) finish(seq, fail(too_late_sentence(e->wait)));
}

void HandOverQueue::finish(std::uint64_t seq, Status status) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [seq](const Entry& e) { return e.seq == seq; });
  if (it == entries_.end()) return;
  Answer answer = std::move(it->answer);
  entries_.erase(it);
  if (answer) answer(std::move(status));
}

void HandOverQueue::expire(Clock::time_point now) {
  checked_ = std::max(checked_, now);
  std::vector<std::pair<std::uint64_t, std::chrono::milliseconds>> late;
  for (const auto& e : entries_) {
    // A list on its way is in the page's hands: its confirmation decides.
    if (!e.sending && e.deadline <= now) late.emplace_back(e.seq, e.wait);
  }
  for (const auto& [seq, wait] : late) finish(seq, fail(too_late_sentence(wait)));
}

void HandOverQueue::refuse_all(const std::string& sentence) {
  while (!entries_.empty()) finish(entries_.front().seq, fail(sentence));
}

}  // namespace tv
