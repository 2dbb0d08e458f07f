// Inputs whose meaning invites a percentage ("e.g. 0.95 or 95%") take it in
// a request as well as in a question: the whole answer is the one the
// fraction gets.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/request.hpp"
#include "model/framework/model.hpp"

namespace {

struct PercentCase {
  const char* request;  // with {} where the value goes
  const char* fraction;
  const char* percents[3];
};

std::string with_value(std::string request, const std::string& value) {
  return request.replace(request.find("{}"), 2, value);
}

TEST(PercentInputs, AnswerAsTheirFractions) {
  const PercentCase cases[] = {
      {R"({"key":"marin_endurance_limit","inputs":{"Sut":"600 MPa","surface":"machined","load":"bending",)"
       R"("d":"40 mm","R":{}}})",
       "0.95",
       {R"("95%")", R"("95 %")", R"(" 95\u00a0% ")"}},
      {R"({"key":"bearing_life_reliability","inputs":{"C":"30 kN","F":"4 kN","n":"1500 rpm","R":{},"kind":"ball"}})",
       "0.95",
       {R"("95%")", R"("95 %")", R"("95.0%")"}},
      {R"({"key":"vibration_isolator_design","inputs":{"m":"200 kg","omega":"1500 rpm","TR":{}}})",
       "0.1",
       {R"("10%")", R"("10 %")", R"("1e1%")"}},
  };
  for (const PercentCase& c : cases) {
    const std::string expected = ov::core::solve_json(me::model(), with_value(c.request, c.fraction));
    ASSERT_TRUE(expected.starts_with(R"({"outcome":"SOLVED")")) << expected;
    for (const char* percent : c.percents) {
      EXPECT_EQ(ov::core::solve_json(me::model(), with_value(c.request, percent)), expected) << percent;
    }
  }
}

}  // namespace
