// The beam bodies: worked examples, the load positions and the order of the
// checks, the round-off of loads standing on a support, and inputs at the
// edges of the double range; then whole computations with the inputs in
// other units and the refusals as the user reads them.
// Expected rows come from tests/oracles/beams_columns.py: CPython running each
// body with the same float operations in the same order (and the same 12-digit
// rounding).
#include <gtest/gtest.h>

#include "model/procedures/beams.hpp"
#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"

namespace {

using namespace me::test;
using me::test::nan;  // not the C library's nan()
using ov::rt::ScriptValue;
using ov::rt::Val;

TEST(SimplySupportedBeamUdl, OutputsAndRefusals) {
  const ProcedureCase<4> cases[] = {
      {"worked example", {5.0, 10000.0, 2e11, 4e-5},
       R"({"RA":25000.0,"RB":25000.0,"M_max":31250.0,"V_max":25000.0,"max_deflection_mm":10.1725260417,)"
       R"("end_slope_deg":0.373019397872})"},
      {"negative span", {-5.0, 10000.0, 2e11, 4e-5}, refusal("L and w must be a positive number")},
      {"upward load", {5.0, -1.0, 2e11, 4e-5}, refusal("L and w must be a positive number")},
      {"infinite load", {5.0, inf, 2e11, 4e-5}, refusal("L and w must be a positive number")},
      {"zero I", {5.0, 10000.0, 2e11, 0.0}, refusal("E and I must be a positive number")},
      {"NaN E", {5.0, 10000.0, nan, 4e-5}, refusal("E and I must be a positive number")},
      {"span checked before E and I", {0.0, 10000.0, 0.0, 0.0}, refusal("L and w must be a positive number")},
      {"L ** 4 beyond the doubles", {1e80, 10000.0, 2e11, 4e-5}, "Overflow"},
      {"(384 E) I underflows to zero", {5.0, 10000.0, 1e-300, 1e-300}, range_left},
  };
  check_cases(me::simply_supported_beam_udl, cases);
}

TEST(SimplySupportedBeamPointLoad, OutputsAndRefusals) {
  const ProcedureCase<5> cases[] = {
      {"worked example: the load in the left part", {6.0, 20000.0, 2.0, 2e11, 8e-5},
       R"({"RA":13333.3333333,"RB":6666.66666667,"M_max":26666.6666667,"V_max":13333.3333333,)"
       R"("deflection_at_load_mm":4.44444444444,"max_deflection_mm":4.83849825735,"x_max":2.73401367629})"},
      {"mirrored load", {6.0, 20000.0, 4.0, 2e11, 8e-5},
       R"({"RA":6666.66666667,"RB":13333.3333333,"M_max":26666.6666667,"V_max":13333.3333333,)"
       R"("deflection_at_load_mm":4.44444444444,"max_deflection_mm":4.83849825735,"x_max":3.26598632371})"},
      {"load at midspan", {6.0, 20000.0, 3.0, 2e11, 8e-5},
       R"({"RA":10000.0,"RB":10000.0,"M_max":30000.0,"V_max":10000.0,"deflection_at_load_mm":5.625,)"
       R"("max_deflection_mm":5.625,"x_max":3.0})"},
      {"a = 0", {6.0, 20000.0, 0.0, 2e11, 8e-5},
       refusal("the load position a must lie strictly between the supports (0 < a < L)")},
      {"a = L", {6.0, 20000.0, 6.0, 2e11, 8e-5},
       refusal("the load position a must lie strictly between the supports (0 < a < L)")},
      {"a beyond the span", {6.0, 20000.0, 7.0, 2e11, 8e-5},
       refusal("the load position a must lie strictly between the supports (0 < a < L)")},
      {"negative a", {6.0, 20000.0, -1.0, 2e11, 8e-5},
       refusal("the load position a must lie strictly between the supports (0 < a < L)")},
      {"NaN a", {6.0, 20000.0, nan, 2e11, 8e-5},
       refusal("the load position a must lie strictly between the supports (0 < a < L)")},
      {"zero load", {6.0, 0.0, 2.0, 2e11, 8e-5}, refusal("L and P must be a positive number")},
      {"zero E", {6.0, 20000.0, 2.0, 0.0, 8e-5}, refusal("E and I must be a positive number")},
      {"span checked before the position", {0.0, 20000.0, 7.0, 2e11, 8e-5},
       refusal("L and P must be a positive number")},
      {"E and I checked before the position", {6.0, 20000.0, 7.0, 0.0, 8e-5},
       refusal("E and I must be a positive number")},
      {"E I underflows to zero", {6.0, 20000.0, 2.0, 1e-300, 1e-300}, range_left},
  };
  check_cases(me::simply_supported_beam_point_load, cases);
}

TEST(SimplySupportedBeamPointLoads, OutputsAndRefusals) {
  const ProcedureCase<3> cases[] = {
      {"worked example", {8.0, list({2.0, 5.0}), list({10.0, 20.0})},
       R"({"RA":15.0,"RB":15.0,"M_max":45.0,"x_Mmax":5.0,"V_max":15.0})"},
      {"the same loads in another order", {8.0, list({5.0, 2.0}), list({20.0, 10.0})},
       R"({"RA":15.0,"RB":15.0,"M_max":45.0,"x_Mmax":5.0,"V_max":15.0})"},
      {"two equal largest moments: the first", {4.0, list({1.0, 3.0}), list({10.0, 10.0})},
       R"({"RA":10.0,"RB":10.0,"M_max":10.0,"x_Mmax":1.0,"V_max":10.0})"},
      {"int positions, unsorted and repeated",
       {8.0,
        ov::rt::new_list(
            {ov::rt::ScriptValue::from_int(5), ov::rt::ScriptValue::from_int(2), ov::rt::ScriptValue::from_int(5)}),
        list({15.0, 10.0, 5.0})},
       R"({"RA":15.0,"RB":15.0,"M_max":45.0,"x_Mmax":5,"V_max":15.0})"},
      {"two loads at one position", {6.0, list({3.0, 3.0}), list({5.0, 5.0})},
       R"({"RA":5.0,"RB":5.0,"M_max":15.0,"x_Mmax":3.0,"V_max":5.0})"},
      {"loads only at the supports", {8.0, list({0.0, 8.0}), list({10.0, 20.0})},
       R"({"RA":10.0,"RB":20.0,"M_max":0.0,"x_Mmax":0.0,"V_max":20.0})"},
      {"a load on the roller leaves no reaction at A", {3.0, list({3.0}), list({0.7})},
       R"({"RA":0.0,"RB":0.7,"M_max":0.0,"x_Mmax":0.0,"V_max":0.7})"},
      {"a load on the roller: no downward reaction at A", {3.0, list({3.0}), list({0.1})},
       R"({"RA":0.0,"RB":0.1,"M_max":0.0,"x_Mmax":0.0,"V_max":0.1})"},
      {"loads on both supports: no moment", {3.0, list({0.0, 3.0}), list({0.1, 0.7})},
       R"({"RA":0.1,"RB":0.7,"M_max":0.0,"x_Mmax":0.0,"V_max":0.7})"},
      {"a load on the pin", {3.0, list({0.0}), list({0.3})},
       R"({"RA":0.3,"RB":0.0,"M_max":0.0,"x_Mmax":0.0,"V_max":0.3})"},
      {"a span far longer than the loaded part: its moments are not round-off",
       {1e160, list({2.0, 5.0}), list({10.0, 20.0})},
       R"({"RA":30.0,"RB":0.0,"M_max":120.0,"x_Mmax":5.0,"V_max":30.0})"},
      {"no loads", {8.0, list({}), list({})}, R"({"RA":0.0,"RB":0.0,"M_max":0.0,"x_Mmax":0.0,"V_max":0.0})"},
      {"a position beyond the span", {8.0, list({2.0, 9.0}), list({10.0, 20.0})},
       refusal("every load position must lie on the span (0 <= x <= L)")},
      {"a negative position", {8.0, list({-1.0, 5.0}), list({10.0, 20.0})},
       refusal("every load position must lie on the span (0 <= x <= L)")},
      {"a NaN position", {8.0, list({nan, 5.0}), list({10.0, 20.0})},
       refusal("every load position must lie on the span (0 <= x <= L)")},
      {"a zero load", {8.0, list({2.0, 5.0}), list({0.0, 20.0})}, refusal("every load must be positive (downward)")},
      {"a negative load", {8.0, list({2.0, 5.0}), list({10.0, -20.0})},
       refusal("every load must be positive (downward)")},
      {"an infinite load", {8.0, list({2.0, 5.0}), list({inf, 20.0})},
       refusal("every load must be positive (downward)")},
      {"lists of different lengths", {8.0, list({2.0, 5.0}), list({10.0})},
       refusal("x and P must have the same number of entries")},
      {"span checked before the lengths", {-8.0, list({2.0, 5.0}), list({10.0})},
       refusal("the span L must be a positive number")},
      {"positions checked before the loads", {8.0, list({2.0, 9.0}), list({10.0, -20.0})},
       refusal("every load position must lie on the span (0 <= x <= L)")},
      {"NaN span", {nan, list({2.0}), list({10.0})}, refusal("the span L must be a positive number")},
      {"loads whose sum overflows", {8.0, list({2.0, 5.0}), list({1e308, 1e308})}, range_left},
  };
  check_cases(me::simply_supported_beam_point_loads, cases);
}

// The span on doubles against its steps through the runtime: the same
// outcome, and the same count and exceeded flag under every work budget, for
// inputs it takes and inputs it leaves to the steps.
TEST(SimplySupportedBeamPointLoads, DoublesTakeTheRuntimeSteps) {
  const Val int_loads = ov::rt::new_list({ScriptValue::from_int(10), ScriptValue::from_int(20)});
  const struct {
    const char* name;
    Val L, x, P;
  } cases[] = {
      {"two loads", 8.0, list({2.0, 5.0}), list({10.0, 20.0})},
      {"repeated and unsorted positions", 8.0, list({5.0, 2.0, 5.0, 0.0, 8.0}), list({5.0, 10.0, 20.0, 1.0, 2.0})},
      {"a load on each support", 3.0, list({0.0, 3.0}), list({0.1, 0.7})},
      {"a position of negative zero", 3.0, list({-0.0, 0.0, 1.5}), list({1.0, 2.0, 3.0})},
      {"a moment that is round-off", 1e160, list({2.0, 5.0}), list({10.0, 20.0})},
      {"an infinite moment scale", 1e300, list({1e300, 5e299}), list({1e10, 1e10})},
      {"no loads", 8.0, list({}), list({})},
      {"loads whose sum overflows", 8.0, list({2.0, 5.0}), list({1e308, 1e308})},
      {"moments whose sum overflows", 8.0, list({8.0, 8.0}), list({1e308, 1e308})},
      {"an int span", Val(8), list({2.0, 5.0}), list({10.0, 20.0})},
      {"int loads", 8.0, list({2.0, 5.0}), int_loads},
      {"a position beyond the span", 8.0, list({2.0, 9.0}), list({10.0, 20.0})},
      {"a NaN position", 8.0, list({nan, 5.0}), list({10.0, 20.0})},
      {"an infinite load", 8.0, list({2.0, 5.0}), list({inf, 20.0})},
      {"lists of different lengths", 8.0, list({2.0, 5.0}), list({10.0})},
      {"an infinite span", inf, list({2.0}), list({10.0})},
  };
  for (const auto& c : cases) {
    const auto fast = [&] { return me::simply_supported_beam_point_loads(c.L, c.x, c.P); };
    const auto steps = [&] { return me::detail::simply_supported_beam_point_loads_steps(c.L, c.x, c.P); };
    EXPECT_EQ(run_outcome(fast), run_outcome(steps)) << c.name;
    EXPECT_EQ(underflow_runs(fast), underflow_runs(steps)) << c.name;
    EXPECT_EQ(work_trace(fast), work_trace(steps)) << c.name;
  }
}

TEST(CantileverUdl, OutputsAndRefusals) {
  const ProcedureCase<4> cases[] = {
      {"worked example", {3.0, 2000.0, 2e11, 1e-5},
       R"({"R":6000.0,"M_fixed":9000.0,"tip_deflection_mm":10.125,"tip_slope_deg":0.257831007809})"},
      {"upward load", {3.0, -2000.0, 2e11, 1e-5}, refusal("L and w must be a positive number")},
      {"zero I", {3.0, 2000.0, 2e11, 0.0}, refusal("E and I must be a positive number")},
      {"L ** 4 beyond the doubles", {1e80, 2000.0, 2e11, 1e-5}, "Overflow"},
  };
  check_cases(me::cantilever_udl, cases);
}

TEST(CantileverTriangularLoad, OutputsAndRefusals) {
  const ProcedureCase<4> cases[] = {
      {"worked example", {3.0, 6000.0, 2e11, 2e-5},
       R"({"R":9000.0,"M_fixed":9000.0,"tip_deflection_mm":4.05,"tip_slope_deg":0.0966866279283})"},
      {"zero span", {0.0, 6000.0, 2e11, 2e-5}, refusal("L and w must be a positive number")},
      {"infinite E", {3.0, 6000.0, inf, 2e-5}, refusal("E and I must be a positive number")},
      {"(30 E) I underflows to zero", {3.0, 6000.0, 1e-300, 1e-300}, range_left},
  };
  check_cases(me::cantilever_triangular_load, cases);
}

TEST(CantileverPointLoad, OutputsAndRefusals) {
  const ProcedureCase<5> cases[] = {
      {"worked example: a absent is the free end", {2.0, 5000.0, 2e11, 8e-6, none},
       R"({"R":5000.0,"M_fixed":10000.0,"deflection_at_load_mm":8.33333333333,"tip_deflection_mm":8.33333333333,)"
       R"("tip_slope_deg":0.358098621957})"},
      {"load inside the span", {3.0, 4000.0, 7e10, 2e-5, 2.0},
       R"({"R":4000.0,"M_fixed":8000.0,"deflection_at_load_mm":7.61904761905,"tip_deflection_mm":13.3333333333,)"
       R"("tip_slope_deg":0.32740445436})"},
      {"a = L given", {3.0, 4000.0, 7e10, 2e-5, 3.0},
       R"({"R":4000.0,"M_fixed":12000.0,"deflection_at_load_mm":25.7142857143,"tip_deflection_mm":25.7142857143,)"
       R"("tip_slope_deg":0.736660022311})"},
      {"a absent on the same beam", {3.0, 4000.0, 7e10, 2e-5, none},
       R"({"R":4000.0,"M_fixed":12000.0,"deflection_at_load_mm":25.7142857143,"tip_deflection_mm":25.7142857143,)"
       R"("tip_slope_deg":0.736660022311})"},
      {"a beyond the free end", {3.0, 4000.0, 7e10, 2e-5, 4.0},
       refusal("the load position a (from the fixed end) must satisfy 0 < a <= L")},
      {"a = 0", {3.0, 4000.0, 7e10, 2e-5, 0.0},
       refusal("the load position a (from the fixed end) must satisfy 0 < a <= L")},
      {"negative a", {3.0, 4000.0, 7e10, 2e-5, -1.0},
       refusal("the load position a (from the fixed end) must satisfy 0 < a <= L")},
      {"NaN a", {3.0, 4000.0, 7e10, 2e-5, nan},
       refusal("the load position a (from the fixed end) must satisfy 0 < a <= L")},
      {"zero I", {2.0, 5000.0, 2e11, 0.0, none}, refusal("E and I must be a positive number")},
      {"upward load", {2.0, -5000.0, 2e11, 8e-6, none}, refusal("L and P must be a positive number")},
      {"span checked before the position", {0.0, 5000.0, 2e11, 8e-6, 4.0},
       refusal("L and P must be a positive number")},
      {"E and I checked before the position", {3.0, 5000.0, 0.0, 8e-6, 4.0},
       refusal("E and I must be a positive number")},
      {"a ** 3 beyond the doubles", {1e110, 5000.0, 2e11, 8e-6, none}, "Overflow"},
  };
  check_cases(me::cantilever_point_load, cases);
}

TEST(ProppedCantileverUdl, OutputsAndRefusals) {
  const ProcedureCase<4> cases[] = {
      {"worked example", {8.0, 10000.0, 2e11, 1e-4},
       R"({"RA":50000.0,"RB":30000.0,"MA":80000.0,"M_span":45000.0,"x_M_span":5.0,"max_deflection_mm":11.0922170487,)"
       R"("x_max":4.62771867673})"},
      {"zero load", {8.0, 0.0, 2e11, 1e-4}, refusal("L and w must be a positive number")},
      {"NaN I", {8.0, 10000.0, 2e11, nan}, refusal("E and I must be a positive number")},
      {"L ** 4 beyond the doubles", {2e77, 10000.0, 2e11, 1e-4}, "Overflow"},
  };
  check_cases(me::propped_cantilever_udl, cases);
}

TEST(ProppedCantileverPointLoad, OutputsAndRefusals) {
  const ProcedureCase<5> cases[] = {
      {"worked example", {4.0, 16000.0, 2.0, 2e11, 2e-5},
       R"({"RA":11000.0,"RB":5000.0,"MA":12000.0,"M_load":10000.0,"deflection_at_load_mm":2.33333333333})"},
      {"a just past the fixed end", {4.0, 16000.0, 1e-9, 2e11, 2e-5},
       R"({"RA":16000.0,"RB":1.49999999988e-15,"MA":1.5999999994e-05,"M_load":5.999999998e-15,)"
       R"("deflection_at_load_mm":1.33333333258e-27})"},
      {"a just short of the prop", {4.0, 16000.0, 3.999999999, 2e11, 2e-5},
       R"({"RA":5.99999839324e-06,"RB":15999.999994,"MA":8.00000066192e-06,"M_load":1.60000013178e-05,)"
       R"("deflection_at_load_mm":4.00000065926e-18})"},
      {"a = 0", {4.0, 16000.0, 0.0, 2e11, 2e-5},
       refusal("the load position a must lie strictly between the fixed end and the prop (0 < a < L)")},
      {"a = L", {4.0, 16000.0, 4.0, 2e11, 2e-5},
       refusal("the load position a must lie strictly between the fixed end and the prop (0 < a < L)")},
      {"negative a", {4.0, 16000.0, -2.0, 2e11, 2e-5},
       refusal("the load position a must lie strictly between the fixed end and the prop (0 < a < L)")},
      {"a beyond the prop", {4.0, 16000.0, 5.0, 2e11, 2e-5},
       refusal("the load position a must lie strictly between the fixed end and the prop (0 < a < L)")},
      {"zero load", {4.0, 0.0, 2.0, 2e11, 2e-5}, refusal("L and P must be a positive number")},
      {"E and I checked before the position", {4.0, 16000.0, 5.0, 0.0, 2e-5},
       refusal("E and I must be a positive number")},
      {"span checked first", {0.0, 16000.0, 5.0, 0.0, 2e-5}, refusal("L and P must be a positive number")},
      {"L ** 3 beyond the doubles", {1e103, 16000.0, 5e102, 2e11, 2e-5}, range_left},
  };
  check_cases(me::propped_cantilever_point_load, cases);
}

TEST(FixedFixedBeamUdl, OutputsAndRefusals) {
  const ProcedureCase<4> cases[] = {
      {"worked example", {6.0, 12000.0, 2e11, 6e-5},
       R"({"RA":36000.0,"RB":36000.0,"M_end":36000.0,"M_mid":18000.0,"max_deflection_mm":3.375})"},
      {"negative load", {6.0, -12000.0, 2e11, 6e-5}, refusal("L and w must be a positive number")},
      {"zero E", {6.0, 12000.0, 0.0, 6e-5}, refusal("E and I must be a positive number")},
      {"(384 E) I underflows to zero", {6.0, 12000.0, 1e-300, 1e-300}, range_left},
  };
  check_cases(me::fixed_fixed_beam_udl, cases);
}

TEST(FixedFixedBeamPointLoad, OutputsAndRefusals) {
  const ProcedureCase<5> cases[] = {
      {"worked example", {6.0, 30000.0, 2.0, 2e11, 5e-5},
       R"({"RA":22222.2222222,"RB":7777.77777778,"MA":26666.6666667,"MB":13333.3333333,"M_load":17777.7777778,)"
       R"("deflection_at_load_mm":2.37037037037})"},
      {"mirrored load", {6.0, 30000.0, 4.0, 2e11, 5e-5},
       R"({"RA":7777.77777778,"RB":22222.2222222,"MA":13333.3333333,"MB":26666.6666667,"M_load":17777.7777778,)"
       R"("deflection_at_load_mm":2.37037037037})"},
      {"load at midspan", {6.0, 30000.0, 3.0, 2e11, 5e-5},
       R"({"RA":15000.0,"RB":15000.0,"MA":22500.0,"MB":22500.0,"M_load":22500.0,"deflection_at_load_mm":3.375})"},
      {"a = 0", {6.0, 30000.0, 0.0, 2e11, 5e-5},
       refusal("the load position a must lie strictly between the ends (0 < a < L)")},
      {"a = L", {6.0, 30000.0, 6.0, 2e11, 5e-5},
       refusal("the load position a must lie strictly between the ends (0 < a < L)")},
      {"negative a", {6.0, 30000.0, -1.0, 2e11, 5e-5},
       refusal("the load position a must lie strictly between the ends (0 < a < L)")},
      {"NaN a", {6.0, 30000.0, nan, 2e11, 5e-5},
       refusal("the load position a must lie strictly between the ends (0 < a < L)")},
      {"zero load", {6.0, 0.0, 2.0, 2e11, 5e-5}, refusal("L and P must be a positive number")},
      {"E and I checked before the position", {6.0, 30000.0, 0.0, 0.0, 5e-5},
       refusal("E and I must be a positive number")},
      {"L ** 3 beyond the doubles", {1e103, 30000.0, 5e102, 2e11, 5e-5}, range_left},
  };
  check_cases(me::fixed_fixed_beam_point_load, cases);
}

// The worked examples with their inputs in other units of the same kinds.
// The positions and loads of the span with several point loads are plain m
// and kN whatever unit the span is given in.
TEST(Beams, WorkedExamplesInOtherUnits) {
  const RequestCase cases[] = {
      {R"({"key": "simply_supported_beam_udl", "inputs": {"L": "5000 mm", "w": "10 N/mm", "E": "200000 MPa", )"
       R"("I": "4000 cm^4"}})",
       R"(SOLVED [["RA",25000.0,"N"],["RB",25000.0,"N"],["M_max",31250.0,"N*m"],["V_max",25000.0,"N"],)"
       R"(["max_deflection_mm",10.1725260417,""],["end_slope_deg",0.373019397872,""]])"},
      {R"({"key": "simply_supported_beam_point_load", "inputs": {"L": "6 m", "P": "20 kN", "a": "2000 mm", )"
       R"("E": "200 GPa", "I": "80000000 mm^4"}})",
       R"(SOLVED [["RA",13333.3333333,"N"],["RB",6666.66666667,"N"],["M_max",26666.6666667,"N*m"],)"
       R"(["V_max",13333.3333333,"N"],["deflection_at_load_mm",4.44444444444,""],)"
       R"(["max_deflection_mm",4.83849825735,""],["x_max",2.73401367629,"m"]])"},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "8000 mm", "x": "2, 5", "P": "10, 20"}})",
       R"(SOLVED [["RA",15.0,""],["RB",15.0,""],["M_max",45.0,""],["x_Mmax",5.0,"m"],["V_max",15.0,""]])"},
      {R"({"key": "cantilever_udl", "inputs": {"L": "300 cm", "w": "2 kN/m", "E": "200 GPa", "I": "1000 cm^4"}})",
       R"(SOLVED [["R",6000.0,"N"],["M_fixed",9000.0,"N*m"],["tip_deflection_mm",10.125,""],)"
       R"(["tip_slope_deg",0.257831007809,""]])"},
      {R"({"key": "cantilever_triangular_load", "inputs": {"L": "3000 mm", "w": "6 N/mm", "E": "200000 N/mm^2", )"
       R"("I": "2e-5 m^4"}})",
       R"(SOLVED [["R",9000.0,"N"],["M_fixed",9000.0,"N*m"],["tip_deflection_mm",4.05,""],)"
       R"(["tip_slope_deg",0.0966866279283,""]])"},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "2 m", "P": "5 kN", "E": "200 GPa", "I": "800 cm^4"}})",
       R"(SOLVED [["R",5000.0,"N"],["M_fixed",10000.0,"N*m"],["deflection_at_load_mm",8.33333333333,""],)"
       R"(["tip_deflection_mm",8.33333333333,""],["tip_slope_deg",0.358098621957,""]])"},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "3 m", "P": "4 kN", "E": "70 GPa", "I": "2e-5 m^4", )"
       R"("a": "2000 mm"}})",
       R"(SOLVED [["R",4000.0,"N"],["M_fixed",8000.0,"N*m"],["deflection_at_load_mm",7.61904761905,""],)"
       R"(["tip_deflection_mm",13.3333333333,""],["tip_slope_deg",0.32740445436,""]])"},
      {R"({"key": "propped_cantilever_udl", "inputs": {"L": "8 m", "w": "10 kN/m", "E": "200 GPa", )"
       R"("I": "100000000 mm^4"}})",
       R"(SOLVED [["RA",50000.0,"N"],["RB",30000.0,"N"],["MA",80000.0,"N*m"],["M_span",45000.0,"N*m"],)"
       R"(["x_M_span",5.0,"m"],["max_deflection_mm",11.0922170487,""],["x_max",4.62771867673,"m"]])"},
      {R"({"key": "propped_cantilever_point_load", "inputs": {"L": "4000 mm", "P": "16 kN", "a": "200 cm", )"
       R"("E": "200 GPa", "I": "2000 cm^4"}})",
       R"(SOLVED [["RA",11000.0,"N"],["RB",5000.0,"N"],["MA",12000.0,"N*m"],["M_load",10000.0,"N*m"],)"
       R"(["deflection_at_load_mm",2.33333333333,""]])"},
      {R"({"key": "fixed_fixed_beam_udl", "inputs": {"L": "6 m", "w": "12 kN/m", "E": "200000000 kPa", )"
       R"("I": "6000 cm^4"}})",
       R"(SOLVED [["RA",36000.0,"N"],["RB",36000.0,"N"],["M_end",36000.0,"N*m"],["M_mid",18000.0,"N*m"],)"
       R"(["max_deflection_mm",3.375,""]])"},
      {R"({"key": "fixed_fixed_beam_point_load", "inputs": {"L": "6 m", "P": "30000 N", "a": "2 m", "E": "200 GPa", )"
       R"("I": "50000000 mm^4"}})",
       R"(SOLVED [["RA",22222.2222222,"N"],["RB",7777.77777778,"N"],["MA",26666.6666667,"N*m"],)"
       R"(["MB",13333.3333333,"N*m"],["M_load",17777.7777778,"N*m"],["deflection_at_load_mm",2.37037037037,""]])"},
  };
  check_requests(cases);
}

