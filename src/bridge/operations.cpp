/*
 * Hands out cancel flags under one mutex: callers that ask for the same id share one flag until it
 * is removed, after which the id starts clear again.
 */
#include "operations.hpp"

namespace tv {

CancelFlag OperationRegistry::op_cancel_flag(std::uint32_t op) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto& slot = flags_[op];
  if (!slot) slot = std::make_shared<std::atomic<bool>>(false);
  return slot;
}

void OperationRegistry::remove_operation(std::uint32_t op) {
  std::lock_guard<std::mutex> guard(mutex_);
  flags_.erase(op);
}

std::size_t OperationRegistry::size() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return flags_.size();
}

}  // namespace tv
