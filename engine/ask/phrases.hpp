// The reader's phrase tools: the noun phrase a question asks about, the asked
// clause, the words around a stated value and their score against an input,
// the unambiguous pairing of values with inputs, the walk over the inputs of
// one type class that are still unread, and the word sets of inputs and
// names. Every tool is a pure function of its arguments.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ask/search_index.hpp"
#include "engine/ask/words.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"

namespace ov::ask {

// A noun phrase: its head words (at most 8) and the words of an "of ..."
// phrase after it (at most 6), apostrophes removed, not normalised.
struct NounPhrase {
  std::vector<std::string> head;
  std::vector<std::string> of_words;
};

// A normalised word near a stated value, with its weight.
struct ContextWord {
  std::string word;
  float weight = 0.0f;
};

// The pairs made by assign_pairs, in the order they were made, and the rows
// and columns never paired, ascending.
struct PairAssignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<std::size_t> open_rows;
  std::vector<std::size_t> open_columns;
};

// The values read so far, by input symbol.
using ValueMap = std::unordered_map<std::string, core::InputValue>;

bool is_asking_word(std::string_view word);
bool is_dataset_word(std::string_view word);

// The noun phrase read from tokens start .. min(end, size) - 1.
NounPhrase read_noun_phrase(const Tokens& tokens, std::size_t start, std::size_t end);

// (start, end) of the asked clause: from the last asking word (or 0) to the
// sentence end after it (or the token count).
std::pair<std::size_t, std::size_t> find_asked_clause(const Tokens& tokens);

// The head of the asked noun phrase, possibly empty.
std::vector<std::string> asked_phrase_words(const Tokens& tokens);

// The words around a value that spans start .. start + extra: up to 6 before
// it, nearest first, then up to 3 after it.
std::vector<ContextWord> context_words(const Tokens& tokens, std::size_t start, std::size_t extra);

// The weights of the context words that the set holds, each text once,
// times its factor (at least 0.5; 1.0 for a word without one).
float context_score(const std::vector<ContextWord>& context, const TextSet& words,
                    const std::unordered_map<std::string, float>& factors);

// Pairs rows with columns by their best scores, leaving open a row or
// column whose rival scores within the factor.
PairAssignment assign_pairs(const std::vector<std::vector<float>>& rows, float rivalry);

// The next input from position on, of the type class, whose symbol has no
// value yet; position moves past it.
const core::InputSpec* next_list_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                       const ValueMap& values);
const core::InputSpec* next_number_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                         const ValueMap& values);
const core::InputSpec* next_choice_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                         const ValueMap& values);

bool is_list_type(std::string_view type);
bool is_number_type(std::string_view type);

// The content words of the meaning and the normalised "_" pieces of the
// lower-cased symbol.
TextSet input_word_set(const core::InputSpec& input);

// The normalised non-empty pieces between "_" of the lower-cased symbol.
std::vector<std::string> symbol_pieces(std::string_view symbol);

// Adds the content words of a text to a set.
void add_content_words(TextSet& set, std::string_view text);

// Whether the range holds the value.
template <typename Range, typename Value>
bool holds(const Range& range, const Value& value) {
  return std::ranges::find(range, value) != std::ranges::end(range);
}

// The lower-cased text with "-" and "_" as blanks, tokenized, each word cut
// at "-", apostrophes removed; nothing normalised.
std::vector<std::string> phrase_words(std::string_view text);

// The word cut at every "-" (empty pieces kept), each piece normalised.
std::vector<std::string> hyphen_pieces(std::string_view word);

// The first word of at least 3 characters that is no stop word, no data-set
// word and not excluded.
std::optional<std::string> next_name_word(const std::vector<std::string>& words, const TextSet& excluded);

// The content words of at least 3 characters, without "-", that are no
// data-set words.
TextSet distinctive_word_set(std::string_view text);

// Inserts the normalised word unless it is a stop word or a data-set word.
void add_distinctive_word(TextSet& set, std::string_view word);

// How many words of a the set b holds.
std::size_t count_shared_words(const TextSet& a, const TextSet& b);

// Whether a weighted field of the document holds the word.
bool document_has_word(const std::vector<SearchDocument>& documents, std::size_t index, const std::string& word);

}  // namespace ov::ask