// Each validation message in the order the checks run: every request but
// the last of a capability also breaks the checks that come later.
TEST(Beams, RefusalsReadAsTheCapabilitysMessage) {
  const RequestCase cases[] = {
      {R"({"key": "simply_supported_beam_udl", "inputs": {"L": "-5 m", "w": "10 kN/m", "E": "200 GPa", )"
       R"("I": "4e-5 m^4"}})",
       "INVALID_INPUT Simply supported beam with a uniformly distributed load: L and w must be a positive number."},
      {R"({"key": "simply_supported_beam_udl", "inputs": {"L": "5 m", "w": "10 kN/m", "E": "200 GPa", "I": "0 m^4"}})",
       "INVALID_INPUT Simply supported beam with a uniformly distributed load: E and I must be a positive number."},
      {R"({"key": "simply_supported_beam_point_load", "inputs": {"L": "6 m", "P": "0 kN", "a": "7 m", )"
       R"("E": "200 GPa", "I": "8e-5 m^4"}})",
       "INVALID_INPUT Simply supported beam with a point load: L and P must be a positive number."},
      {R"({"key": "simply_supported_beam_point_load", "inputs": {"L": "6 m", "P": "20 kN", "a": "7 m", )"
       R"("E": "0 GPa", "I": "8e-5 m^4"}})",
       "INVALID_INPUT Simply supported beam with a point load: E and I must be a positive number."},
      {R"({"key": "simply_supported_beam_point_load", "inputs": {"L": "6 m", "P": "20 kN", "a": "6 m", )"
       R"("E": "200 GPa", "I": "8e-5 m^4"}})",
       "INVALID_INPUT Simply supported beam with a point load: the load position a must lie strictly between the "
       "supports (0 < a < L)."},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "0 m", "x": "2, 5", "P": "10"}})",
       "INVALID_INPUT Simply supported beam with several point loads: the span L must be a positive number."},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "8 m", "x": "2, 5", "P": "10"}})",
       "INVALID_INPUT Simply supported beam with several point loads: x and P must have the same number of entries."},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "8 m", "x": "2, 9", "P": "10, -20"}})",
       "INVALID_INPUT Simply supported beam with several point loads: every load position must lie on the span (0 <= x "
       "<= L)."},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "8 m", "x": "2, 5", "P": "10, 0"}})",
       "INVALID_INPUT Simply supported beam with several point loads: every load must be positive (downward)."},
      {R"({"key": "cantilever_udl", "inputs": {"L": "3 m", "w": "-2 kN/m", "E": "200 GPa", "I": "1e-5 m^4"}})",
       "INVALID_INPUT Cantilever with a uniformly distributed load: L and w must be a positive number."},
      {R"({"key": "cantilever_udl", "inputs": {"L": "3 m", "w": "2 kN/m", "E": "-200 GPa", "I": "1e-5 m^4"}})",
       "INVALID_INPUT Cantilever with a uniformly distributed load: E and I must be a positive number."},
      {R"({"key": "cantilever_triangular_load", "inputs": {"L": "0 m", "w": "6 kN/m", "E": "200 GPa", )"
       R"("I": "2e-5 m^4"}})",
       "INVALID_INPUT Cantilever with a triangular (linearly varying) load: L and w must be a positive number."},
      {R"({"key": "cantilever_triangular_load", "inputs": {"L": "3 m", "w": "6 kN/m", "E": "0 GPa", "I": "2e-5 m^4"}})",
       "INVALID_INPUT Cantilever with a triangular (linearly varying) load: E and I must be a positive number."},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "0 m", "P": "4 kN", "E": "70 GPa", "I": "2e-5 m^4", )"
       R"("a": "4 m"}})",
       "INVALID_INPUT Cantilever with a point load: L and P must be a positive number."},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "3 m", "P": "4 kN", "E": "70 GPa", "I": "0 m^4", )"
       R"("a": "4 m"}})",
       "INVALID_INPUT Cantilever with a point load: E and I must be a positive number."},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "3 m", "P": "4 kN", "E": "70 GPa", "I": "2e-5 m^4", )"
       R"("a": "4 m"}})",
       "INVALID_INPUT Cantilever with a point load: the load position a (from the fixed end) must satisfy 0 < a <= L."},
      {R"({"key": "propped_cantilever_udl", "inputs": {"L": "8 m", "w": "0 kN/m", "E": "200 GPa", "I": "1e-4 m^4"}})",
       "INVALID_INPUT Propped cantilever with a uniformly distributed load: L and w must be a positive number."},
      {R"({"key": "propped_cantilever_udl", "inputs": {"L": "8 m", "w": "10 kN/m", "E": "200 GPa", "I": "-1e-4 m^4"}})",
       "INVALID_INPUT Propped cantilever with a uniformly distributed load: E and I must be a positive number."},
      {R"({"key": "propped_cantilever_point_load", "inputs": {"L": "0 m", "P": "16 kN", "a": "5 m", "E": "0 GPa", )"
       R"("I": "2e-5 m^4"}})",
       "INVALID_INPUT Propped cantilever with a point load: L and P must be a positive number."},
      {R"({"key": "propped_cantilever_point_load", "inputs": {"L": "4 m", "P": "16 kN", "a": "5 m", "E": "0 GPa", )"
       R"("I": "2e-5 m^4"}})",
       "INVALID_INPUT Propped cantilever with a point load: E and I must be a positive number."},
      {R"({"key": "propped_cantilever_point_load", "inputs": {"L": "4 m", "P": "16 kN", "a": "4 m", "E": "200 GPa", )"
       R"("I": "2e-5 m^4"}})",
       "INVALID_INPUT Propped cantilever with a point load: the load position a must lie strictly between the fixed "
       "end and the prop (0 < a < L)."},
      {R"({"key": "fixed_fixed_beam_udl", "inputs": {"L": "0 m", "w": "12 kN/m", "E": "200 GPa", "I": "6e-5 m^4"}})",
       "INVALID_INPUT Fixed-fixed (built-in) beam with a uniformly distributed load: L and w must be a positive "
       "number."},
      {R"({"key": "fixed_fixed_beam_udl", "inputs": {"L": "6 m", "w": "12 kN/m", "E": "0 GPa", "I": "6e-5 m^4"}})",
       "INVALID_INPUT Fixed-fixed (built-in) beam with a uniformly distributed load: E and I must be a positive "
       "number."},
      {R"({"key": "fixed_fixed_beam_point_load", "inputs": {"L": "6 m", "P": "-30 kN", "a": "0 m", "E": "200 GPa", )"
       R"("I": "5e-5 m^4"}})",
       "INVALID_INPUT Fixed-fixed (built-in) beam with a point load: L and P must be a positive number."},
      {R"({"key": "fixed_fixed_beam_point_load", "inputs": {"L": "6 m", "P": "30 kN", "a": "0 m", "E": "0 GPa", )"
       R"("I": "5e-5 m^4"}})",
       "INVALID_INPUT Fixed-fixed (built-in) beam with a point load: E and I must be a positive number."},
      {R"({"key": "fixed_fixed_beam_point_load", "inputs": {"L": "6 m", "P": "30 kN", "a": "0 m", "E": "200 GPa", )"
       R"("I": "5e-5 m^4"}})",
       "INVALID_INPUT Fixed-fixed (built-in) beam with a point load: the load position a must lie strictly between the "
       "ends (0 < a < L)."},
  };
  check_requests(cases);
}

