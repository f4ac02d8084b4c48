// The argument lists of later launches on their way to the page. A list is
// held, in the order the launches came, until the page listens for it; each
// launch is answered only once the page has taken its list, or refused with
// a sentence once it has waited too long. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace tv {

class HandOverQueue : public std::enable_shared_from_this<HandOverQueue> {
 public:
  using Clock = std::chrono::steady_clock;
  // Hands one list to the page; `delivered` later says whether a listener
  // of the page received it (it may also be called at once).
  using Send = std::function<void(const Json& list, std::function<void(bool delivered)> delivered)>;
  // Success once the page took the list, else the sentence for the launch.
  using Answer = std::function<void(Status)>;

  static std::shared_ptr<HandOverQueue> create(Send send) {
    return std::shared_ptr<HandOverQueue>(new HandOverQueue(std::move(send)));
  }

  // A list that arrives `now` and may wait `wait` for the page.
  void add(Json list, Answer answer, Clock::time_point now, std::chrono::milliseconds wait);
  // Whether the page now listens for the lists; when it does, every held
  // list goes to it, oldest first.
  void set_listening(bool listening);
  // Refuses every list whose deadline is past and that is not on its way
  // to the page (one on its way is decided by its confirmation).
  void expire(Clock::time_point now);
  // Refuses every list still held (the window is closing).
  void refuse_all(const std::string& sentence);
  std::size_t held() const { return entries_.size(); }

  // The sentences a launch is refused with.
  static std::string too_late_sentence(std::chrono::milliseconds waited);
  static std::string closing_sentence();

 private:
  explicit HandOverQueue(Send send) : send_(std::move(send)) {}

  struct Entry {
    std::uint64_t seq;
    Json list;
    Answer answer;
    std::chrono::milliseconds wait;
    Clock::time_point deadline;
    bool sending = false;
  };
  void send_held();
  void delivered(std::uint64_t seq, bool ok);
  Entry* find(std::uint64_t seq);
  void finish(std::uint64_t seq, Status status);

  Send send_;
  std::deque<Entry> entries_;  // oldest first
  std::uint64_t next_seq_ = 1;
  bool listening_ = false;
  Clock::time_point checked_{};  // the latest time expire() was told
};

}  // namespace tv
