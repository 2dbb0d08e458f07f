/*
 * Turns a tokenized question into the pieces a reader matches against inputs. find_asked_clause
 * picks the clause after the last asking word. asked_phrase_words reads the noun phrase there
 * through read_noun_phrase, whose word lists decide where a head starts, where it stops and what
 * an "of" phrase skips. context_words collects weighted words around a stated value, context_score
 * sums them against an input's word set, and assign_pairs turns a matrix of such scores into
 * pairs, leaving contested rows and columns open. The next_*_input walks share a cursor that the
 * caller keeps, and the other helpers build and compare word sets.
 */
#include "engine/ask/phrases.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace ov::ask {

namespace {

using namespace std::string_view_literals;

// Skipped only before the first head word. After it, the second loop checks only
// phrase_stop_words, so "total" or "value" are kept as head words, while "is", "was" and the other
// words also in that list end the head.
constexpr std::array phrase_filler_words = {
    "a"sv,        "is"sv,        "an"sv,        "be"sv,          "are"sv,          "was"sv,    "the"sv,    "its"sv,
    "new"sv,      "were"sv,      "this"sv,      "that"sv,        "will"sv,         "much"sv,   "many"sv,   "their"sv,
    "these"sv,    "would"sv,     "value"sv,     "exact"sv,       "total"sv,        "values"sv, "needed"sv, "required"sv,
    "expected"sv, "resulting"sv, "numerical"sv, "approximate"sv, "corresponding"sv};

constexpr std::array of_phrase_openers = {"of"sv, "in"sv, "for"sv, "about"sv, "around"sv};

// Dropped inside the "of" phrase without ending it; because this test comes before the stop-word
// test, "of" and "for" are skipped there even though they are also phrase stop words.
constexpr std::array of_phrase_skips = {"a"sv,   "an"sv,   "of"sv,   "the"sv,   "its"sv,
                                        "for"sv, "this"sv, "each"sv, "these"sv, "their"sv};

constexpr std::array asking_words = {"how"sv,      "what"sv,     "find"sv,      "give"sv,     "which"sv,
                                     "state"sv,    "obtain"sv,   "compute"sv,   "express"sv,  "predict"sv,
                                     "estimate"sv, "evaluate"sv, "calculate"sv, "determine"sv};

constexpr std::array dataset_words = {
    "set"sv,     "data"sv,      "list"sv,       "item"sv,        "value"sv,      "given"sv,  "score"sv,
    "point"sv,   "these"sv,     "those"sv,      "above"sv,       "below"sv,      "entry"sv,  "group"sv,
    "sample"sv,  "number"sv,    "series"sv,     "result"sv,      "figure"sv,     "record"sv, "dataset"sv,
    "reading"sv, "following"sv, "collection"sv, "observation"sv, "measurement"sv};

// These end the head after its first word and end the "of" phrase, but the head's first word is
// chosen by the filler list alone, so a word such as "given" can start a head.
constexpr std::array phrase_stop_words = {
    "given"sv,  "with"sv,     "when"sv,   "if"sv,     "where"sv,  "using"sv,   "that"sv,   "which"sv,
    "whose"sv,  "assuming"sv, "for"sv,    "from"sv,   "of"sv,     "in"sv,      "at"sv,     "to"sv,
    "by"sv,     "on"sv,       "after"sv,  "before"sv, "under"sv,  "between"sv, "while"sv,  "as"sv,
    "than"sv,   "and"sv,      "or"sv,     "is"sv,     "are"sv,    "was"sv,     "were"sv,   "be"sv,
    "will"sv,   "does"sv,     "do"sv,     "would"sv,  "should"sv, "can"sv,     "could"sv,  "must"sv,
    "has"sv,    "have"sv,     "had"sv,    "about"sv,  "around"sv, "over"sv,    "across"sv, "among"sv,
    "within"sv, "per"sv,      "versus"sv, "vs"sv,     "into"sv,   "onto"sv,    "through"sv};

// Read only when the question has no asking word: a first token from this list makes
// asked_phrase_words return nothing.
constexpr std::array non_asking_openers = {
    "verify"sv,  "check"sv,  "show"sv,     "prove"sv, "decide"sv,  "test"sv,   "confirm"sv, "is"sv,  "are"sv,
    "does"sv,    "do"sv,     "can"sv,      "will"sv,  "would"sv,   "should"sv, "could"sv,   "if"sv,  "given"sv,
    "suppose"sv, "assume"sv, "consider"sv, "let"sv,   "use"sv,     "using"sv,  "with"sv,    "for"sv, "in"sv,
    "a"sv,       "an"sv,     "there"sv,    "we"sv,    "i"sv,       "you"sv,    "they"sv,    "it"sv,  "here"sv,
    "this"sv,    "that"sv,   "these"sv,    "those"sv, "imagine"sv, "assess"sv, "tell"sv,    "say"sv, "on"sv,
    "at"sv,      "after"sv,  "when"sv,     "two"sv,   "three"sv};

constexpr std::array sentence_ends = {"."sv, "?"sv, "!"sv, ";"sv};
constexpr std::array context_stops = {"."sv, "?"sv, "!"sv, ";"sv, ","sv};

constexpr std::size_t max_head_words = 8;
constexpr std::size_t max_of_words = 6;

bool is_word(const QuestionToken& token) { return token.kind == TokenKind::Word; }

bool is_symbol_in(const QuestionToken& token, std::span<const std::string_view> set) {
  return token.kind == TokenKind::Symbol && std::ranges::find(set, std::string_view(token.raw)) != set.end();
}

// One walk of context_words: up to `limit` words from `from` in steps of
// `step`, weighed by their distance from the value.
template <typename Weight>
void collect_context(const Tokens& tokens, std::ptrdiff_t from, std::ptrdiff_t step, std::size_t limit, Weight weight,
                     std::vector<ContextWord>& out) {
  // n counts word tokens taken, not pieces or skipped symbols. It caps the walk at limit and
  // indexes the weight, so a word whose pieces are all stop words still uses up a place.
  std::size_t n = 0;
  for (std::ptrdiff_t i = from; i >= 0 && i < std::ssize(tokens) && n < limit; i += step) {
    const QuestionToken& token = tokens[static_cast<std::size_t>(i)];
    // A number, a list, a stop symbol or the word "and" ends the walk, so words beyond a
    // neighbouring value are not counted; any other symbol is stepped over without using a place.
    if (token.kind == TokenKind::Number || token.kind == TokenKind::List) break;
    if (token.kind == TokenKind::Symbol) {
      if (is_symbol_in(token, context_stops)) break;
      continue;
    }
    if (token.text == "and") break;
    const float w = weight(n++);
    // Each hyphen piece gets the word's weight; apostrophes are removed and the piece is
    // normalised before empty pieces and stop words are dropped.
    for (std::string_view piece : split_text(token.text, '-')) {
      if (piece.empty()) continue;
      std::string normal = normalize_word(without_char(piece, '\''));
      if (!normal.empty() && !is_stop_word(normal)) out.push_back({std::move(normal), w});
    }
  }
}

// position advances past every input examined, including ones of another class or already valued,
// so a later call with the same cursor never returns to them.
template <typename InClass>
const core::InputSpec* next_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                  const ValueMap& values, InClass in_class) {
  while (position < inputs.size()) {
    const core::InputSpec& input = inputs[position++];
    if (in_class(input.type) && !values.contains(input.symbol)) return &input;
  }
  return nullptr;
}

}  // namespace

