// The procedure framework: the check wrapper and its residual, the dispatcher
// with its defaults, and the model record.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/runtime/procedure_io.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/text_forms.hpp"
#include "model/framework/check.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"
#include "tests/support/numbers.hpp"
#include "tests/support/script_text.hpp"

namespace {

using namespace me;
namespace rt = ov::rt;

using ov::test::inf;
using ov::test::nan;

// Short builders for a float, a dict from key and value pairs, and a string, so the case tables
// below stay on few lines.
ScriptValue f(double x) { return ScriptValue::from_float(x); }
ScriptValue dict(rt::Pairs pairs) { return rt::new_dict(std::move(pairs)); }
ScriptValue text(const char* t) { return rt::new_str(t); }

// What a stand-in body returns on its first run and on its rerun.
thread_local ScriptResult first_outcome;
thread_local ScriptResult second_outcome;
// Counts calls to scripted_body. Tests reset it to 0 before a first run made by hand, or set it to
// 1 when they pass the first outcome straight in, so that the next call, made inside
// check_procedure, counts as the rerun.
thread_local int runs = 0;
// Whether the first run takes a product that underflows on the way.
thread_local bool first_underflows = false;

// Each call bumps runs. The first call returns first_outcome and every later call returns
// second_outcome. When first_underflows is set, the first call multiplies 1e-200 by 1e-200, whose
// exact value 1e-400 lies below every double. It throws the product away, so the run's outcome is
// unchanged and only the underflow itself can sway the check.
ScriptResult scripted_body(Arguments&) {
  if (++runs == 1 && first_underflows) (void)rt::op_mul(f(1e-200), f(1e-200));
  return runs == 1 ? first_outcome : second_outcome;
}

const DispatchEntry scripted{"scripted", {{"x"}}, scripted_body};

// Scoped switch for OV_DEBUG: the constructor sets it to an empty value or removes it. The
// destructor always removes it, so the next case starts without it whatever this one chose.
struct DebugOutput {
  explicit DebugOutput(bool on) {
    if (on) {
      setenv("OV_DEBUG", "", 1);
    } else {
      unsetenv("OV_DEBUG");
    }
  }
  ~DebugOutput() { unsetenv("OV_DEBUG"); }
};

// Flattens a NativeResult into one comparable string: "Error: " plus the message, "NotHandled", or
// "Ok" followed by the outputs as a JSON object in the body's order and the residual as a plain
// decimal. For example, y = 1.0 with residual 0 gives Ok {"y":1.0} residual 0.
std::string describe(const NativeResult& result) {
  if (auto* error = std::get_if<NativeResult::Error>(&result.result)) return "Error: " + error->message;
  if (std::holds_alternative<NativeResult::NotHandled>(result.result)) return "NotHandled";
  const auto& ok = std::get<NativeResult::Ok>(result.result);
  ov::json::Object outputs;
  for (const auto& [name, value] : ok.outputs) outputs.push_back(name, ov::core::output_json(value));
  return "Ok " + ov::json::write(ov::json::Value::object(std::move(outputs))) + " residual " + plain_decimal(ok.residual);
}

// Each case runs twice, without and with OV_DEBUG, and must give the same answer both times.
// Without it, nothing may reach standard error. With it, standard error must match diagnostics
// whenever that is non-null, and a null diagnostics leaves the text unchecked.
TEST(CheckProcedure, OutcomesResidualsAndDiagnostics) {
  const ScriptValue one = dict({{text("y"), f(1.0)}});
  // Range errors, non-finite outputs of finite inputs and outputs that move with an underflow all
  // end in this one message.
  const std::string out_of_range = "Error: " + std::string(range_message);
  struct Case {
    const char* name;
    ScriptResult first;
    ScriptResult second;
    std::string expected;
    const char* diagnostics;  // standard error with OV_DEBUG set
    bool underflows = false;  // the first run takes a product that underflows
    double x = 1.0;           // the input
  };
  const Case cases[] = {
      {"validation message", rt::fail(rt::value_error("Poisson's ratio must lie in [0, 0.5)")), one,
       "Error: Poisson's ratio must lie in [0, 0.5)", ""},
      {"validation message after an underflow", rt::fail(rt::value_error("the load must be below P_cr")), one,
       "Error: the load must be below P_cr", "", true},
      {"other error", rt::fail(rt::ScriptError::type("unsupported operand for +")), one, "NotHandled",
       "internal error: Type(\"unsupported operand for +\")\n"},
      {"other error after an underflow", rt::fail(rt::ScriptError::key("x")), one, "NotHandled", nullptr, true},
      // Values that left the doubles.
      {"zero divisor", rt::fail(rt::ScriptError::zero_division()), one, out_of_range, "range error: ZeroDivision\n"},
      {"overflow", rt::fail(rt::ScriptError::overflow()), one, out_of_range, "range error: Overflow\n"},
      {"infinities in fsum", rt::fail(rt::value_error("-inf + inf in fsum")), one, out_of_range, nullptr},
      {"math domain error after an underflow", rt::fail(rt::value_error("math domain error")), one, out_of_range,
       nullptr, true},
      {"math domain error of ordinary values", rt::fail(rt::value_error("math domain error")), one,
       "Error: math domain error", ""},
      // The reruns stand for the underflowed result with each end of its
      // interval: outputs that move with it are refused.
      {"an answer after an underflow", one, one, "Ok {\"y\":1.0} residual 0", "", true},
      {"an answer that moves with an underflow", one, dict({{text("y"), f(1.0000001)}}), out_of_range,
       "range left: an output depends on an underflow\n", true},
      {"an underflow and a failing rerun", one, rt::fail(rt::ScriptError::zero_division()), out_of_range, nullptr,
       true},
      {"an underflow and a rerun with other outputs", one, dict({{text("z"), f(1.0)}}), out_of_range, nullptr, true},
      {"not a dict", f(1.0), one, "NotHandled", ""},
      {"deterministic", one, one, "Ok {\"y\":1.0} residual 0", ""},
      {"relative difference passes", one, dict({{text("y"), f(1.0000000001)}}),
       "Ok {\"y\":1.0} residual 0.0000000001000000082640371", ""},
      {"a key the first run lacks", one, dict({{text("z"), f(1.0)}}), "Ok {\"y\":1.0} residual inf",
       "check failed: residual inf\n"},
      {"a key the rerun lacks is not looked at", dict({{text("y"), f(1.0)}, {text("w"), f(2.0)}}), one,
       "Ok {\"y\":1.0,\"w\":2.0} residual 0", ""},
      {"rerun fails", one, rt::fail(rt::ScriptError::overflow()), "Ok {\"y\":1.0} residual inf",
       "check failed: residual inf\n"},
      {"rerun exceeds the work limit", one, rt::fail(rt::ScriptError::unsupported("work limit")),
       "Ok {\"y\":1.0} residual NaN", "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n"},
      {"rerun is not a dict", one, f(1.0), "Ok {\"y\":1.0} residual NaN", nullptr},
      // A non-finite output of finite inputs overflowed on the way.
      {"non-finite output", dict({{text("y"), f(inf)}}), dict({{text("y"), f(inf)}}), out_of_range,
       "range left: an output is not finite\n"},
      {"non-finite inside a list", dict({{text("y"), rt::new_list({f(1.0), f(nan)})}}),
       dict({{text("y"), rt::new_list({f(1.0), f(nan)})}}), out_of_range, nullptr},
      {"non-finite output of an infinite input", dict({{text("y"), f(inf)}}), dict({{text("y"), f(inf)}}),
       "Ok {\"y\":null} residual inf", "check failed: residual inf\n", false, inf},
      {"NaN output of a NaN input", dict({{text("y"), f(nan)}}), dict({{text("y"), f(nan)}}),
       "Ok {\"y\":null} residual inf", nullptr, false, nan},
  };
  // A relative gap such as 1.0 against 1.0000000001 still answers: the first run's outputs are
  // kept and the gap, about 1e-10, becomes the residual. A rerun that fails, or one that brings a
  // key the first run lacks, gives a residual of inf instead.
  for (const Case& c : cases) {
    for (bool debug : {false, true}) {
      DebugOutput env(debug);
      first_outcome = c.first;
      second_outcome = c.second;
      first_underflows = c.underflows;
      // Set to 0 so that the call below is the first run and the call inside check_procedure is
      // the rerun.
      runs = 0;
      testing::internal::CaptureStderr();
      // The first run is made by hand, outside check_procedure, with fresh empty arguments.
      // scripted_body ignores them, and check_procedure rebuilds the rerun's arguments from the
      // input map it is given.
      ScriptResult outcome = scripted_body(*std::make_unique<Arguments>());
      // The input is usually 1.0. The last two cases pass inf or NaN, and then a non-finite output
      // is answered, written as null with residual inf, instead of being refused.
      const NativeResult result = check_procedure(scripted, std::move(outcome), {{"x", c.x}});
      // The capture spans the first run, the rerun and the check, so any diagnostic from any of
      // them is compared.
      const std::string written = testing::internal::GetCapturedStderr();
      EXPECT_EQ(describe(result), c.expected) << c.name;
      if (!debug) {
        EXPECT_EQ(written, "") << c.name;
      } else if (c.diagnostics) {
        EXPECT_EQ(written, c.diagnostics) << c.name;
      }
    }
  }
}

// y = a * b * c + d and its rerun from the inputs: the product may
// underflow, and the factor c may lift what it lost.
ScriptResult product_plus(Arguments& arguments) {
  // Each step passes a failing operation's result straight out through OV_TRY. The first product
  // may underflow, and multiplying by c can scale what survived.
  const ScriptValue product = OV_TRY(rt::op_mul(arguments[0], arguments[1]));
  const ScriptValue lifted = OV_TRY(rt::op_mul(product, arguments[2]));
  return dict({{text("y"), OV_TRY(rt::op_add(lifted, arguments[3]))}});
}

// Four required inputs, in the order a, b, c, d that the body reads as arguments[0] to
// arguments[3].
const DispatchEntry product_plus_entry{"product_plus", {{"a"}, {"b"}, {"c"}, {"d"}}, product_plus};

// An underflow refuses the answer only when the output moves with what
// stands for the lost value; an overflow refuses it at once.
TEST(CheckProcedure, UnderflowsThatNoOutputDependsOn) {
  const std::string out_of_range = "Error: " + std::string(range_message);
  // The smallest subnormal step is about 4.9e-324. Against -1e-310 that is about 4.9e-14, under
  // the 1e-11 limit, so the answer stands. Against -1e-314 (-1e-300 times 1e-14) it is about
  // 4.9e-10, so that answer is refused.
  const struct {
    const char* name;
    double a, b, c, d;
    std::string expected;
  } cases[] = {
      {"no underflow", 3.0, 0.5, 1.0, 1.0, "Ok {\"y\":2.5} residual 0"},
      {"an underflow swamped by the sum", 1e-200, 1e-200, 1.0, 1.0, "Ok {\"y\":1.0} residual 0"},
      // A subnormal output is answered while its least step stays below
      // 1e-11 of it; a product lost to zero, or one with fewer digits left,
      // is not.
      {"an output that is a subnormal product", -1e-300, 1e-10, 1.0, 0.0, "Ok {\"y\":-1e-310} residual 0"},
      {"an output that is the underflowed value", 1e-200, 1e-200, 1.0, 0.0, out_of_range},
      {"an output of few digits", -1e-300, 1e-14, 1.0, 0.0, out_of_range},
      // A subnormal keeps its value to within its least step, so a sum or a
      // moderate factor that keeps that step below 1e-12 of the output
      // answers.
      {"an underflow the sum keeps", 1e-160, 1e-160, 1.0, 1e-305, "Ok {\"y\":1.000000000000001e-305} residual 0"},
      {"a subnormal product lifted back", -1e-300, 1e-10, 1e10, 0.0, "Ok {\"y\":-9.999999999999969e-301} residual 0"},
      // A factor that lifts the lost digits into the output refuses it: the
      // exact y are 1e-20 and 1e-100.
      {"a deep subnormal lifted", 1e-160, 1e-160, 1e300, 0.0, out_of_range},
      {"a product lost to zero lifted", 1e-200, 1e-200, 1e300, 0.0, out_of_range},
      {"an overflow", 1e200, 1e200, 1.0, 1.0, out_of_range},
  };
  for (const auto& c : cases) {
    const InputMap inputs{{"a", c.a}, {"b", c.b}, {"c", c.c}, {"d", c.d}};
    // Clearing the range count before each case, then requiring range_left to be 0 and
    // underflow_as to be result afterwards, tests that check_procedure leaves the runtime's range
    // state as it found it.
    rt::take_range_left();
    // All four inputs are present, so the optional is dereferenced unchecked.
    std::optional<Arguments> arguments = dispatch_arguments(product_plus_entry, inputs);
    // As in the first test, the first run is made here and check_procedure makes the rerun from
    // the same inputs.
    ScriptResult outcome = product_plus(*arguments);
    EXPECT_EQ(describe(check_procedure(product_plus_entry, std::move(outcome), inputs)), c.expected) << c.name;
    EXPECT_EQ(rt::range_left, 0) << c.name;
    EXPECT_EQ(rt::underflow_as, rt::UnderflowAs::result) << c.name;
  }
}

// A float output travels to the answer as its double: the answer writes it,
// and output_json gives it, as the JSON value of the runtime value.
TEST(CheckProcedure, OutputsAsTheirJsonValues) {
  // Covers signed zero, the smallest subnormal, large and small magnitudes, NaN, both infinities,
  // an int, a bool, text with a quote, and a list holding -0.0.
  const ScriptValue outputs[] = {f(0.1),  f(-0.0), f(5e-324), f(1e16), f(-1.5e-7), f(nan), f(inf), f(-inf),
                                 ScriptValue::from_int(3), ScriptValue::from_bool(true), text("x\""),
                                 rt::new_list({f(-0.0), f(2.5)})};
  for (const ScriptValue& output : outputs) {
    // The reference is the runtime's own JSON form of the value. Both output_json and the written
    // answer must reproduce it exactly.
    const std::string expected = ov::json::write(rt::value_to_json(output));
    first_outcome = dict({{text("y"), output}});
    second_outcome = first_outcome;
    // With runs at 1, the call inside check_procedure gets second_outcome, which equals the first
    // outcome, so the residual is 0.
    runs = 1;
    // An infinite input, so that non-finite outputs are outputs too.
    const NativeResult result = check_procedure(scripted, first_outcome, {{"x", inf}});
    // std::get throws unless the result is Ok. With an infinite input, each of these outputs is
    // expected to be answered.
    const auto& ok = std::get<NativeResult::Ok>(result.result);
    ASSERT_EQ(ok.outputs.size(), 1u);
    EXPECT_EQ(ov::json::write(ov::core::output_json(ok.outputs[0].second)), expected);
    // Starts from a failed answer relabelled SOLVED with an empty message. The expected JSON shows
    // value and unit as null and the output inside values as a [name, value, unit] triple.
    ov::core::Answer answer = ov::core::failed_answer("SOLVED", "");
    answer.values.push_back({"y", ok.outputs[0].second, ""});
    EXPECT_EQ(ov::core::answer_to_json(answer),
              R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["y",)" + expected + R"(,""]]})");
  }
}

