/*
 * Checks how cancel flags are shared by operation number. Asking the registry for an id creates
 * its flag on first use and hands back that same flag afterwards, so a cancel counts even if it
 * comes before the body starts. OperationScope reads the flag through cancelled() and drops the
 * entry when it ends; remove_operation drops it by hand.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bridge/operations.hpp"

using tv::OperationRegistry;

TEST(OperationRegistry, CancelBeforeTheBodyStartsCounts) {
  OperationRegistry ops;
  ops.op_cancel_flag(7)->store(true);  // the page's cancel
  tv::OperationScope body(ops, 7);
  EXPECT_TRUE(body.cancelled());
}

TEST(OperationRegistry, OneFlagPerIdAndRemovalKeepsHandles) {
  OperationRegistry ops;
  auto a = ops.op_cancel_flag(9);
  auto b = ops.op_cancel_flag(9);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ops.size(), 1u);
  ops.remove_operation(9);
  EXPECT_EQ(ops.size(), 0u);
  a->store(true);  // still valid after removal
  EXPECT_TRUE(b->load());
  ops.remove_operation(12345);  // never used: nothing happens
  EXPECT_EQ(ops.size(), 0u);
}

TEST(OperationRegistry, LateCancelStaysUntilDone) {
  OperationRegistry ops;
  { tv::OperationScope body(ops, 11); }
  EXPECT_EQ(ops.size(), 0u);
  ops.op_cancel_flag(11)->store(true);  // late cancel creates a set flag
  EXPECT_EQ(ops.size(), 1u);
  EXPECT_TRUE(ops.op_cancel_flag(11)->load());
  ops.remove_operation(11);  // the page's fs_op_done
  EXPECT_EQ(ops.size(), 0u);
}

TEST(OperationRegistry, CancellingOneLeavesTheOther) {
  OperationRegistry ops;
  tv::OperationScope one(ops, 1), two(ops, 2);
  ops.op_cancel_flag(1)->store(true);
  EXPECT_TRUE(one.cancelled());
  EXPECT_FALSE(two.cancelled());
}

TEST(OperationRegistry, ManyThreadsSeeOneFlag) {
  OperationRegistry ops;
  std::vector<std::thread> threads;
  std::vector<tv::CancelFlag> seen(8);
  // Every thread writes only its own slot of a vector sized beforehand, so the joins are enough to
  // make the results readable below.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = ops.op_cancel_flag(5); });
  for (auto& t : threads) t.join();
  for (auto& f : seen) EXPECT_EQ(f, seen[0]);
  EXPECT_EQ(ops.size(), 1u);
}
