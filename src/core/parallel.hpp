// Work split over threads. Part 0 runs on the calling thread and every other
// part on a thread of its own; a part whose thread cannot start (the process
// is out of threads or memory) runs on the calling thread instead, so the
// work always completes and a failed start never aborts the process.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace tv {

// Calls part(i) once for each i in [0, count) and returns when all are done.
template <class Part>
void run_parts(std::size_t count, Part&& part) {
  if (count == 0) return;
  std::vector<std::thread> running;
  std::vector<std::size_t> here{0};
  running.reserve(count - 1);
  for (std::size_t i = 1; i < count; ++i) {
    try {
      running.emplace_back([&part, i] { part(i); });
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  for (std::size_t i : here) part(i);
  for (auto& t : running) t.join();
}

}  // namespace tv