// The rerun reads its inputs from the map again: a required input the map
// lacks fails its subscript, so the rerun fails and the residual is +inf.
TEST(CheckProcedure, RerunWithoutARequiredInput) {
  const ScriptValue one = dict({{text("y"), f(1.0)}});
  first_outcome = one;
  second_outcome = one;
  // Marks the first run as done, so the rerun is the second call.
  runs = 1;
  EXPECT_EQ(describe(check_procedure(scripted, one, {{"x", 1.0}})), "Ok {\"y\":1.0} residual 0");
  // Reset because the previous check's rerun raised runs to 2.
  runs = 1;
  EXPECT_EQ(describe(check_procedure(scripted, one, {{"z", 1.0}})), "Ok {\"y\":1.0} residual inf");
  // Still 1: the rerun failed while reading x from the map, before scripted_body was reached.
  EXPECT_EQ(runs, 1);
}

// The distance is relative. Lists of equal length compare element by element: 1 against 1.5 gives
// 0.5 / 1.5, which is 0.3333333333333333. Lengths that differ, a list against a scalar, None,
// complex values and unequal text give inf. NaN gives inf as the first operand but nan as the
// second. A bool equals the matching int.
TEST(ResidualBetween, RelativeDistances) {
  // 10 to the 400th, too large for a double, so comparing it with a float fails with Overflow
  // instead of returning a distance.
  const ScriptValue huge = ScriptValue::from_integer(mpz_class("1" + std::string(400, '0')));
  struct Case {
    ScriptValue a;
    ScriptValue b;
    const char* expected;  // repr of the distance, or the error
  };
  const Case cases[] = {
      {ScriptValue::from_int(2), f(2.0), "0.0"},
      {text("cylinder"), text("cylinder"), "0.0"},
      {text("a"), text("b"), "inf"},
      {ScriptValue::from_bool(true), ScriptValue::from_int(1), "0.0"},
      {ScriptValue::none(), ScriptValue::none(), "inf"},
      {rt::new_list({}), rt::new_list({}), "0.0"},
      {rt::new_list({f(1), f(2)}), rt::new_list({f(1), f(2), f(3)}), "inf"},
      {rt::new_list({f(1)}), f(1), "inf"},
      {rt::new_list({f(1), f(2)}), rt::new_list({f(1.5), f(2)}), "0.3333333333333333"},
      {rt::new_list({f(nan), f(1)}), rt::new_list({f(1), f(2)}), "inf"},
      {f(1.0), f(1.0000000001), "1.000000082640371e-10"},
      {f(0.0), f(-0.0), "0.0"},
      {f(nan), f(1.0), "inf"},
      {f(1.0), f(nan), "nan"},
      {ScriptValue::from_complex(1, 0), ScriptValue::from_complex(1, 0), "inf"},
      {huge, f(1.0), "Overflow"},
  };
  for (const Case& c : cases) {
    const ScriptResult distance = residual_between(c.a, c.b);
    EXPECT_EQ(ov::test::repr_or_error(distance), c.expected) << rt::value_repr(c.a) << " vs " << rt::value_repr(c.b);
  }
}

