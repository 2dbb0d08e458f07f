// The structural analysis bodies called directly: the dense solver, the truss
// reader and the truss and continuous-beam procedures, with their worked
// examples and every refusal in the order the checks run. Expected numbers
// were recomputed in CPython 3 with the same float operations in the same
// order (and the same 12-digit rounding); the textbook values agree (truss:
// 10/3 and 10*sqrt(13)/6 kN; beam: wL^2/8 over two equal spans).
#include "model/procedures/structures.hpp"
#include "model/tests/procedure_outcome.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/runtime/work.hpp"

namespace {

using ov::rt::Items;
using ov::rt::ScriptError;
using ov::rt::ScriptResult;
using ov::rt::ScriptValue;
using ov::rt::Val;

// Expected text of the refusal for a singular system, shared by the solver, truss and beam cases;
// each case compares it with outcome() of the result as text.
const std::string singular =
    ScriptError::value("the structure is unstable or not statically determinate (singular equilibrium equations)")
        .debug_text();

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// A list of rows of ints.
Val int_mat(std::initializer_list<std::initializer_list<std::int64_t>> rows) {
  // Entries are built with ScriptValue::from_int, so they stay ints; matrix() turns its numbers
  // into floats, as the unchanged-arguments check below shows with 0 printed as 0.0.
  Items items;
  for (const auto& row : rows) {
    Items entries;
    // Each row becomes its own list, so a row shorter or longer than the others reaches the
    // procedure as written.
    for (std::int64_t v : row) entries.push_back(ScriptValue::from_int(v));
    items.push_back(ov::rt::new_list(std::move(entries)));
  }
  // An empty initializer gives an empty outer list.
  return ov::rt::new_list(std::move(items));
}

// A list of edges, each a tuple of node-name texts, as an edge input arrives.
Val edges(std::initializer_list<std::initializer_list<const char*>> written) {
  // Each member is a tuple of strs, so the procedures get node numbers as texts and must read them
  // themselves, as ParseTruss.NodeNumbersReadAsIntReadsThem checks.
  Items items;
  for (const auto& edge : written) {
    Items parts;
    // Every part of a member is kept, so a member of three texts reaches the reader and can be
    // refused.
    for (const char* part : edge) parts.push_back(ov::rt::new_str(part));
    items.push_back(ov::rt::new_tuple(std::move(parts)));
  }
  return ov::rt::new_list(std::move(items));
}

// n nodes along a parabola, no two at the same place.
Val node_rows(int n) {
  // Node i stands at (i, i*i); for n = 3 that is (0,0), (1,1), (2,4). Since the x values differ,
  // no two nodes coincide.
  Items items;
  // Used for the 30- and 31-node cases, so only the node count decides whether the node check
  // passes.
  for (int i = 0; i < n; ++i) items.push_back(list({double(i), double(i * i)}));
  return ov::rt::new_list(std::move(items));
}

// A faster form of a body against its steps through the runtime: the same
// result or error, the same count and the same exceeded flag under every
// work budget up to the steps' whole count and without a limit, and without
// a limit the same range note, also with underflowed results standing as
// the lower or the upper end of their interval.
void expect_steps_taken(const char* name, const std::function<ScriptResult()>& fast,
                        const std::function<ScriptResult()>& steps) {
  // Runs one body under one budget and folds the outcome, the work count, the exceeded flag and,
  // without a limit, the range note into one string, so a single comparison covers them all.
  const auto run = [](const std::function<ScriptResult()>& body, std::uint64_t budget) {
    // Taken before the body runs, so a note left by an earlier run is not reported for this body.
    ov::rt::take_range_left();
    const std::uint64_t start = ov::rt::work_counter();
    ScriptResult result;
    {
      // The budget lives only inside this block, so it has ended before the count and the exceeded
      // flag are read.
      ov::rt::WorkBudget limit(budget);
      result = body();
    }
    const std::string noted =
        budget == ov::rt::no_work_limit ? " noted " + std::to_string(ov::rt::take_range_left()) : "";
    return outcome(result) + " counted " + std::to_string(ov::rt::work_counter() - start) + " exceeded " +
           std::to_string(ov::rt::take_work_exceeded()) + noted;
  };
  // Runs the steps form once, under whatever budget is already current, to learn how many work
  // units its whole run counts.
  const std::uint64_t whole = [&] {
    const std::uint64_t start = ov::rt::work_counter();
    (void)steps();
    return ov::rt::work_counter() - start;
  }();
  // Budgets 0 through whole+1 are limited and the last pass, whole+2, means no limit. For whole =
  // 5 that gives limited budgets 0 to 6, then an unlimited run.
  for (std::uint64_t budget = 0; budget <= whole + 2; ++budget) {
    const std::uint64_t given = budget == whole + 2 ? ov::rt::no_work_limit : budget;
    // The name and the budget in the message show which case and which limit first gave different
    // strings.
    EXPECT_EQ(run(fast, given), run(steps, given)) << name << ", budget " << given;
  }
  // Compared once more with underflowed results standing at either end of their interval, as the
  // comment above describes.
  EXPECT_EQ(underflow_runs(fast), underflow_runs(steps)) << name;
}

// ---------------------------------------------------------------------------
// Linear solver

TEST(SolveLinearSystem, SolutionsAndFailures) {
  // Each case holds a name, the matrix and right-hand side, and the expected outcome text. In the
  // first case, 2x+y=3 and x+3y=5 give x=0.8 and y=1.4.
  const ProcedureCase<2> cases[] = {
      {"2 by 2", {matrix({{2.0, 1.0}, {1.0, 3.0}}), list({3.0, 5.0})}, "[0.8,1.4]"},
      {"zero on the diagonal swaps rows", {matrix({{0.0, 1.0}, {1.0, 0.0}}), list({2.0, 3.0})}, "[3.0,2.0]"},
      {"int system pivots on row 1",
       {int_mat({{1, 2}, {3, 4}}), ov::rt::new_list({ScriptValue::from_int(5), ScriptValue::from_int(6)})},
       "[-3.9999999999999987,4.499999999999999]"},
      {"dependent rows fail at column 1", {matrix({{1.0, 2.0}, {2.0, 4.0}}), list({1.0, 2.0})}, singular},
      {"all zeros fail before any division", {matrix({{0.0, 0.0}, {0.0, 0.0}}), list({1.0, 1.0})}, singular},
      {"threshold is relative to the largest entry", {matrix({{1e-13, 0.0}, {0.0, 1e-13}}), list({1.0, 1.0})},
       "[10000000000000.0,10000000000000.0]"},
      // With the right-hand side in the scale the threshold would be 1e-2 and
      // this system would count as singular.
      {"right-hand side is not in the scale", {matrix({{1e-13}}), list({1e10})}, "[1e+23]"},
      // Both rows have magnitude 1 in column 0; taking row 1 as pivot would
      // give -0.033333333333333354.
      {"first of equal pivots", {matrix({{1.0, 0.2}, {-1.0, 0.1}}), list({0.3, 0.2})},
       "[-0.033333333333333326,1.6666666666666665]"},
      {"1 by 1", {matrix({{4.0}}), list({2.0})}, "[0.5]"},
      {"infinite entry makes the threshold infinite", {matrix({{inf, 0.0}, {0.0, 1.0}}), list({1.0, 1.0})}, singular},
      {"short right-hand side", {matrix({{1.0, 0.0}, {0.0, 1.0}}), list({1.0})}, "Index"},
      {"empty matrix", {matrix({}), list({})}, refusal("min() arg is an empty sequence")},
  };
  // check_cases calls the solver on each case's two arguments and compares outcome() with the
  // expected text under the case name.
  check_cases(me::solve_linear_system, cases);
}

// The solver on doubles against its steps through the runtime: the same
// solution or error, the same count and the same exceeded flag under every
// work budget up to the whole count and without a limit, for float systems
// and for the inputs the doubles leave to the runtime.
TEST(SolveLinearSystem, DoublesTakeTheRuntimeSteps) {
  // A name, the matrix A and the right-hand side b for one comparison.
  struct Case {
    const char* name;
    Val A;
    Val b;
  };
  // The cases mix ordinary systems with NaN, infinite, overflowing, underflowing, int, tuple and
  // mis-shaped inputs, so both paths must agree on results and also on errors.
  const Case cases[] = {
      {"3 by 3 with row swaps", matrix({{1.0, 2.0, -1.0}, {4.0, 0.5, 3.0}, {-2.0, 7.0, 0.25}}), list({1.0, -2.0, 3.0})},
      {"a zero factor skips a row", matrix({{2.0, 1.0, 0.0}, {0.0, 3.0, 1.0}, {1.0, 0.0, 4.0}}), list({1.0, 2.0, 3.0})},
      {"first of equal pivots", matrix({{1.0, 0.2}, {-1.0, 0.1}}), list({0.3, 0.2})},
      {"singular at column 1", matrix({{1.0, 2.0}, {2.0, 4.0}}), list({1.0, 2.0})},
      {"all zeros", matrix({{0.0, 0.0}, {0.0, 0.0}}), list({1.0, 1.0})},
      {"NaN scale passes a zero pivot", matrix({{nan, 0.0}, {0.0, 0.0}}), list({1.0, 1.0})},
      {"NaN entry later", matrix({{1.0, 2.0}, {nan, 4.0}}), list({1.0, 1.0})},
      {"infinite entry", matrix({{inf, 0.0}, {0.0, 1.0}}), list({1.0, 1.0})},
      {"terms that overflow fsum", matrix({{1.0, 1e308, 1e308}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}),
       list({0.0, 1e308, 1e308})},
      {"negative zero factor", matrix({{2.0, 1.0}, {-0.0, 1.0}}), list({1.0, 1.0})},
      {"products below the doubles", matrix({{1.0, 1e-200}, {1e-200, 1.0}}), list({1.0, 1.0})},
      {"products above the doubles", matrix({{1e-200, 1e200}, {1e200, 1.0}}), list({1.0, 1.0})},
      // f * b[0] is 1e-310: the solution moves with what stands for it.
      {"a product below the doubles the solution depends on", matrix({{1.0, 1.0}, {1e-10, 1.0}}),
       list({1e-300, 1e-305})},
      {"longer right-hand side", matrix({{4.0}}), list({2.0, 9.0})},
      {"short right-hand side", matrix({{1.0, 0.0}, {0.0, 1.0}}), list({1.0})},
      {"an int entry",
       ov::rt::new_list({list({1.0, 2.0}), ov::rt::new_list({ScriptValue::from_int(3), ScriptValue::from_float(4.0)})}),
       list({5.0, 6.0})},
      {"a long row", matrix({{1.0, 2.0, 3.0}, {3.0, 4.0, 5.0}}), list({5.0, 6.0})},
      {"a tuple row",
       ov::rt::new_list(
           {list({1.0, 0.0}), ov::rt::new_tuple({ScriptValue::from_float(0.0), ScriptValue::from_float(1.0)})}),
       list({1.0, 2.0})},
      {"empty", matrix({}), list({})},
  };
  // The fast solver and the detail steps form get the same A and b. The lambdas capture c by
  // reference, and c lives through each call.
  for (const Case& c : cases) {
    expect_steps_taken(c.name, [&] { return me::solve_linear_system(c.A, c.b); },
                       [&] { return me::detail::solve_linear_system_steps(c.A, c.b); });
  }
}

// ---------------------------------------------------------------------------
// Truss reader

TEST(ParseTruss, WorkedExampleBecomesIndices) {
  // Nodes are numbered from 1 in the input. The reader gives 0-based indices: members 1-2 become
  // [0,1], pin 1 becomes 0 and roller 2 becomes 1.
  const Val nodes = matrix({{0, 0}, {4, 0}, {2, 3}});
  const Val members = edges({{"1", "2"}, {"2", "3"}, {"3", "1"}});
  // The node number in a load row becomes an index, 3 becoming 2, while Fx and Fy stay floats.
  const Val loads = matrix({{3, 0, -10}, {3, 1, 0}});
  // The five parts come back in argument order: points, member index pairs, pin, roller and loads.
  EXPECT_EQ(outcome(me::parse_truss(nodes, members, Val(1), Val(2), loads)),
            "[[[0.0,0.0],[4.0,0.0],[2.0,3.0]],[[0,1],[1,2],[2,0]],0,1,[[2,0.0,-10.0],[2,1.0,0.0]]]");
  // The arguments are read, never changed.
  EXPECT_EQ(outcome(nodes), "[[0.0,0.0],[4.0,0.0],[2.0,3.0]]");
  // The member ends are still the texts passed in.
  EXPECT_EQ(outcome(members), R"([["1","2"],["2","3"],["3","1"]])");
  EXPECT_EQ(outcome(loads), "[[3.0,0.0,-10.0],[3.0,1.0,0.0]]");
}

// ---------------------------------------------------------------------------
// Truss member forces

TEST(TrussMemberForces, OutputsAndRefusals) {
  // Apex at (2,3) over a 4 m base. Each sloped member is sqrt(13) m long, which the worked values
  // rest on.
  const Val triangle = matrix({{0, 0}, {4, 0}, {2, 3}});
  const Val three_members = edges({{"1", "2"}, {"2", "3"}, {"3", "1"}});
  const Val down_at_3 = matrix({{3, 0, -10}});
  // Each refusal text is shared by every case that fails the same check.
  const std::string nodes_message = refusal("give 3 to 30 nodes as rows 'x y' (m)");
  const std::string pair_message = refusal("members are pairs of node numbers, e.g. 1-2");
  const std::string loads_message = refusal("each load is a row 'node Fx Fy' (kN)");
  const std::string supports_message = refusal("the pin and the roller must be two different nodes");
  // A 10 kN load down at the apex gives 5 kN at each support. The sloped member's vertical share
  // is 3/sqrt(13), so its force is 5*sqrt(13)/3 = 6.00925212577 in compression, and the bottom
  // chord carries 3.33333333333 in tension.
  const std::string worked =
      R"({"forces_kN":[3.33333333333,-6.00925212577,-6.00925212577],"pin_Rx_kN":0.0,"pin_Ry_kN":5.0,)"
      R"("roller_Ry_kN":5.0,"max_tension_kN":3.33333333333,"max_compression_kN":6.00925212577})";
  // The refusals are listed in the order the checks run: node rows, member shape, member ends,
  // lengths, repeats, supports, loads, determinacy and the solve. A 30-node truss passes the node
  // check and fails determinacy because 3 + 3 is not 60.
  const ProcedureCase<5> cases[] = {
      {"horizontal load", {triangle, three_members, Val(1), Val(2), matrix({{3, 5, 0}})},
       R"({"forces_kN":[2.5,-4.50693909433,4.50693909433],"pin_Rx_kN":-5.0,"pin_Ry_kN":-3.75,)"
       R"("roller_Ry_kN":3.75,"max_tension_kN":4.50693909433,"max_compression_kN":4.50693909433})"},
      {"member written the other way round", {triangle, edges({{"1", "2"}, {"2", "3"}, {"1", "3"}}), Val(1), Val(2),
       down_at_3}, worked},
      {"two loads on one node add up", {triangle, three_members, Val(1), Val(2), matrix({{3, 0, -4}, {3, 0, -6}})},
       worked},
      {"all loads zero", {triangle, three_members, Val(1), Val(2), matrix({{3, 0, 0}})},
       R"({"forces_kN":[0.0,0.0,0.0],"pin_Rx_kN":0.0,"pin_Ry_kN":0.0,"roller_Ry_kN":0.0,)"
       R"("max_tension_kN":0.0,"max_compression_kN":0.0})"},

      {"two nodes", {matrix({{0, 0}, {4, 0}}), three_members, Val(1), Val(2), down_at_3}, nodes_message},
      {"31 nodes", {node_rows(31), three_members, Val(1), Val(2), down_at_3}, nodes_message},
      {"a node row of three numbers", {matrix({{0, 0}, {4, 0, 1}, {2, 3}}), three_members, Val(1), Val(2), down_at_3},
       nodes_message},
      {"a node row of one number", {matrix({{0, 0}, {4}, {2, 3}}), three_members, Val(1), Val(2), down_at_3},
       nodes_message},
      {"30 nodes pass the node check", {node_rows(30), three_members, Val(1), Val(2), down_at_3},
       refusal("not statically determinate: 3 members + 3 reactions must equal 2 x 30 joint equations")},
      {"member with a weight", {triangle, edges({{"1", "2", "5"}, {"2", "3", "5"}, {"3", "1", "5"}}), Val(1), Val(2),
       down_at_3}, pair_message},
      {"end that is not a number", {triangle, edges({{"a", "2"}, {"2", "3"}, {"3", "1"}}), Val(1), Val(2), down_at_3},
       pair_message},
      {"end that is not whole", {triangle, edges({{"1.5", "2"}, {"2", "3"}, {"3", "1"}}), Val(1), Val(2), down_at_3},
       pair_message},
      {"member 1-1", {triangle, edges({{"1", "1"}, {"2", "3"}, {"3", "1"}}), Val(1), Val(2), down_at_3},
       refusal("member 1-1 does not join two different nodes")},
      {"member to node 4 of 3", {triangle, edges({{"1", "2"}, {"1", "4"}, {"3", "1"}}), Val(1), Val(2), down_at_3},
       refusal("member 1-4 does not join two different nodes")},
      {"member from node 0, quoted as written", {triangle, edges({{"0", "2"}, {"2", "3"}, {"3", "1"}}), Val(1), Val(2),
       down_at_3}, refusal("member 0-2 does not join two different nodes")},
      {"zero length", {matrix({{0, 0}, {0, 0}, {2, 3}}), three_members, Val(1), Val(2), down_at_3},
       refusal("a member has zero length")},
      {"same member both ways", {triangle, edges({{"1", "2"}, {"2", "3"}, {"2", "1"}}), Val(1), Val(2), down_at_3},
       refusal("a member is listed twice")},
      {"repeat found only after every member passed", {triangle, edges({{"1", "2"}, {"2", "1"}, {"3", "3"}}), Val(1),
       Val(2), down_at_3}, refusal("member 3-3 does not join two different nodes")},
      {"pin equals roller", {triangle, three_members, Val(2), Val(2), down_at_3}, supports_message},
      {"roller beyond the nodes", {triangle, three_members, Val(1), Val(4), down_at_3}, supports_message},
      {"load row of two numbers", {triangle, three_members, Val(1), Val(2), matrix({{3, 0}})}, loads_message},
      {"load on node 2.5", {triangle, three_members, Val(1), Val(2), matrix({{2.5, 0, -10}})}, loads_message},
      {"load on node 4 of 3", {triangle, three_members, Val(1), Val(2), matrix({{4, 0, -10}})}, loads_message},
      {"load on a NaN node", {triangle, three_members, Val(1), Val(2), matrix({{nan, 0, -10}})},
       refusal("cannot convert float NaN to integer")},
      {"bad member reported before bad load", {triangle, edges({{"1", "1"}, {"2", "3"}, {"3", "1"}}), Val(1), Val(2),
       matrix({{4, 0, -10}})}, refusal("member 1-1 does not join two different nodes")},
      {"two members on three nodes", {triangle, edges({{"1", "2"}, {"2", "3"}}), Val(1), Val(2), down_at_3},
       refusal("not statically determinate: 2 members + 3 reactions must equal 2 x 3 joint equations")},
      {"three nodes on a line", {matrix({{0, 0}, {1, 0}, {2, 0}}), three_members, Val(1), Val(3), matrix({{2, 0, -1}})},
       singular},
  };
  // Same harness as the solver, with five arguments per case.
  check_cases(me::truss_member_forces, cases);
}

// A member's end read as int() reads it, whatever the text.
TEST(ParseTruss, NodeNumbersReadAsIntReadsThem) {
  // The ends cover zero, leading zeros, values past 64 bits, spaces, signs, underscores, decimal
  // and empty text, non-ASCII digit texts, floats, NaN, an int and an error value.
  const Val ends[] = {
      ov::rt::new_str("1"), ov::rt::new_str("30"), ov::rt::new_str("007"), ov::rt::new_str("0"),
      ov::rt::new_str("123456789012345678"), ov::rt::new_str("1234567890123456789"),
      ov::rt::new_str("99999999999999999999"), ov::rt::new_str(" 1"), ov::rt::new_str("2 "), ov::rt::new_str("+3"),
      ov::rt::new_str("-4"), ov::rt::new_str("1_0"), ov::rt::new_str("1.5"), ov::rt::new_str(""),
      ov::rt::new_str("a"), ov::rt::new_str("\u0661\u0662"), ov::rt::new_str("\uff17"), Val(2.0), Val(2.5), Val(nan),
      Val(5), Val(ScriptError::overflow()),
  };
  // node_number must give what to_int gives, value or error. written(end) names the end in a
  // failure message.
  for (const Val& end : ends) EXPECT_EQ(outcome(me::detail::node_number(end)), outcome(ov::rt::to_int(end))) << written(end);
}

// The method of joints on doubles against its steps through the runtime,
// from the same checked truss: the same outcome, and the same count and
// exceeded flag under every work budget, for trusses it takes and trusses it
// leaves to the steps.
TEST(TrussMemberForces, DoublesTakeTheRuntimeSteps) {
  // Same triangle as above, to compare both paths on the worked example.
  const Val triangle = matrix({{0, 0}, {4, 0}, {2, 3}});
  const Val three_members = edges({{"1", "2"}, {"2", "3"}, {"3", "1"}});
  // A truss of three square panels with one diagonal each, loaded at the top.
  const Val panel_nodes = matrix({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}});
  // 13 members with 3 reactions match 2 x 8 = 16 joint equations, so the panel truss passes the
  // determinacy check.
  const Val panel_members = edges({{"1", "2"}, {"2", "3"}, {"3", "4"}, {"5", "6"}, {"6", "7"}, {"7", "8"}, {"1", "5"},
                                   {"2", "6"}, {"3", "7"}, {"4", "8"}, {"1", "6"}, {"2", "7"}, {"3", "8"}});
  // One truss input as the procedure receives it, before reading.
  const struct {
    const char* name;
    Val nodes, members, pin, roller, loads;
  } cases[] = {
      {"worked example", triangle, three_members, Val(1), Val(2), matrix({{3, 0, -10}})},
      {"horizontal load", triangle, three_members, Val(1), Val(2), matrix({{3, 5, 0}})},
      {"two loads on one node", triangle, three_members, Val(3), Val(2), matrix({{3, 0, -4}, {1, 2.5, -6}})},
      {"all loads zero", triangle, three_members, Val(1), Val(2), matrix({{3, 0, 0}})},
      {"no loads", triangle, three_members, Val(1), Val(2), matrix({})},
      {"three panels", panel_nodes, panel_members, Val(1), Val(4),
       matrix({{5, 1, -10}, {6, 0, -10}, {7, 0, -10}, {8, 0, -10}})},
      {"an infinite load", triangle, three_members, Val(1), Val(2), matrix({{3, inf, -10}})},
      {"a NaN load", triangle, three_members, Val(1), Val(2), matrix({{3, 0, nan}})},
      {"a load of ints", triangle, three_members, Val(1), Val(2), int_mat({{3, 0, -10}})},
      {"nodes of ints", int_mat({{0, 0}, {4, 0}, {2, 3}}), three_members, Val(1), Val(2), matrix({{3, 0, -10}})},
      {"three nodes on a line, singular", matrix({{0, 0}, {1, 0}, {2, 0}}), three_members, Val(1), Val(3),
       matrix({{2, 0, -1}})},
      {"a refused member", triangle, edges({{"1", "1"}, {"2", "3"}, {"3", "1"}}), Val(1), Val(2),
       matrix({{3, 0, -10}})},
  };
  // Each case runs the whole procedure against the reader followed by the steps form.
  for (const auto& c : cases) {
    expect_steps_taken(
        c.name, [&] { return me::truss_member_forces(c.nodes, c.members, c.pin, c.roller, c.loads); },
        [&]() -> ScriptResult {
          // OV_TRY hands a refusal from the reader back as the lambda's result, so a refused
          // member is compared as a refusal rather than reaching the steps.
          const auto [points, pairs, pin, roller, loads] =
              OV_TRY(ov::rt::unpack<5>(me::parse_truss(c.nodes, c.members, c.pin, c.roller, c.loads)));
          // The steps form gets the reader's indices and floats, the same checked truss the fast
          // path starts from.
          return me::detail::truss_member_forces_steps(points, pairs, pin, roller, loads);
        });
  }
}

