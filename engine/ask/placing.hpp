// The reader of formula records: the question read against the knowledge
// base's relations through its shared wording (the "terms" object and the
// labels). It finds the asked quantity by its label, places every stated
// quantity on one symbol of a formula, fills the values the wording implies,
// and gives one reading per formula it can read, with notes about wording it
// does not read.
#pragma once

#include <string>
#include <vector>

#include "engine/ask/reading.hpp"
#include "engine/ask/search.hpp"
#include "engine/ask/search_index.hpp"
#include "engine/ask/words.hpp"
#include "engine/core/knowledge_base.hpp"

namespace ov::ask {

struct TermsReading {
  std::vector<Reading> readings;  // one per formula read, in the order of the scored documents
  std::vector<std::string> notes;
};

// Reads all tokens of a question against the formula records among the
// first 40 scored documents. Never fails: a formula that cannot be read gives
// no reading, and wording the reader refuses gives a note.
TermsReading assign_by_terms(const core::Engine& engine, const SearchIndex& index, const Tokens& tokens,
                             const std::vector<DocumentScore>& scored);

}  // namespace ov::ask