// Plain decimals with no exponent, e.g. 2e-9 as 0.000000002. Whole values drop the fraction, and
// the non-finite values are written as inf and NaN.
TEST(PlainDecimal, WritesNoExponent) {
  EXPECT_EQ(plain_decimal(2e-9), "0.000000002");
  EXPECT_EQ(plain_decimal(3.0), "3");
  EXPECT_EQ(plain_decimal(1.5e20), "150000000000000000000");
  EXPECT_EQ(plain_decimal(inf), "inf");
  EXPECT_EQ(plain_decimal(nan), "NaN");
}

// In every entry, no required input may follow an optional one, and looking up each entry's key
// must return that same entry. The totals pin down the table's size: 90 entries, 411 inputs, 46 of
// them optional.
TEST(DispatchTable, NinetyCapabilitiesWithTheirInputs) {
  const auto& table = dispatch_table();
  std::size_t inputs = 0, optional = 0;
  for (const DispatchEntry& entry : table) {
    bool seen_optional = false;
    for (const DispatchInput& input : entry.inputs) {
      ++inputs;
      if (!input.required()) ++optional;
      EXPECT_FALSE(seen_optional && input.required()) << entry.key << " " << input.symbol;
      seen_optional = seen_optional || !input.required();
    }
    EXPECT_EQ(find_dispatch_entry(entry.key), &entry);
  }
  EXPECT_EQ(table.size(), 90u);
  EXPECT_EQ(inputs, 411u);
  EXPECT_EQ(optional, 46u);
}

