// A body under every work budget from 0 up to its whole count, written as a
// short text that a faster form of the body must reproduce exactly:
//
//   "work 37; over 12+1 30+1"
//
// 37 is the count of the whole run; each budget at which a refused run
// counted more than the one refused operation is listed with the extra
// count (so "12+1" is a run under budget 12 that counted 14). Every refused
// run must end with the runtime's "work limit" error and the exceeded flag;
// a run that ends otherwise is listed with its outcome.
//
// How far a refused run counts past the refused operation depends on the
// order in which the operands of one expression run, which C++ leaves to the
// compiler. The traces are written as g++ runs them; under clang (the
// sanitizer build) the extra counts are left out of both sides, and the whole
// count and every refusal are still compared.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/runtime/work.hpp"
#include "model/tests/procedure_outcome.hpp"

namespace me::test {

// The trace as this compiler reproduces it (see above).
inline std::string expected_trace(std::string_view trace) {
#if defined(__clang__)
  std::istringstream words{std::string(trace)};
  std::string kept, word;
  while (words >> word) {
    const auto plus = word.find('+');
    const bool extra = plus != std::string::npos && word.find_first_not_of("0123456789+") == std::string::npos;
    if (!extra) kept += (kept.empty() ? "" : " ") + word;
  }
  if (kept.ends_with(" over")) kept.resize(kept.size() - 5);
  return kept;
#else
  return std::string(trace);
#endif
}

inline std::string work_trace(const std::function<ov::rt::ScriptResult()>& body) {
  const std::uint64_t start = ov::rt::work_counter();
  const ov::rt::ScriptResult whole = body();
  const std::uint64_t total = ov::rt::work_counter() - start;
  std::string trace = "work " + std::to_string(total) + (whole ? "" : " " + outcome(whole)) + ";";
  std::string over;
  for (std::uint64_t budget = 0; budget < total; ++budget) {
    const std::uint64_t before = ov::rt::work_counter();
    ov::rt::ScriptResult result;
    {
      const ov::rt::WorkBudget limit(budget);
      result = body();
    }
    const std::uint64_t counted = ov::rt::work_counter() - before;
    const bool exceeded = ov::rt::take_work_exceeded();
    const bool refused =
        !result && result.error().debug_text() == ov::rt::ScriptError::unsupported("work limit").debug_text();
    if (!refused || !exceeded) {
      over += " " + std::to_string(budget) + ":" + outcome(result) + (exceeded ? "" : " (not exceeded)");
    } else if (counted != budget + 1) {
      over += " " + std::to_string(budget) + "+" + std::to_string(counted - budget - 1);
    }
  }
  return expected_trace(over.empty() ? trace : trace + " over" + over);
}

}  // namespace me::test