// ---------------------------------------------------------------------------
// Continuous beam

TEST(ContinuousBeamThreeMoment, OutputsAndRefusals) {
  // Counts are checked first: 2 to 6 spans, and as many loads as spans.
  const std::string counts = refusal("give 2 to 6 spans and one uniform load per span");
  const std::string spans_message = refusal("every span must be a positive number");
  const std::string loads_message = refusal("every load must be zero or positive");
  // Three equal 5 m spans under 10 kN/m give interior moments of -wL^2/10 = -25 and reactions of
  // 0.4wL = 20 and 1.1wL = 55. With only the first of two 6 m spans loaded, the moment is
  // -10*36/16 = -22.5, and the far reaction is -22.5/6 = -3.75.
  const ProcedureCase<2> cases[] = {
      {"three spans", {list({5, 5, 5}), list({10, 10, 10})},
       R"({"support_moments_kNm":[0.0,-25.0,-25.0,0.0],"reactions_kN":[20.0,55.0,55.0,20.0]})"},
      {"four spans", {list({5, 5, 5, 5}), list({12, 12, 12, 12})},
       R"({"support_moments_kNm":[0.0,-32.1428571429,-21.4285714286,-32.1428571429,0.0],)"
       R"("reactions_kN":[23.5714285714,68.5714285714,55.7142857143,68.5714285714,23.5714285714]})"},
      {"unequal spans and loads", {list({4, 5, 6}), list({10, 20, 15})},
       R"({"support_moments_kNm":[0.0,-27.2102425876,-59.0431266846,0.0],)"
       R"("reactions_kN":[13.1974393531,70.4359838275,111.207097934,35.1594788859]})"},
      {"unloaded span lifts its far support", {list({6, 6}), list({10, 0})},
       R"({"support_moments_kNm":[0.0,-22.5,0.0],"reactions_kN":[26.25,37.5,-3.75]})"},

      {"three spans, two loads", {list({5, 5, 5}), list({10, 10})}, counts},
      {"one span", {list({5}), list({10})}, counts},
      {"seven spans", {list({1, 1, 1, 1, 1, 1, 1}), list({1, 1, 1, 1, 1, 1, 1})}, counts},
      {"zero span, before the loads", {list({6, 0}), list({-1, 10})}, spans_message},
      {"negative span", {list({-6, 6}), list({10, 10})}, spans_message},
      {"infinite span", {list({6, inf}), list({10, 10})}, spans_message},
      {"NaN span", {list({nan, 6}), list({10, 10})}, spans_message},
      {"negative load", {list({6, 6}), list({10, -1})}, loads_message},
      {"infinite load", {list({6, 6}), list({inf, 10})}, loads_message},
      {"NaN load", {list({6, 6}), list({10, nan})}, loads_message},
      {"no load", {list({6, 6}), list({0, 0})}, refusal("no load")},
      {"extreme span ratios", {list({1e7, 1e-7, 1e-7, 1e7}), list({1, 1, 1, 1})}, singular},
  };
  // Spans are checked before loads, as the zero-span case with a negative load shows.
  check_cases(me::continuous_beam_three_moment, cases);
}

