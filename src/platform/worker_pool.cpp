/*
 * Each thread serves one queue for its whole life, taking jobs in order of submission and running
 * them with the lock released.
 */
#include "worker_pool.hpp"

namespace tv::platform {

WorkerPool::WorkerPool(unsigned quick_threads, unsigned long_threads) {
  for (unsigned i = 0; i < quick_threads; ++i) threads_.emplace_back([this] { work(quick_); });
  for (unsigned i = 0; i < long_threads; ++i) threads_.emplace_back([this] { work(long_); });
}

WorkerPool::~WorkerPool() {
  for (Queue* q : {&quick_, &long_}) {
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      q->stopping = true;
    }
    q->ready.notify_all();
  }
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(Lane lane, std::function<void()> job) {
  Queue& q = lane == Lane::long_work ? long_ : quick_;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.jobs.push_back(std::move(job));
  }
  q.ready.notify_one();
}

void WorkerPool::work(Queue& q) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(q.mutex);
      q.ready.wait(lock, [&q] { return q.stopping || !q.jobs.empty(); });
      // Woken with nothing queued means stopping. Jobs still queued at shutdown are run first, so
      // the destructor's join waits for them.
      if (q.jobs.empty()) return;
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
    }
    // Runs outside the lock, so other threads can take jobs and a job may itself submit.
    job();
  }
}

}  // namespace tv::platform
