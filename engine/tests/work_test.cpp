/*
 * Checks the per-thread work counter: a limit refuses operations past it and raises a flag that
 * take_work_exceeded reads and clears. A scoped WorkBudget lifts its limit on every exit, and each
 * thread sees its own counter, limit and flag.
 */
#include "engine/runtime/work.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace ov::rt {
namespace {

class WorkCounter : public ::testing::Test {
 protected:
  // The limit and flag persist on the thread across tests, so both are reset after each one.
  void TearDown() override {
    set_work_limit(no_work_limit);
    take_work_exceeded();
  }
};

TEST_F(WorkCounter, LimitRefusesAndFlags) {
  const std::uint64_t start = work_counter();
  allow_work(3);
  // With an allowance of 3, exactly three operations pass and the fourth is refused.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(count_work());
  EXPECT_EQ(count_work().error(), ScriptError::unsupported("work limit"));
  EXPECT_EQ(work_counter(), start + 4);  // the refused operation is counted too
  EXPECT_EQ(count_work().error(), ScriptError::unsupported("work limit"));

  // Removing the limit lets work run at once; the flag stays until read.
  set_work_limit(no_work_limit);
  EXPECT_TRUE(count_work());
  EXPECT_TRUE(take_work_exceeded());
  EXPECT_FALSE(take_work_exceeded());
}

TEST_F(WorkCounter, AllowanceSaturates) {
  allow_work(no_work_limit);
  EXPECT_EQ(work_limit(), no_work_limit);
}

TEST_F(WorkCounter, BudgetIsLiftedOnEveryExit) {
  auto budgeted = []() -> Fallible<void> {
    WorkBudget budget(1);
    OV_TRY_VOID(count_work());
    OV_TRY_VOID(count_work());  // refused: returns early
    return {};
  };
  EXPECT_FALSE(budgeted());
  EXPECT_EQ(work_limit(), no_work_limit);
  EXPECT_TRUE(take_work_exceeded());
}

TEST_F(WorkCounter, EachThreadHasItsOwnCells) {
  allow_work(0);
  EXPECT_FALSE(count_work());
  std::uint64_t other_count = 1;
  std::uint64_t other_limit = 0;
  // Each variable starts at the opposite of what the thread should read, so a variable the thread
  // never writes fails the check.
  bool other_flag = true;
  std::thread([&] {
    other_count = work_counter();
    other_limit = work_limit();
    other_flag = take_work_exceeded();
  }).join();
  EXPECT_EQ(other_count, 0u);
  EXPECT_EQ(other_limit, no_work_limit);
  EXPECT_FALSE(other_flag);
}

}  // namespace
}  // namespace ov::rt