// Absent optional inputs take their defaults: None, a number, or a count such as 1. An extra input
// is dropped, and a missing required input gives no argument list at all. For example, wahl_factor
// without F gets None as its third argument.
TEST(DispatchArguments, DefaultsOfAbsentOptionalInputs) {
  struct Case {
    const char* key;
    InputMap inputs;
    const char* expected;  // repr of the argument list, or "missing"
  };
  const Case cases[] = {
      {"wahl_factor", {{"d", 0.004}, {"D", 0.032}}, "[0.004, 0.032, None]"},
      {"wahl_factor", {{"d", 0.004}, {"D", 0.032}, {"F", 100.0}}, "[0.004, 0.032, 100.0]"},
      {"disc_clutch_torque",
       {{"F", 1.0}, {"f", 0.3}, {"D", 0.2}, {"d", 0.1}, {"model", std::string("uniform wear")}},
       "[1.0, 0.3, 0.2, 0.1, 'uniform wear', 1]"},
      {"marin_endurance_limit",
       {{"Sut", 6e8}, {"surface", std::string("machined")}, {"load", std::string("bending")}},
       "[600000000.0, 'machined', 'bending', None, 0.5, 1.0, 1.0]"},
      {"beam_natural_frequency",
       {{"E", 1.0}, {"I", 1.0}, {"rho", 1.0}, {"A", 1.0}, {"L", 1.0}, {"ends", std::string("pinned-pinned")}},
       "[1.0, 1.0, 1.0, 1.0, 1.0, 'pinned-pinned', 1]"},
      {"miner_damage_sn_curve", {{"ranges", std::vector<double>{1}}, {"counts", std::vector<double>{2}},
                                 {"Sc", 1.0}, {"m", 3.0}}, "[[1.0], [2.0], 1.0, 3.0, 2000000.0]"},
      {"two_cable_equilibrium", {{"W", 500.0}, {"alpha", 0.5}}, "missing"},
      {"solid_shaft_torsion", {{"T", 1.0}, {"d", 2.0}, {"L", 3.0}, {"G", 4.0}, {"extra", 5.0}},
       "[1.0, 2.0, 3.0, 4.0]"},
  };
  for (const Case& c : cases) {
    const DispatchEntry* entry = find_dispatch_entry(c.key);
    ASSERT_NE(entry, nullptr) << c.key;
    const auto arguments = dispatch_arguments(*entry, c.inputs);
    // A null result is shown as "missing". Otherwise the arguments are wrapped in a list only to
    // print them.
    const std::string got = arguments ? rt::value_repr(rt::new_list(*arguments)) : "missing";
    EXPECT_EQ(got, c.expected) << c.key;
  }
}

