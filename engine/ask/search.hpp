// The capability search: query words matched against the index's vocabulary
// (exactly, as prefixes, or within an edit distance), documents scored with
// the term factors, and the best hits written as JSON text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/search_index.hpp"
#include "engine/core/knowledge_base.hpp"

namespace ov::ask {

// A vocabulary term that a query word matches, with its weight: 1.0 exact,
// 0.85 prefix while typing, 0.7 prefix, 0.65 edit distance 0 or 1, 0.5 edit
// distance 2.
struct WordMatch {
  std::string term;
  float weight = 0.0f;
};

// The matches of one query word: at most 40, best first.
using MatchList = std::vector<WordMatch>;

struct DocumentScore {
  std::uint64_t document = 0;
  float score = 0.0f;
};

// The capabilities a query is about, best first, as a compact JSON array of
// at most limit hits ({"key", "name", "kind", "topic", "score", "snippet"}).
// Never fails: "[]" when nothing matches.
std::string search_capabilities(const core::Engine& engine, std::string_view query, std::size_t limit);

// The terms of the sorted vocabulary that one word matches; typing marks the
// last word of a query that is still being typed.
MatchList match_word(const std::vector<std::string>& vocabulary, std::string_view word, bool typing);

// Every document whose base score is positive, with its name coverage bonus,
// best first (equal scores by key).
std::vector<DocumentScore> score_documents(const SearchIndex& index, const std::vector<MatchList>& query_words);

}  // namespace ov::ask