bool is_asking_word(std::string_view word) { return holds(asking_words, word); }
bool is_dataset_word(std::string_view word) { return holds(dataset_words, word); }

// Example: for the words "is the total mass of the cart" followed by "?", "is", "the" and "total"
// are fillers and "mass" starts the head. "of" is a stop word that ends the head and also opens
// the "of" phrase, where "the" is skipped and "cart" is taken before "?" ends it: head [mass],
// of_words [cart].
NounPhrase read_noun_phrase(const Tokens& tokens, std::size_t start, std::size_t end) {
  NounPhrase phrase;
  const std::size_t limit = std::min(tokens.size(), end);
  std::size_t i = start;
  for (; i < limit; ++i) {
    const QuestionToken& token = tokens[i];
    // Before the head, numbers and the ' and % symbols are stepped over, so "the 5 % rate" still
    // finds "rate"; any other non-word token ends the search with an empty head.
    if (token.kind == TokenKind::Number || (token.kind == TokenKind::Symbol && (token.raw == "'" || token.raw == "%")))
      continue;
    if (!is_word(token)) break;
    std::string word = without_char(token.text, '\'');
    if (holds(phrase_filler_words, word)) continue;
    phrase.head.push_back(std::move(word));
    // The break skips the loop's own increment, so i is moved past the first head word here and
    // the second loop continues after it.
    ++i;
    break;
  }
  if (!phrase.head.empty()) {
    for (; i < limit && phrase.head.size() < max_head_words; ++i) {
      if (!is_word(tokens[i])) break;
      std::string word = without_char(tokens[i].text, '\'');
      if (holds(phrase_stop_words, word)) break;
      phrase.head.push_back(std::move(word));
    }
  }
  if (i < limit && holds(of_phrase_openers, tokens[i].text)) {
    for (std::size_t j = i + 1; j < limit && phrase.of_words.size() < max_of_words; ++j) {
      if (!is_word(tokens[j])) break;
      std::string word = without_char(tokens[j].text, '\'');
      if (holds(of_phrase_skips, word)) continue;
      if (holds(phrase_stop_words, word)) break;
      phrase.of_words.push_back(std::move(word));
    }
  }
  return phrase;
}