// An extra input changes nothing, keys are matched exactly (a capital T is not found), an empty
// key is not found, and a missing required input gives NotHandled instead of an error. An optional
// input left out must behave as if given its default.
TEST(NativeDispatch, KeysAndInputs) {
  const InputMap cables{{"W", 500.0}, {"alpha", 0.5235987755982988}, {"beta", 0.7853981633974483}};
  const std::string solved = describe(native_dispatch("two_cable_equilibrium", cables));
  EXPECT_EQ(solved, "Ok {\"T1\":366.025403784,\"T2\":448.287736084} residual 0");
  InputMap with_extra = cables;
  with_extra.emplace("zzz", 1.0);
  EXPECT_EQ(describe(native_dispatch("two_cable_equilibrium", with_extra)), solved);
  EXPECT_EQ(describe(native_dispatch("Two_cable_equilibrium", cables)), "NotHandled");
  EXPECT_EQ(describe(native_dispatch("", cables)), "NotHandled");
  EXPECT_EQ(describe(native_dispatch("two_cable_equilibrium", {{"W", 500.0}, {"alpha", 0.5}})), "NotHandled");
  // Moment of a force with the centre left out and given as the default.
  const InputMap moment{{"Fx", 100.0}, {"Fy", 200.0}, {"x", 2.0}, {"y", 1.0}};
  InputMap centred = moment;
  centred.emplace("x0", 0.0);
  centred.emplace("y0", 0.0);
  EXPECT_EQ(describe(native_dispatch("moment_of_a_force", moment)),
            describe(native_dispatch("moment_of_a_force", centred)));
}

