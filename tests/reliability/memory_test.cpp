// Resident memory stays flat over 100,000 solves in one process: after a
// warm-up round fills the caches, cycling through the worked examples may
// grow the resident set by no more than a small allowance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <vector>

#include "engine/core/request.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

constexpr std::size_t solve_count = 100'000;
constexpr long growth_allowance_kib = 4096;

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void solve_round(const std::vector<me::test::WorkedExample>& examples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) ov::core::solve_json(me::model(), examples[i % examples.size()].request);
}

TEST(Memory, HundredThousandSolvesLeaveResidentMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers hold freed memory back";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizers hold freed memory back";
#endif
#endif
  const std::vector<me::test::WorkedExample> examples = me::test::worked_examples();
  ASSERT_FALSE(examples.empty());
  solve_round(examples, 10 * examples.size());
  const long before = resident_kib();
  solve_round(examples, solve_count);
  const long after = resident_kib();
  std::cout << "resident memory over " << solve_count << " solves: " << before << " KiB before, " << after
            << " KiB after\n";
  EXPECT_LE(after - before, growth_allowance_kib) << "resident memory grew by " << after - before << " KiB";
}

}  // namespace
