// Reading a question against capabilities, with the search index built: one
// capability, and twelve (the most a question reads), for a question in
// words and for a long question of 399 tokens. Part of the 2 ms a question
// may take end to end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/ask/reading.hpp"
#include "engine/ask/search_index.hpp"
#include "model/framework/model.hpp"

namespace {

const char* const words_question =
    "What torque can a hollow shaft with an outer diameter of 60 mm and an inner diameter of 40 mm carry if the "
    "shear stress may reach 60 MPa, T = 2 kN*m, L = 2 m, G = 80 GPa?";

std::string long_question() {
  std::string text = "Find the maximum shear stress for";
  for (int i = 0; i < 130; ++i) text += " d = " + std::to_string(i) + " mm";
  return text;
}

void read(benchmark::State& state, const std::string& question) {
  const ov::core::Engine& engine = me::model();
  const auto index = ov::ask::get_search_index(engine);
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(state.range(0)), engine.procedures.size());
  const ov::ask::Tokens tokens = ov::ask::tokenize_question(question);
  for (auto _ : state)
    for (std::size_t i = 0; i < count; ++i)
      benchmark::DoNotOptimize(ov::ask::read_procedure_question(engine, *index, engine.procedures[i], tokens));
}

void BM_ReadQuestionInWords(benchmark::State& state) { read(state, words_question); }
BENCHMARK(BM_ReadQuestionInWords)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_ReadLongQuestion(benchmark::State& state) { read(state, long_question()); }
BENCHMARK(BM_ReadLongQuestion)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
