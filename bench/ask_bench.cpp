// The question reader on the model's embedded knowledge base: building the
// search index, a search for three words with the index built (what the
// search panel pays for each new query, the goal being under 200 us), the
// same with the last word still being typed, and two questions read and
// answered end to end (the goal being under 2 ms each): one that repeats a
// documented form (tokens, the forms and one solve) and one in an engineer's
// own words (tokens, the forms, the search, up to 12 capability readings,
// the choice and one solve).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ask/read_question.hpp"
#include "engine/ask/search.hpp"
#include "engine/ask/search_index.hpp"
#include "model/framework/model.hpp"

namespace {

void BM_BuildSearchIndex(benchmark::State& state) {
  const ov::core::Engine& engine = me::model();
  for (auto _ : state) benchmark::DoNotOptimize(ov::ask::build_search_index(engine));
}
BENCHMARK(BM_BuildSearchIndex)->Unit(benchmark::kMillisecond);

void search(benchmark::State& state, const char* query) {
  const ov::core::Engine& engine = me::model();
  ov::ask::get_search_index(engine);  // built before timing, as the warm-up does
  const auto limit = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ov::ask::search_capabilities(engine, query, limit));
}

void BM_SearchThreeWords(benchmark::State& state) { search(state, "torsion hollow shaft "); }
BENCHMARK(BM_SearchThreeWords)->Arg(6)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_SearchThreeWordsTyping(benchmark::State& state) { search(state, "beam deflection cantil"); }
BENCHMARK(BM_SearchThreeWordsTyping)->Arg(60)->Unit(benchmark::kMicrosecond);

void read(benchmark::State& state, const char* question) {
  const ov::core::Engine& engine = me::model();
  ov::ask::get_search_index(engine);
  for (auto _ : state) benchmark::DoNotOptimize(ov::ask::read_question(engine, question));
}

void BM_QuestionByForm(benchmark::State& state) {
  read(state, "Cantilever with a point load: L = 3 m, P = 5 kN, E = 200 GPa, I = 8e-6 m^4");
}
BENCHMARK(BM_QuestionByForm)->Unit(benchmark::kMicrosecond);

void BM_QuestionInWords(benchmark::State& state) {
  read(state,
       "Hollow shaft with T = 2 kN*m, D = 60 mm, d = 40 mm, L = 1 m and G = 80 GPa: what is the largest shear stress?");
}
BENCHMARK(BM_QuestionInWords)->Unit(benchmark::kMicrosecond);

}  // namespace
