// The counted work of whole procedure bodies. The work limit cuts a solve
// off by these counts, so a change that makes a body faster must leave them
// as they are; the figures are the counts of the bodies as first written
// (the runtime operations of their Python form, one unit per + - * / < <=).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/work.hpp"
#include "model/procedures/beams.hpp"
#include "model/procedures/statics.hpp"
#include "model/procedures/structures.hpp"
#include "model/procedures/torsion.hpp"
#include "model/procedures/vessels.hpp"
#include "model/tests/procedure_outcome.hpp"

namespace {

namespace rt = ov::rt;
using rt::ScriptValue;

ScriptValue F(double x) { return ScriptValue::from_float(x); }

// A truss of `panels` square panels with one diagonal each, pinned at the
// first bottom node and on a roller at the last, loaded at every top node.
std::vector<ScriptValue> truss(int panels) {
  const int n = panels + 1;
  std::vector<std::vector<double>> nodes;
  for (int top = 0; top < 2; ++top) {
    for (int i = 0; i < n; ++i) nodes.push_back({static_cast<double>(i), static_cast<double>(top)});
  }
  rt::Items members;
  const auto edge = [&](int a, int b) {
    members.push_back(rt::new_tuple({rt::new_str(std::to_string(a)), rt::new_str(std::to_string(b))}));
  };
  for (int i = 1; i < n; ++i) edge(i, i + 1);
  for (int i = n + 1; i < 2 * n; ++i) edge(i, i + 1);
  for (int i = 1; i <= n; ++i) edge(i, i + n);
  for (int i = 1; i < n; ++i) edge(i, i + n + 1);
  std::vector<std::vector<double>> loads;
  for (int i = n + 1; i <= 2 * n; ++i) loads.push_back({static_cast<double>(i), 1.0, -10.0});
  return {me::test::matrix(nodes), rt::new_list(std::move(members)), ScriptValue::from_int(1), ScriptValue::from_int(n),
          me::test::matrix(loads)};
}

TEST(WorkCounts, WholeBodiesCountAsTheirPythonForm) {
  struct Case {
    const char* what;
    std::function<rt::ScriptResult()> body;
    std::uint64_t work;
  };
  const std::vector<ScriptValue> worked_truss = {
      me::test::matrix({{0, 0}, {4, 0}, {2, 3}}),
      rt::new_list({rt::new_tuple({rt::new_str("1"), rt::new_str("2")}),
                    rt::new_tuple({rt::new_str("2"), rt::new_str("3")}),
                    rt::new_tuple({rt::new_str("3"), rt::new_str("1")})}),
      ScriptValue::from_int(1), ScriptValue::from_int(2), me::test::matrix({{3, 0, -10}})};
  const std::vector<ScriptValue> big_truss = truss(14);
  const Case cases[] = {
      {"truss, worked example",
       [&] { return me::truss_member_forces(worked_truss[0], worked_truss[1], worked_truss[2], worked_truss[3],
                                            worked_truss[4]); },
       354},
      {"truss, 30 nodes",
       [&] { return me::truss_member_forces(big_truss[0], big_truss[1], big_truss[2], big_truss[3], big_truss[4]); },
       15478},
      {"continuous beam, 4 spans",
       [] {
         return me::continuous_beam_three_moment(rt::float_list_value(std::vector<double>{6, 4, 5, 3}),
                                                 rt::float_list_value(std::vector<double>{10, 0, 7, 2}));
       },
       198},
      {"dense solver, int system",
       [] { return me::solve_linear_system(me::test::matrix({{1, 2}, {3, 4}}), rt::float_list_value(std::vector<double>{5, 6})); },
       29},
      {"thick cylinder", [] { return me::thick_walled_cylinder(F(1e8), F(0), F(0.05), F(0.1), ScriptValue::none()); },
       70},
      {"two cables", [] { return me::two_cable_equilibrium(F(500), F(0.5), F(0.7)); }, 14},
      {"resultant, three forces",
       [] {
         return me::resultant_of_concurrent_forces(rt::float_list_value(std::vector<double>{3, 4, 2.5}),
                                                   rt::float_list_value(std::vector<double>{0, 90, 200}));
       },
       33},
      {"beam, three point loads",
       [] {
         return me::simply_supported_beam_point_loads(F(8), rt::float_list_value(std::vector<double>{2, 5, 5}),
                                                      rt::float_list_value(std::vector<double>{10, 20, 5}));
       },
       49},
      {"stepped shaft, three segments",
       [] {
         return me::stepped_shaft_twist(F(500), rt::float_list_value(std::vector<double>{400, 600, 100}),
                                        rt::float_list_value(std::vector<double>{40, 30, 35}), F(8e10));
       },
       52},
      {"indeterminate shaft",
       [] { return me::statically_indeterminate_shaft(F(1000), F(0.5), F(1.5), F(0.05), F(0.04), F(8e10)); }, 34},
  };
  for (const Case& c : cases) {
    const std::uint64_t start = rt::work_counter();
    const rt::ScriptResult result = c.body();
    EXPECT_TRUE(result) << c.what;
    EXPECT_EQ(rt::work_counter() - start, c.work) << c.what;
  }

  // Under a budget below its count a body fails with the work limit's error
  // and flag, whatever step the budget ends in; at its count it gives its
  // answer. (Operands already under way when the limit is met still count,
  // so a cut body counts at least one past its budget.)
  for (const Case& c : cases) {
    const std::string answer = me::test::outcome(c.body());
    // Every budget of a small body; some 400 spread over a long one, and the
    // last two.
    std::vector<std::uint64_t> budgets = {c.work - 1, c.work};
    for (std::uint64_t budget = 0; budget < c.work - 1; budget += std::max<std::uint64_t>(1, c.work / 400)) {
      budgets.push_back(budget);
    }
    for (const std::uint64_t budget : budgets) {
      const std::uint64_t start = rt::work_counter();
      rt::ScriptResult result;
      {
        rt::WorkBudget limit(budget);
        result = c.body();
      }
      const bool cut = budget < c.work;
      EXPECT_EQ(me::test::outcome(result), cut ? "Unsupported(\"work limit\")" : answer)
          << c.what << ", budget " << budget;
      const std::uint64_t counted = rt::work_counter() - start;
      EXPECT_TRUE(cut ? counted > budget : counted == c.work) << c.what << ", budget " << budget << ": " << counted;
      EXPECT_EQ(rt::take_work_exceeded(), cut) << c.what << ", budget " << budget;
    }
  }
}

}  // namespace