// An input number below the normal doubles, also in a list, a matrix or an
// edge's weight, gives the range message unless the body refuses it in its
// own words; zeros are not below the normal doubles.
TEST(NativeDispatch, InputsBelowTheNormalDoubles) {
  const std::string out_of_range = "Error: " + std::string(range_message);
  const InputMap cables{{"W", 500.0}, {"alpha", 0.5235987755982988}, {"beta", 0.7853981633974483}};
  const InputMap miner{{"ranges", std::vector<double>{100.0, 50.0}}, {"counts", std::vector<double>{1.0, 2.0}},
                       {"Sc", 90.0}, {"m", 3.0}};
  // Returns a copy of the map with one input set or replaced, so each check changes a single value
  // of the base case.
  const auto with = [](InputMap inputs, std::string_view symbol, rt::NativeInput value) {
    inputs.insert_or_assign(symbol, std::move(value));
    return inputs;
  };
  EXPECT_TRUE(describe(native_dispatch("two_cable_equilibrium", cables)).starts_with("Ok "));
  EXPECT_EQ(describe(native_dispatch("two_cable_equilibrium", with(cables, "W", 5e-324))), out_of_range);
  // -2e-308 is also below the normal range, but the body's own positivity message comes out
  // instead of the range message.
  EXPECT_EQ(describe(native_dispatch("two_cable_equilibrium", with(cables, "W", -2e-308))),
            "Error: the weight W must be a positive number");
  EXPECT_TRUE(describe(native_dispatch("miner_damage_sn_curve", miner)).starts_with("Ok "));
  EXPECT_EQ(describe(native_dispatch("miner_damage_sn_curve", with(miner, "counts", std::vector<double>{1.0, 1e-310}))),
            out_of_range);
  // 1e-300 is tiny but still normal, so it passes.
  EXPECT_TRUE(describe(native_dispatch("two_cable_equilibrium", with(cables, "W", 1e-300))).starts_with("Ok "));
  // Zeros, infinities, NaN, ints, text and edges without a weight are not flagged. The boundary
  // cases sit just either side of the smallest normal double, 2.2250738585072014e-308: the value
  // itself is not flagged, while the negative one a step smaller in magnitude is. Lists, matrices
  // and edge weights are searched element by element.
  const struct {
    rt::NativeInput input;
    bool found;
  } inputs[] = {
      {0.0, false},
      {-0.0, false},
      {2.2250738585072014e-308, false},
      {-2.225073858507201e-308, true},
      {1e-310, true},
      {inf, false},
      {nan, false},
      {std::int64_t{0}, false},
      {std::string("1e-310"), false},
      {std::vector<double>{1.0, 0.0}, false},
      {std::vector<double>{1.0, -1e-320}, true},
      {std::vector<std::vector<double>>{{1.0, 2.0}, {0.0, 1e-309}}, true},
      {std::vector<rt::Edge>{{"a", "b", std::nullopt}, {"b", "c", 2.0}}, false},
      {std::vector<rt::Edge>{{"a", "b", 5e-324}}, true},
  };
  for (const auto& c : inputs) {
    EXPECT_EQ(input_below_normal({{"x", c.input}}), c.found) << rt::value_repr(rt::value_from_input(c.input));
  }
}

