// The blocking pool: command bodies run here, many at once, off the main
// thread. Two lanes with threads of their own: quick calls (a listing, a
// stat, a small read) never wait behind long work (a copy, a hash, a walk of
// a whole tree), which has a bounded number of threads to itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tv::platform {

enum class Lane { quick, long_work };

class WorkerPool {
 public:
  WorkerPool(unsigned quick_threads, unsigned long_threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(Lane lane, std::function<void()> job);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
  };
  static void work(Queue& queue);

  Queue quick_;
  Queue long_;
  std::vector<std::thread> threads_;
};

}  // namespace tv::platform