// Every asking word moves start, so the last one wins; with none, start stays 0, which
// asked_phrase_words tells apart by testing tokens[start] again. The end is the first . ? ! or ;
// after start, so commas do not end the clause.
std::pair<std::size_t, std::size_t> find_asked_clause(const Tokens& tokens) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (is_word(tokens[i]) && is_asking_word(tokens[i].text)) start = i;
  for (std::size_t i = start + 1; i < tokens.size(); ++i)
    if (is_symbol_in(tokens[i], sentence_ends)) return {start, i};
  return {start, tokens.size()};
}

std::vector<std::string> asked_phrase_words(const Tokens& tokens) {
  if (tokens.empty()) return {};
  const auto [start, end] = find_asked_clause(tokens);
  if (is_word(tokens[start]) && is_asking_word(tokens[start].text))
    return read_noun_phrase(tokens, start + 1, end).head;
  // With no asking word, the phrase is read from token 0 to the clause end, unless the first token
  // is not a word or is one of non_asking_openers.
  if (!is_word(tokens.front()) || holds(non_asking_openers, tokens.front().text)) return {};
  return read_noun_phrase(tokens, 0, end).head;
}

// extra is the number of tokens after start that belong to the value, such as a unit, and the
// after-walk begins past them. Example: with start 4 and extra 1, the before-walk reads tokens 3
// down to 0 and the after-walk starts at 6. The two nearest words before get weight 1.0 and
// farther ones 0.8; the first word after gets 1.5 and the next two 0.5.
std::vector<ContextWord> context_words(const Tokens& tokens, std::size_t start, std::size_t extra) {
  std::vector<ContextWord> out;
  const auto at = static_cast<std::ptrdiff_t>(start);
  collect_context(
      tokens, at - 1, -1, 6, [](std::size_t n) { return n < 2 ? 1.0f : 0.8f; }, out);
  collect_context(
      tokens, at + static_cast<std::ptrdiff_t>(extra) + 1, 1, 3, [](std::size_t n) { return n == 0 ? 1.5f : 0.5f; },
      out);
  return out;
}

float context_score(const std::vector<ContextWord>& context, const TextSet& words,
                    const std::unordered_map<std::string, float>& factors) {
  float score = 0.0f;
  if (context.empty() || words.empty()) return score;
  TextSet counted;
  for (const ContextWord& word : context) {
    // counted keeps a text from scoring twice; its first occurrence in context order wins, so a
    // word both before and after the value keeps its before weight.
    if (!words.contains(word.word) || !counted.insert(word.word).second) continue;
    const auto found = factors.find(word.word);
    // Factors below 0.5 are raised to 0.5: weight 1.5 with factor 0.2 adds 0.75.
    const float factor = found == factors.end() ? 1.0f : std::max(found->second, 0.5f);
    score += word.weight * factor;
  }
  return score;
}