// Knowledge-base texts for the model record's one-time build.
std::atomic<int> loads{0};
// Counts each load. It sleeps 20 ms so that the eight threads below are all waiting on the build
// while it runs, which makes a second load visible if one happens.
std::string_view counted_good_text() {
  ++loads;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return R"({"kinds": {}, "relations": []})";
}
std::atomic<int> bad_loads{0};
// Data without "kinds", which the build refuses.
std::string_view counted_bad_text() {
  ++bad_loads;
  return R"({"relations": []})";
}

// model() and model_entry() are the same object, carrying native_dispatch as its hook. Eight
// threads then ask at once for the record built from counted_good_text: the text must be loaded
// exactly once, and every thread must get the same Engine.
TEST(ModelRecord, BuiltOnceWithItsHook) {
  EXPECT_EQ(&model(), &model_entry());
  EXPECT_EQ(model().native_hook, &native_dispatch);
  EXPECT_EQ(model().model, "mechanical_engineering");

  std::vector<std::thread> threads;
  std::vector<const ov::core::Engine*> seen(8);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // seen is captured by reference and i by value, so each thread writes only its own slot.
    threads.emplace_back([&, i] { seen[i] = &model_record<&counted_good_text>(); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(loads.load(), 1);
  for (const auto* engine : seen) {
    EXPECT_EQ(engine, seen[0]);
    EXPECT_EQ(engine->native_hook, &native_dispatch);
  }
}

// A failed build is not remembered: each access loads the text again and throws the same
// logic_error, so bad_loads rises by one per attempt.
TEST(ModelRecord, DataThatDoesNotLoadStopsEveryAccess) {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      model_record<&counted_bad_text>();
      ADD_FAILURE() << "loaded";
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), "the bundled model data is valid: \"no kinds\"");
    }
    EXPECT_EQ(bad_loads.load(), attempt);
  }
}

}  // namespace
