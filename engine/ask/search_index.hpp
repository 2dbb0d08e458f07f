// The search index: the reader's compiled, read-only view of an engine's
// capabilities (weighted term sets per document, term factors, the sorted
// vocabulary, name words, compiled documented forms, input symbols and input
// signatures), built once per engine and shared through a process-wide cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ask/forms.hpp"
#include "engine/ask/words.hpp"
#include "engine/core/knowledge_base.hpp"

namespace ov::ask {

struct WeightedField {
  float weight = 0.0f;
  TextSet terms;
};

struct SearchDocument {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<WeightedField> fields;
  std::vector<std::string> snippets;
  std::string default_snippet;
  std::string_view kind;  // "procedure" or "formula"
  // The content words of each snippet, in snippet order: the search shows
  // the first snippet that holds a matched term.
  std::vector<TextSet> snippet_words;
};

struct NameWords {
  std::vector<std::string> words;  // sorted, distinct
  float total_factor = 0.0f;
};

// (type, kind) pairs, sorted.
using InputSignature = std::vector<std::pair<std::string, std::string>>;

struct SearchIndex {
  std::vector<SearchDocument> documents;
  std::vector<std::string> vocabulary;  // sorted by bytes
  std::vector<CompiledForm> forms;
  std::vector<NameWords> name_words;
  std::unordered_map<std::string, float> term_factors;
  TextSet input_symbols;
  std::map<InputSignature, std::vector<std::string>> input_signatures;

  // The term's factor, 0 for a term the index does not have.
  float factor(const std::string& term) const;
};

// The engine's index, from the cache or built on a miss (outside the lock).
std::shared_ptr<const SearchIndex> get_search_index(const core::Engine& engine);

// A new index of the engine; get_search_index is its one caller in the
// program.
SearchIndex build_search_index(const core::Engine& engine);

// The fingerprint that tells a changed engine record from the cached one:
// SipHash-1-3 with key 0 over the model name, version, form count, relation
// keys and each procedure's key, name, template count and input count.
std::uint64_t engine_fingerprint(const core::Engine& engine);

// The byte stream the fingerprint hashes.
std::string fingerprint_bytes(const core::Engine& engine);

// SipHash-1-3 with the 128-bit key 0.
std::uint64_t siphash13(std::string_view bytes);

// The sorted (type, kind) pairs of the inputs, or of the required ones only.
InputSignature input_signature(const std::vector<core::InputSpec>& inputs, bool required_only);

// Sorts texts by bytes, stably; removes each text equal to the one before.
void sort_texts(std::vector<std::string>& texts);
void dedup_texts(std::vector<std::string>& texts);

}  // namespace ov::ask
