// Eight threads at once, from a cold start, on the one model record and the
// search index built on first use: each solves every worked example, reads
// every documented question and builds the figures of its share of the
// examples. Every answer and question result equals the one computed alone
// afterwards. Built with ThreadSanitizer (OV_TSAN) it checks the shared
// caches for data races.
#include <gtest/gtest.h>

#include <barrier>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "engine/ask/read_question.hpp"
#include "engine/ask/search.hpp"
#include "engine/core/request.hpp"
#include "engine/figures/entry.hpp"
#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace json = ov::json;

constexpr std::size_t thread_count = 8;

struct ThreadResults {
  std::vector<std::string> answers;
  std::vector<std::string> questions;
  std::vector<std::string> searches;
  std::vector<std::string> figures;
};

TEST(Concurrency, EightThreadsShareTheModelRecordAndIndexCaches) {
  const std::vector<me::test::WorkedExample> examples = me::test::worked_examples();
  ASSERT_FALSE(examples.empty());
  // The documented questions, read from the embedded data so that the
  // threads are the first to build the model record.
  const auto knowledge_base = json::parse(me::data::knowledge_base_text());
  ASSERT_TRUE(knowledge_base);
  std::vector<std::string> questions;
  for (const json::Value& form : knowledge_base->find("forms")->as_array())
    questions.push_back(form.find("q")->as_string());

  std::vector<ThreadResults> results(thread_count);
  std::barrier start(static_cast<std::ptrdiff_t>(thread_count));
  std::vector<std::jthread> threads;
  for (std::size_t t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      ThreadResults& mine = results[t];
      start.arrive_and_wait();
      const ov::core::Engine& engine = me::model();
      for (std::size_t i = 0; i < examples.size(); ++i) {
        const me::test::WorkedExample& example = examples[(i + t) % examples.size()];
        mine.answers.push_back(ov::core::solve_json(engine, example.request));
        if (i % thread_count == t) {
          ov::fig::compute_and_remember(engine, example.request);
          mine.figures.push_back(ov::fig::figures_request(engine, example.request));
        }
      }
      for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string& question = questions[(i + t) % questions.size()];
        mine.questions.push_back(json::write(ov::ask::read_question(engine, question)));
        mine.searches.push_back(ov::ask::search_capabilities(engine, question, 8));
      }
    });
  }
  threads.clear();

  const ov::core::Engine& engine = me::model();
  for (std::size_t t = 0; t < thread_count; ++t) {
    for (std::size_t i = 0; i < examples.size(); ++i) {
      const me::test::WorkedExample& example = examples[(i + t) % examples.size()];
      ASSERT_EQ(results[t].answers[i], ov::core::solve_json(engine, example.request)) << example.key;
    }
    for (std::size_t i = 0; i < questions.size(); ++i) {
      const std::string& question = questions[(i + t) % questions.size()];
      ASSERT_EQ(results[t].questions[i], json::write(ov::ask::read_question(engine, question))) << question;
      ASSERT_EQ(results[t].searches[i], ov::ask::search_capabilities(engine, question, 8)) << question;
    }
    // The figures sample within a time window, so only their shape is fixed.
    for (const std::string& figures : results[t].figures) {
      const auto parsed = json::parse(figures);
      ASSERT_TRUE(parsed && parsed->is_array()) << figures;
    }
  }
}

}  // namespace
