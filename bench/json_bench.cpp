// Reading and writing a document shaped like the knowledge base (about 300 KB
// of procedures with nested formula trees, a large table of labels and a table
// of quantity kinds), which the program reads once at start-up.
//   build/bench/json_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/json/json.hpp"

namespace {

// Builds a full binary tree of the given depth as JSON text. A leaf is a symbol for an odd seed
// and a number for an even one, and each child gets a different seed, so sibling subtrees differ.
// Depth 0 with seed 4 gives {"num":"4.25"}, seed 1 gives {"sym":"x_1"}, and depth 5 gives 32
// leaves under 31 operator nodes.
std::string formula_tree(int depth, int seed) {
  if (depth == 0)
    return seed % 2 ? R"({"sym":"x_)" + std::to_string(seed % 7) + R"("})"
                    : R"({"num":")" + std::to_string(seed % 97) + R"(.25"})";
  return R"({"op":")" + std::string(seed % 3 ? "mul" : "add") + R"(","args":[)" + formula_tree(depth - 1, seed * 3 + 1) +
         "," + formula_tree(depth - 1, seed * 5 + 2) + "]}";
}

std::string make_document() {
  std::string doc = R"({"model":"mechanical_engineering","version":"1.0.3","procedures":[)";
  // There are 90 procedures, each with six inputs and one depth-5 tree. The text carries non-ASCII
  // characters and escaped quotes, and a comma goes before every element except the first in each
  // array or object.
  for (int p = 0; p < 90; ++p) {
    const std::string n = std::to_string(p);
    if (p) doc += ',';
    doc += R"({"key":"procedure_)" + n + R"(","name":"Procedure number )" + n +
           R"( — stress σ in a beam","topic":"Beams","method":"closed form","inputs":[)";
    for (int i = 0; i < 6; ++i) {
      if (i) doc += ',';
      doc += R"({"symbol":"x_)" + std::to_string(i) + R"(","kind":"length","default":)" + std::to_string(i * 12.5) +
             R"(,"meaning":"the length of part )" + std::to_string(i) + R"( in metres (m), \"as measured\""})";
    }
    doc += R"(],"outputs":[{"symbol":"sigma_max_MPa","kind":"stress","expr":)" + formula_tree(5, p) +
           R"(}],"templates":["what is the stress in a beam of length {L} under {F}?","σ for L = {L}"],)"
           R"("keywords":["beam","stress","bending","moment","deflection"],"example":{"L":"2 m","F":"10 kN"}})";
  }
  doc += R"(],"labels":{)";
  for (int i = 0; i < 1500; ++i) {
    if (i) doc += ',';
    doc += R"("phrase number )" + std::to_string(i) + R"( of the question words":{"kind":"force","unit":"kN"})";
  }
  doc += R"(},"kinds":{)";
  for (int i = 0; i < 150; ++i) {
    if (i) doc += ',';
    doc += R"("kind_)" + std::to_string(i) + R"(":{"unit":"N/mm^2","dims":[1,-1,-2,0,0,0,0,0],"difference":false})";
  }
  doc += "}}";
  return doc;
}

const std::string& document() {
  // The document is built and parse-checked once, on first use. A document that fails to parse
  // aborts the run rather than being timed.
  static const std::string doc = [] {
    std::string text = make_document();
    if (!ov::json::parse(text)) {
      std::cerr << "benchmark document does not parse\n";
      std::abort();
    }
    return text;
  }();
  return doc;
}

void BM_ParseDocument(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto value = ov::json::parse(doc);
    benchmark::DoNotOptimize(value);
  }
  // Throughput is reported against the input size, and the size itself is reported as a counter.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
  state.counters["bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  // Parsed once, outside the loop, so only writing is timed. The bytes processed still count the
  // input text's size, not the written text's.
  const ov::json::Value value = *ov::json::parse(document());
  for (auto _ : state) {
    std::string text = ov::json::write(value);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

}  // namespace
