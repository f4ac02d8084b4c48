// The registry of cancellable operations: one shared cancel flag per
// operation id that the page chose. A cancel that comes before the body
// starts creates the flag already set, so the body sees it at its first check.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace tv {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class OperationRegistry {
 public:
  // Gets the flag of `op`, creating a clear one when the id has none.
  CancelFlag op_cancel_flag(std::uint32_t op);
  // Drops the id; handles that bodies still hold stay valid.
  void remove_operation(std::uint32_t op);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, CancelFlag> flags_;
};

inline bool cancelled(const CancelFlag& flag) { return flag && flag->load(std::memory_order_relaxed); }

// Removes the operation when the body ends, whatever its outcome.
class OperationScope {
 public:
  OperationScope(OperationRegistry& registry, std::uint32_t op)
      : registry_(registry), op_(op), flag_(registry.op_cancel_flag(op)) {}
  ~OperationScope() { registry_.remove_operation(op_); }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;
  const CancelFlag& flag() const { return flag_; }
  bool cancelled() const { return tv::cancelled(flag_); }

 private:
  OperationRegistry& registry_;
  std::uint32_t op_;
  CancelFlag flag_;
};

}  // namespace tv