// The beam on doubles against its steps through the runtime, for inputs it
// takes and inputs it leaves to the steps.
TEST(ContinuousBeamThreeMoment, DoublesTakeTheRuntimeSteps) {
  // The same two-int list serves as the spans in one case and the loads in another.
  const Val ints = ov::rt::new_list({ScriptValue::from_int(6), ScriptValue::from_int(6)});
  // A tuple of spans checks that the beam accepts sequences other than lists the same way on both
  // paths.
  const Val tuple_spans = ov::rt::new_tuple({ScriptValue::from_float(6.0), ScriptValue::from_float(6.0)});
  const struct {
    const char* name;
    Val spans;
    Val w;
  } cases[] = {
      {"two equal spans", list({6, 6}), list({10, 10})},
      {"unequal spans and loads", list({4, 5, 6}), list({10, 20, 15})},
      {"six spans", list({3, 7, 2.5, 4, 6, 1}), list({1, 0, 8, 2.5, 0, 3})},
      {"an unloaded span", list({6, 6}), list({10, 0})},
      {"a load of negative zero", list({6, 4, 5}), list({-0.0, 10, 0})},
      {"moments whose scale overflows", list({1e100, 1e100}), list({1e300, 1e300})},
      {"a cube that overflows", list({6, 1e103}), list({10, 10})},
      {"extreme span ratios, singular", list({1e7, 1e-7, 1e-7, 1e7}), list({1, 1, 1, 1})},
      {"int spans", ints, list({10, 10})},
      {"int loads", list({6, 6}), ints},
      {"a tuple of spans", tuple_spans, list({10, 10})},
      {"seven spans", list({1, 1, 1, 1, 1, 1, 1}), list({1, 1, 1, 1, 1, 1, 1})},
      {"one span", list({5}), list({10})},
      {"loads short", list({5, 5, 5}), list({10, 10})},
      {"a NaN span", list({nan, 6}), list({10, 10})},
      {"a negative load", list({6, 6}), list({10, -1})},
      {"an infinite load", list({6, 6}), list({inf, 10})},
      {"no load", list({6, 6}), list({0, 0})},
  };
  // The fast beam and its steps form get the same spans and loads for every case, refused ones
  // included.
  for (const auto& c : cases) {
    expect_steps_taken(c.name, [&] { return me::continuous_beam_three_moment(c.spans, c.w); },
                       [&] { return me::detail::continuous_beam_three_moment_steps(c.spans, c.w); });
  }
}

// The sum of all support reactions must equal the total applied load, whatever the support moments
// are.
TEST(ContinuousBeamThreeMoment, ReactionsCarryTheTotalLoad) {
  // Same unequal case as above: 4, 5 and 6 m spans under 10, 20 and 15 kN/m.
  const ScriptResult result = me::continuous_beam_three_moment(list({4, 5, 6}), list({10, 20, 15}));
  // Stops here if the beam refused, since the lines below dereference the result.
  ASSERT_TRUE(result);
  // The reactions are read by key from the returned mapping.
  const ScriptValue reactions = *ov::rt::get_item(*result, ov::rt::new_str("reactions_kN"));
  const Items items = *ov::rt::collect_items(reactions);
  double total = 0.0;
  // Reactions come back as floats, so as_float reads each one.
  for (const ScriptValue& r : items) total += r.as_float();
  // 4*10 + 5*20 + 6*15 = 230 kN. The listed reactions, 13.197 + 70.436 + 111.207 + 35.159, come to
  // 230 within the 1e-9 tolerance.
  EXPECT_NEAR(total, 4 * 10 + 5 * 20 + 6 * 15, 1e-9);
}

}  // namespace
