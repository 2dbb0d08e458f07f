#include "desktop/search/question_bridge.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov::desktop {
namespace {

// The first hit of typed words; leading blanks do not count.
TEST(QuestionBridge, FirstHitOfTypedWords) {
  struct Case {
    std::string_view query;
    std::string_view key;
  };
  for (const Case& c : {Case{"hollow shaft", "hollow_shaft_torsion"}, Case{"  hollow shaft ", "hollow_shaft_torsion"},
                        Case{"euler buckl", "euler_buckling"}, Case{"pressure vessel", "thin_walled_pressure_vessel"}}) {
    const std::vector<ask::SearchHit> hits = question_bridge().search(c.query, 60);
    ASSERT_FALSE(hits.empty()) << c.query;
    EXPECT_EQ(hits[0].key, c.key) << c.query;
  }
  EXPECT_TRUE(question_bridge().search(" \t", 60).empty());
}

// A hit reads as the model tree does: the catalog's name, topic and model.
TEST(QuestionBridge, HitsCarryTheCatalogNames) {
  const std::vector<ask::SearchHit> hits = question_bridge().search("hollow shaft", 3);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].name, "Torsion of a hollow circular shaft");
  EXPECT_EQ(hits[0].topic, "Torsion");
  EXPECT_EQ(hits[0].model_display, "Mechanical Engineering");
  EXPECT_EQ(hits[0].model_id, "mechanical_engineering");
  EXPECT_TRUE(std::ranges::is_sorted(hits, ask::hit_before));
}

}  // namespace
}  // namespace ov::desktop
