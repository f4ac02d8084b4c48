#include "startup/test_commands.hpp"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tv {

namespace {

// Waits until `count` calls of the same name wait together: they can only
// all answer when their bodies run at the same time.
Result<Answer> rendezvous(Args& a) {
  static std::mutex mutex;
  static std::condition_variable changed;
  static std::map<std::string, std::uint32_t> waiting;
  TV_TRY(auto name, a.text("name"));
  TV_TRY(auto count, a.u32("count"));
  std::unique_lock<std::mutex> lock(mutex);
  auto& n = waiting[name];
  ++n;
  changed.notify_all();
  bool met = changed.wait_for(lock, std::chrono::seconds(20), [&] { return waiting[name] >= count; });
  if (!met) {
    --waiting[name];
    return fail("timed out waiting for the other calls");
  }
  return Answer(Json(true));
}

// A gate that long-lane calls wait at until it is opened (or 20 s pass).
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  std::map<std::string, bool> open;
};
Gate& gate() {
  static Gate g;
  return g;
}

}  // namespace

void register_test_commands(CommandTable& table) {
  table.add("test_rendezvous", Mode::pooled, [](Args& a, AppState&) { return rendezvous(a); });
  // Sends `count` numbered messages on a channel, then answers.
  // Holds a thread of the long-work lane until test_release opens the gate
  // of the same name; answers whether it was released.
  table.add("test_hold", Mode::long_work, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto name, a.text("name"));
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    bool released = g.opened.wait_for(lock, std::chrono::seconds(20), [&] { return g.open[name]; });
    return Answer(Json(released));
  });
  table.add("test_release", Mode::immediate, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto name, a.text("name"));
    Gate& g = gate();
    {
      std::lock_guard<std::mutex> lock(g.mutex);
      g.open[name] = true;
    }
    g.opened.notify_all();
    return Answer(nullptr);
  });
  table.add("test_channel", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto count, a.u32("count"));
    TV_TRY(auto channel, a.channel("progress"));
    for (std::uint32_t i = 0; i < count; ++i) channel.send(Json(i));
    return Answer(nullptr);
  });
  // Answers `n` bytes, and takes a raw body and answers its length: the
  // bridge's own cost for file contents, without a disk.
  table.add("test_bytes", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto n, a.u64("n"));
    return Answer(Bytes(n, 0x5A));
  });
  table.add("test_sink", Mode::pooled,
            [](Args& a, AppState&) -> Result<Answer> { return Answer(Json(a.body().size())); });
  // Fails the way an unexpected fault in a body does.
  table.add("test_throw", Mode::pooled,
            [](Args&, AppState&) -> Result<Answer> { throw std::runtime_error("deliberate failure"); });
}

}  // namespace tv