PairAssignment assign_pairs(const std::vector<std::vector<float>>& rows, float rivalry) {
  PairAssignment result;
  const std::size_t row_count = rows.size();
  const std::size_t column_count = rows.empty() ? 0 : rows.front().size();
  std::vector<bool> row_closed(row_count), row_blocked(row_count);
  std::vector<bool> column_closed(column_count), column_blocked(column_count);
  const auto row_free = [&](std::size_t r) { return !row_closed[r] && !row_blocked[r]; };
  const auto column_free = [&](std::size_t c) { return !column_closed[c] && !column_blocked[c]; };
  // Each pass closes or blocks at least one row or column, so row_count + column_count passes
  // suffice; with no columns nothing is paired and every row stays open.
  for (std::size_t pass = 0; column_count != 0 && pass < row_count + column_count; ++pass) {
    std::optional<std::pair<std::size_t, std::size_t>> best;
    // Starting at 0 means a zero score never pairs, so a row whose scores are all 0 ends open.
    float best_score = 0.0f;
    for (std::size_t r = 0; r < row_count; ++r) {
      if (!row_free(r)) continue;
      for (std::size_t c = 0; c < column_count; ++c)
        if (column_free(c) && rows[r][c] > best_score) {
          best_score = rows[r][c];
          best = {r, c};
        }
    }
    if (!best) break;
    const auto [row, column] = *best;
    float row_rival = 0.0f, column_rival = 0.0f;
    for (std::size_t c = 0; c < column_count; ++c)
      if (c != column && rows[row][c] > row_rival) row_rival = rows[row][c];
    for (std::size_t r = 0; r < row_count; ++r)
      if (r != row && rows[r][column] > column_rival) column_rival = rows[r][column];
    // When both sides have rivals, only the row is blocked, and its column stays free for later
    // passes.
    if (row_rival * rivalry > best_score) {
      row_blocked[row] = true;
    } else if (column_rival * rivalry > best_score) {
      column_blocked[column] = true;
    } else {
      result.pairs.emplace_back(row, column);
      row_closed[row] = column_closed[column] = true;
    }
  }
  for (std::size_t r = 0; r < row_count; ++r)
    if (!row_closed[r]) result.open_rows.push_back(r);
  for (std::size_t c = 0; c < column_count; ++c)
    if (!column_closed[c]) result.open_columns.push_back(c);
  return result;
}

bool is_list_type(std::string_view type) { return type == "vector" || type == "matrix" || type == "edges"; }
bool is_number_type(std::string_view type) { return type.empty() || type == "number" || type == "integer"; }

const core::InputSpec* next_list_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                       const ValueMap& values) {
  return next_input(inputs, position, values, is_list_type);
}

const core::InputSpec* next_number_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                         const ValueMap& values) {
  return next_input(inputs, position, values, is_number_type);
}

const core::InputSpec* next_choice_input(const std::vector<core::InputSpec>& inputs, std::size_t& position,
                                         const ValueMap& values) {
  return next_input(inputs, position, values, [](std::string_view type) { return type == "choice"; });
}

TextSet input_word_set(const core::InputSpec& input) {
  TextSet set;
  add_content_words(set, input.meaning);
  for (std::string& piece : symbol_pieces(input.symbol)) insert_text(set, std::move(piece));
  return set;
}

std::vector<std::string> symbol_pieces(std::string_view symbol) {
  std::vector<std::string> out;
  const std::string lower = lower_case(symbol);
  for (std::string_view piece : split_text(lower, '_'))
    if (!piece.empty()) out.push_back(normalize_word(piece));
  return out;
}

void add_content_words(TextSet& set, std::string_view text) {
  for (std::string& word : content_words(text)) insert_text(set, std::move(word));
}

std::vector<std::string> phrase_words(std::string_view text) {
  std::string spaced = lower_case(text);
  std::ranges::replace(spaced, '-', ' ');
  std::ranges::replace(spaced, '_', ' ');
  std::vector<std::string> out;
  for (std::string& piece : word_pieces(tokenize_question(spaced))) out.push_back(std::move(piece));
  return out;
}

std::vector<std::string> hyphen_pieces(std::string_view word) {
  std::vector<std::string> out;
  for (std::string_view piece : split_text(word, '-')) out.push_back(normalize_word(piece));
  return out;
}

std::optional<std::string> next_name_word(const std::vector<std::string>& words, const TextSet& excluded) {
  for (const std::string& word : words)
    if (char_count(word) >= 3 && !is_stop_word(word) && !is_dataset_word(word) && !excluded.contains(word)) return word;
  return std::nullopt;
}

// Unlike add_distinctive_word, this adds a length test and drops hyphenated words, but has no
// stop-word test of its own.
TextSet distinctive_word_set(std::string_view text) {
  TextSet set;
  for (std::string& word : content_words(text))
    if (char_count(word) >= 3 && word.find('-') == std::string::npos && !is_dataset_word(word))
      insert_text(set, std::move(word));
  return set;
}

void add_distinctive_word(TextSet& set, std::string_view word) {
  std::string normal = normalize_word(word);
  if (!is_stop_word(normal) && !is_dataset_word(normal)) insert_text(set, std::move(normal));
}

std::size_t count_shared_words(const TextSet& a, const TextSet& b) {
  return static_cast<std::size_t>(std::ranges::count_if(a, [&](const std::string& word) { return b.contains(word); }));
}

// index must be below documents.size().
bool document_has_word(const std::vector<SearchDocument>& documents, std::size_t index, const std::string& word) {
  return std::ranges::any_of(documents[index].fields,
                             [&](const WeightedField& field) { return field.terms.contains(word); });
}

}  // namespace ov::ask