// The worked examples with every force-like input (loads and Young's
// modulus) scaled by 1e100 and 1e-100; the span with several point loads
// scales its positions as well. Deflections and slopes depend only on ratios
// and stay those of the worked example; forces and moments scale with the
// loads; nothing underflows on the way.
TEST(Beams, ScaledExamplesKeepTheirRatios) {
  const RequestCase cases[] = {
      {R"({"key": "simply_supported_beam_udl", "inputs": {"L": "5.0", "w": "1e+104", "E": "2e+111", "I": "4e-05"}})",
       R"(SOLVED [["RA",2.5e+104,"N"],["RB",2.5e+104,"N"],["M_max",3.125e+104,"N*m"],["V_max",2.5e+104,"N"],)"
       R"(["max_deflection_mm",10.1725260417,""],["end_slope_deg",0.373019397872,""]])"},
      {R"({"key": "simply_supported_beam_point_load", "inputs": {"L": "6.0", "P": "2e+104", "a": "2.0", )"
       R"("E": "2e+111", "I": "8e-05"}})",
       R"(SOLVED [["RA",1.33333333333e+104,"N"],["RB",6.66666666667e+103,"N"],["M_max",2.66666666667e+104,"N*m"],)"
       R"(["V_max",1.33333333333e+104,"N"],["deflection_at_load_mm",4.44444444444,""],)"
       R"(["max_deflection_mm",4.83849825735,""],["x_max",2.73401367629,"m"]])"},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "8e+100", "x": "2e+100, 5e+100", )"
       R"("P": "1e+101, 2e+101"}})",
       R"(SOLVED [["RA",1.5e+101,""],["RB",1.5e+101,""],["M_max",4.5e+201,""],["x_Mmax",5e+100,"m"],)"
       R"(["V_max",1.5e+101,""]])"},
      {R"({"key": "cantilever_udl", "inputs": {"L": "3.0", "w": "2e+103", "E": "2e+111", "I": "1e-05"}})",
       R"(SOLVED [["R",6e+103,"N"],["M_fixed",9e+103,"N*m"],["tip_deflection_mm",10.125,""],)"
       R"(["tip_slope_deg",0.257831007809,""]])"},
      {R"({"key": "cantilever_triangular_load", "inputs": {"L": "3.0", "w": "6e+103", "E": "2e+111", "I": "2e-05"}})",
       R"(SOLVED [["R",9e+103,"N"],["M_fixed",9e+103,"N*m"],["tip_deflection_mm",4.05,""],)"
       R"(["tip_slope_deg",0.0966866279283,""]])"},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "3.0", "P": "4e+103", "E": "7e+110", "I": "2e-05", )"
       R"("a": "2.0"}})",
       R"(SOLVED [["R",4e+103,"N"],["M_fixed",8e+103,"N*m"],["deflection_at_load_mm",7.61904761905,""],)"
       R"(["tip_deflection_mm",13.3333333333,""],["tip_slope_deg",0.32740445436,""]])"},
      {R"({"key": "propped_cantilever_udl", "inputs": {"L": "8.0", "w": "1e+104", "E": "2e+111", "I": "0.0001"}})",
       R"(SOLVED [["RA",5e+104,"N"],["RB",3e+104,"N"],["MA",8e+104,"N*m"],["M_span",4.5e+104,"N*m"],)"
       R"(["x_M_span",5.0,"m"],["max_deflection_mm",11.0922170487,""],["x_max",4.62771867673,"m"]])"},
      {R"({"key": "propped_cantilever_point_load", "inputs": {"L": "4.0", "P": "1.6e+104", "a": "2.0", )"
       R"("E": "2e+111", "I": "2e-05"}})",
       R"(SOLVED [["RA",1.1e+104,"N"],["RB",5e+103,"N"],["MA",1.2e+104,"N*m"],["M_load",1e+104,"N*m"],)"
       R"(["deflection_at_load_mm",2.33333333333,""]])"},
      {R"({"key": "fixed_fixed_beam_udl", "inputs": {"L": "6.0", "w": "1.2e+104", "E": "2e+111", "I": "6e-05"}})",
       R"(SOLVED [["RA",3.6e+104,"N"],["RB",3.6e+104,"N"],["M_end",3.6e+104,"N*m"],["M_mid",1.8e+104,"N*m"],)"
       R"(["max_deflection_mm",3.375,""]])"},
      {R"({"key": "fixed_fixed_beam_point_load", "inputs": {"L": "6.0", "P": "3.0000000000000003e+104", "a": "2.0", )"
       R"("E": "2e+111", "I": "5e-05"}})",
       R"(SOLVED [["RA",2.22222222222e+104,"N"],["RB",7.77777777778e+103,"N"],["MA",2.66666666667e+104,"N*m"],)"
       R"(["MB",1.33333333333e+104,"N*m"],["M_load",1.77777777778e+104,"N*m"],)"
       R"(["deflection_at_load_mm",2.37037037037,""]])"},
      {R"({"key": "simply_supported_beam_udl", "inputs": {"L": "5.0", "w": "1.0000000000000001e-96", "E": "2e-89", )"
       R"("I": "4e-05"}})",
       R"(SOLVED [["RA",2.5e-96,"N"],["RB",2.5e-96,"N"],["M_max",3.125e-96,"N*m"],["V_max",2.5e-96,"N"],)"
       R"(["max_deflection_mm",10.1725260417,""],["end_slope_deg",0.373019397872,""]])"},
      {R"({"key": "simply_supported_beam_point_load", "inputs": {"L": "6.0", "P": "2.0000000000000002e-96", )"
       R"("a": "2.0", "E": "2e-89", "I": "8e-05"}})",
       R"(SOLVED [["RA",1.33333333333e-96,"N"],["RB",6.66666666667e-97,"N"],["M_max",2.66666666667e-96,"N*m"],)"
       R"(["V_max",1.33333333333e-96,"N"],["deflection_at_load_mm",4.44444444444,""],)"
       R"(["max_deflection_mm",4.83849825735,""],["x_max",2.73401367629,"m"]])"},
      {R"({"key": "simply_supported_beam_point_loads", "inputs": {"L": "8e-100", "x": "2e-100, 5e-100", )"
       R"("P": "1e-99, 2e-99"}})",
       R"(SOLVED [["RA",1.5e-99,""],["RB",1.5e-99,""],["M_max",4.5e-199,""],["x_Mmax",5e-100,"m"],)"
       R"(["V_max",1.5e-99,""]])"},
      {R"({"key": "cantilever_udl", "inputs": {"L": "3.0", "w": "2e-97", "E": "2e-89", "I": "1e-05"}})",
       R"(SOLVED [["R",6e-97,"N"],["M_fixed",9e-97,"N*m"],["tip_deflection_mm",10.125,""],)"
       R"(["tip_slope_deg",0.257831007809,""]])"},
      {R"({"key": "cantilever_triangular_load", "inputs": {"L": "3.0", "w": "6e-97", "E": "2e-89", "I": "2e-05"}})",
       R"(SOLVED [["R",9e-97,"N"],["M_fixed",9e-97,"N*m"],["tip_deflection_mm",4.05,""],)"
       R"(["tip_slope_deg",0.0966866279283,""]])"},
      {R"({"key": "cantilever_point_load", "inputs": {"L": "3.0", "P": "4e-97", "E": "7e-90", "I": "2e-05", )"
       R"("a": "2.0"}})",
       R"(SOLVED [["R",4e-97,"N"],["M_fixed",8e-97,"N*m"],["deflection_at_load_mm",7.61904761905,""],)"
       R"(["tip_deflection_mm",13.3333333333,""],["tip_slope_deg",0.32740445436,""]])"},
      {R"({"key": "propped_cantilever_udl", "inputs": {"L": "8.0", "w": "1.0000000000000001e-96", "E": "2e-89", )"
       R"("I": "0.0001"}})",
       R"(SOLVED [["RA",5e-96,"N"],["RB",3e-96,"N"],["MA",8e-96,"N*m"],["M_span",4.5e-96,"N*m"],)"
       R"(["x_M_span",5.0,"m"],["max_deflection_mm",11.0922170487,""],["x_max",4.62771867673,"m"]])"},
      {R"({"key": "propped_cantilever_point_load", "inputs": {"L": "4.0", "P": "1.6e-96", "a": "2.0", "E": "2e-89", )"
       R"("I": "2e-05"}})",
       R"(SOLVED [["RA",1.1e-96,"N"],["RB",5e-97,"N"],["MA",1.2e-96,"N*m"],["M_load",1e-96,"N*m"],)"
       R"(["deflection_at_load_mm",2.33333333333,""]])"},
      {R"({"key": "fixed_fixed_beam_udl", "inputs": {"L": "6.0", "w": "1.2e-96", "E": "2e-89", "I": "6e-05"}})",
       R"(SOLVED [["RA",3.6e-96,"N"],["RB",3.6e-96,"N"],["M_end",3.6e-96,"N*m"],["M_mid",1.8e-96,"N*m"],)"
       R"(["max_deflection_mm",3.375,""]])"},
      {R"({"key": "fixed_fixed_beam_point_load", "inputs": {"L": "6.0", "P": "3e-96", "a": "2.0", "E": "2e-89", )"
       R"("I": "5e-05"}})",
       R"(SOLVED [["RA",2.22222222222e-96,"N"],["RB",7.77777777778e-97,"N"],["MA",2.66666666667e-96,"N*m"],)"
       R"(["MB",1.33333333333e-96,"N*m"],["M_load",1.77777777778e-96,"N*m"],)"
       R"(["deflection_at_load_mm",2.37037037037,""]])"},
  };
  check_requests(cases);
}

}  // namespace
