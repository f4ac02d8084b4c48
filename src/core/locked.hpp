// A value that is only reached while its own mutex is held.
#pragma once

#include <mutex>
#include <utility>

namespace tv {

template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}

  class Guard {
   public:
    explicit Guard(Locked& owner) : lock_(owner.mutex_), value_(owner.value_) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Guard lock() { return Guard(*this); }

  // Runs fn with the value while the lock is held and returns what fn returns.
  template <class Fn>
  auto with(Fn&& fn) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<Fn>(fn)(value_);
  }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace tv
