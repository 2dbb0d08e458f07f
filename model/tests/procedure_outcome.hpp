// How the procedure tests read a body's result: the outputs as compact JSON
// (floats in their shortest form, so 0.0 and 0 differ, keys in the body's
// order), or the error in its diagnostics form: Value("message"), Overflow.
// A body's table of cases runs through check_cases when its rows give every
// input in the body's order, through check_calls when each call is written
// out (through a helper that fixes some inputs); check_ratios compares outputs
// that depend only on ratios across scales. The rows share the constants and
// input builders here.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/runtime/procedure_io.hpp"
#include "engine/runtime/val.hpp"
#include "engine/runtime/value.hpp"
#include "engine/runtime/work.hpp"
#include "model/framework/check.hpp"
#include "tests/support/numbers.hpp"
#include "tests/support/script_text.hpp"

namespace me::test {

using ov::test::inf;
using ov::test::nan;

// Inputs as a script passes them: None, a text, a list of floats, a list of
// rows.
inline const ov::rt::ScriptValue none = ov::rt::ScriptValue::none();
inline ov::rt::ScriptValue text(const char* s) { return ov::rt::new_str(s); }
inline ov::rt::ScriptValue list(std::initializer_list<double> values) {
  return ov::rt::float_list_value({values.begin(), values.size()});
}
// A list of rows of floats, as a matrix input arrives.
inline ov::rt::ScriptValue matrix(const std::vector<std::vector<double>>& rows) {
  ov::rt::Items items;
  for (const std::vector<double>& row : rows) items.push_back(ov::rt::float_list_value(row));
  return ov::rt::new_list(std::move(items));
}

inline std::string outcome(const ov::rt::ScriptResult& result) {
  if (!result) return result.error().debug_text();
  return ov::json::write(ov::rt::value_to_json(*result));
}
inline std::string outcome(const ov::rt::Val& v) { return outcome(v.result()); }

// The outcome of a body that refuses its inputs with this message.
inline std::string refusal(std::string_view message) { return ov::rt::value_error(message).debug_text(); }

// The expected outcome of a row whose run raises the runtime's range note
// and does not end with a message of the body's own, unless the note is for
// underflows that no output depends on: the check wrapper answers such a run
// with its range message.
inline const std::string range_left = "range left";

// Runs a body call and reads its outcome, or range_left as above.
inline std::string run_outcome(const std::function<ov::rt::ScriptResult()>& run) {
  ov::rt::take_range_left();
  const ov::rt::ScriptResult got = run();
  if (const std::uint8_t noted = ov::rt::take_range_left()) {
    const bool own_message = !got && got.error().variant == ov::rt::ScriptError::Variant::Value &&
                             got.error().message != "math domain error" && got.error().message != "-inf + inf in fsum";
    const bool bracketed =
        got && got->is_dict() && (noted & ov::rt::range_overflow) == 0 && me::underflow_bracketed(*got, run);
    if (!own_message && !bracketed) return range_left;
  }
  return outcome(got);
}

// A body call's outcome and range note with underflowed results standing as
// themselves and as the ends of their interval, each way: a faster
// form of a body gives what its steps give under each.
inline std::string underflow_runs(const std::function<ov::rt::ScriptResult()>& run) {
  std::string runs;
  for (const ov::rt::UnderflowAs as :
       {ov::rt::UnderflowAs::result, ov::rt::UnderflowAs::lower, ov::rt::UnderflowAs::upper,
        ov::rt::UnderflowAs::lower_first, ov::rt::UnderflowAs::upper_first}) {
    const ov::rt::UnderflowStandsAs standing(as);
    ov::rt::take_range_left();
    runs += outcome(run());
    runs += " noted " + std::to_string(ov::rt::take_range_left()) + "; ";
  }
  return runs;
}

// An input as Python writes it (nan stays nan), or its error.
inline std::string written(const ov::rt::Val& v) { return ov::test::repr_or_error(v.result()); }

// One row of a procedure's table: what it shows, the body's inputs in the
// body's order, and the expected outcome as outcome() writes it.
template <std::size_t N>
struct ProcedureCase {
  const char* name;
  std::array<ov::rt::Val, N> inputs;
  std::string expected;
};

// Calls the body with each row's inputs and compares the outcome with the
// row's; a failure names the row and shows its inputs. A body reads its
// inputs and never changes them (lists included).
template <class Body, std::size_t N, std::size_t Rows>
void check_cases(Body body, const ProcedureCase<N> (&cases)[Rows]) {
  for (const ProcedureCase<N>& c : cases) {
    std::array<std::string, N> before;
    std::string inputs;
    for (std::size_t i = 0; i < N; ++i) {
      before[i] = written(c.inputs[i]);
      inputs += (i ? ", " : "") + before[i];
    }
    const std::string got = run_outcome([&] {
      return ov::rt::ScriptResult(std::apply([&](const auto&... input) { return body(input...); }, c.inputs));
    });
    EXPECT_EQ(got, c.expected) << c.name << " (" << inputs << ")";
    for (std::size_t i = 0; i < N; ++i) {
      EXPECT_EQ(written(c.inputs[i]), before[i]) << c.name << ": input " << i + 1 << " changed";
    }
  }
}

// A row whose body call is written out: bodies with optional or mixed inputs.
struct CallCase {
  const char* name;
  std::function<ov::rt::ScriptResult()> run;
  std::string expected;
};

inline void check_calls(std::initializer_list<CallCase> cases) {
  for (const CallCase& c : cases) EXPECT_EQ(run_outcome(c.run), c.expected) << c.name;
}

// A body called at a scale s of its inputs: the outputs named depend only on
// ratios of those inputs and come out the same, digit for digit, with every
// scaled input multiplied by 1e-100 or by 1e+100.
struct RatioCase {
  const char* name;
  std::function<ov::rt::ScriptResult(double)> run;  // the body called at scale s
  std::vector<const char*> outputs;
};

// The named outputs of an outcome as "name=value " texts, or the whole
// outcome when it is not a table of outputs.
inline std::string named_outputs(const ov::rt::ScriptResult& result, const std::vector<const char*>& names) {
  const std::string all = outcome(result);
  const auto parsed = ov::json::parse(all);
  if (!parsed || !parsed->is_object()) return all;
  std::string out;
  for (const char* name : names) {
    const ov::json::Value* value = parsed->find(name);
    out += std::string(name) + "=" + (value ? ov::json::write(*value) : "missing") + " ";
  }
  return out;
}

inline void check_ratios(std::initializer_list<RatioCase> cases) {
  for (const RatioCase& c : cases) {
    const std::string unscaled = named_outputs(c.run(1.0), c.outputs);
    EXPECT_EQ(unscaled.find("null"), std::string::npos) << c.name << ": " << unscaled;
    EXPECT_EQ(unscaled.find("missing"), std::string::npos) << c.name << ": " << unscaled;
    EXPECT_EQ(named_outputs(c.run(1e-100), c.outputs), unscaled) << c.name << " scaled by 1e-100";
    EXPECT_EQ(named_outputs(c.run(1e100), c.outputs), unscaled) << c.name << " scaled by 1e+100";
  }
}

}  // namespace me::test
