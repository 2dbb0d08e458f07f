/*
 * Reads one tokenized question against one capability and returns a Reading.
 * read_procedure_question runs a fixed chain over one ReadingState: explicit 'symbol = value'
 * assignments, then stated lists and numbers, then written choice values. collect_inputs then
 * moves the gathered values onto the capability's inputs and records each missing required input
 * as a need. The asked-target stage finds the output the question names, runs checks that each add
 * at most one doubt, and sets reading_score from the words the asked phrase shares with that
 * output. Every problem becomes a need, a doubt or an unread count, so a reading is never refused.
 */
#include "engine/ask/reading.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/ask/stated_values.hpp"

namespace ov::ask {

namespace {

using namespace std::string_view_literals;

// Upper bound on how many other keys with a matching input signature check_siblings compares
// before it stops without a doubt.
constexpr std::size_t max_siblings = 64;
// Added to reading_score when the asked target is the primary output. With 2 shared words, the
// primary output scores 3.5 and another output scores 2.0.
constexpr float primary_bonus = 1.5f;

// Words that ask for an arithmetic step. In the asked clause, one that this capability's document
// lacks makes check_unmentioned add its doubt.
constexpr std::array operation_words = {"divided"sv,    "divide"sv,     "ratio"sv,      "times"sv,    "plus"sv,
                                        "minus"sv,      "multiplied"sv, "multiply"sv,   "product"sv,  "squared"sv,
                                        "square"sv,     "root"sv,       "twice"sv,      "double"sv,   "triple"sv,
                                        "half"sv,       "adding"sv,     "add"sv,        "subtract"sv, "subtracting"sv,
                                        "difference"sv, "quotient"sv,   "reciprocal"sv, "inverse"sv,  "percent"sv,
                                        "percentage"sv, "fraction"sv,   "proportion"sv, "total"sv,    "combined"sv};

// Symbol tokens that make check_unmentioned add the same doubt when they stand in the asked clause
// outside a unit.
constexpr std::array operator_symbols = {"/"sv, "+"sv, "*"sv, "|"sv};

// The factor at or above which a term occurs in at most 15 documents.
float rare_term_threshold(const SearchIndex& index) {
  // Example: with 150 documents the threshold is log(150 / 15 + 1) = log 11 ≈ 2.40, so it rises as
  // the index grows.
  const float n = static_cast<float>(index.documents.size());
  return static_cast<float>(std::log(static_cast<double>(n / 15.0f + 1.0f)));
}

// Stop words and dataset words are passed over by the asked-word and of-word checks.
bool is_plain_word(std::string_view word) { return !is_stop_word(word) && !is_dataset_word(word); }

// ---- stated values ----

// The input a symbol written in the question names: the one whose symbol is
// the token as typed, else the only one whose symbol matches it in lower
// case ("D" and "d" are two inputs, and "d" never reads as "D").
const core::InputSpec* input_named(const core::Procedure& procedure, const QuestionToken& token) {
  // The typed symbol is tried as written first, so case-distinct symbols resolve exactly.
  if (const core::InputSpec* exact = procedure.find_input(token.raw)) return exact;
  const core::InputSpec* found = nullptr;
  for (const core::InputSpec& input : procedure.inputs) {
    if (lower_case(input.symbol) != token.text) continue;
    // A second lower-case match leaves the symbol unnamed rather than picking one, e.g. inputs
    // "Fy" and "FY" with "fy" typed.
    if (found != nullptr) return nullptr;
    found = &input;
  }
  return found;
}

// The size check matters because find also succeeds for an empty raw or for a run of these marks
// such as ",.". Either a single mark or "and" ends a word value, as in 'mode = fixed, L = 3'.
bool ends_assignment(const QuestionToken& token) {
  return (token.kind == TokenKind::Symbol && std::string_view("!,.;?").find(token.raw) != std::string_view::npos &&
          token.raw.size() == 1) ||
         (token.kind == TokenKind::Word && token.text == "and");
}

// The value of 'symbol = value' for the input, marking the unit's tokens
// used; nothing, maybe with a doubt, when the value does not suit it.
std::optional<core::InputValue> assigned_value(ReadingState& state, const core::InputSpec& input, std::size_t i) {
  // i is the symbol, i + 1 the '=' or ':', and i + 2 the value. read_assignments keeps i + 2 in
  // range, and i + 3 is checked before it is indexed.
  const Tokens& tokens = state.tokens;
  const QuestionToken& value = tokens[i + 2];
  std::vector<std::string>& doubts = state.reading.doubts;
  switch (value.kind) {
    case TokenKind::Word:
      if (input.type != "choice" && input.type != "text") return std::nullopt;
      // A word value must stand alone. In 'mode = fixed end' the word 'end' is no end mark, so the
      // value is refused with a doubt.
      if (i + 3 < tokens.size() && !ends_assignment(tokens[i + 3])) {
        doubts.push_back(input.symbol + " is written as an expression this reader does not read");
        return std::nullopt;
      }
      return value.raw;
    case TokenKind::Number: {
      if (!is_number_type(input.type)) return std::nullopt;
      const std::optional<StatedUnit> unit = read_unit_after(tokens, i + 2);
      // An input of a dimensioned kind takes the number and its unit as text, e.g. '5 kN'. A
      // missing unit, or one with other dimensions, gives a doubt and leaves the unit tokens
      // unmarked.
      if (const core::Kind* kind = dimensioned_kind(state.engine, input)) {
        if (!unit || unit->unit.dims != kind->dims) {
          doubts.push_back(input.symbol + " needs a unit of its kind");
          return std::nullopt;
        }
        for (std::size_t k = 1; k <= unit->span; ++k) state.used[i + 2 + k] = true;
        return value.raw + " " + unit->text;
      }
      // A pure-number input refuses a unit with dimensions but accepts a dimensionless one below.
      if (unit && !is_dimensionless(unit->unit)) {
        doubts.push_back(input.symbol + " is a pure number, but a unit is written after it");
        return std::nullopt;
      }
      // The '%' is always marked used. When the input cannot take a percentage, unread is raised,
      // so complete() is false for this reading.
      if (i + 3 < tokens.size() && tokens[i + 3].raw == "%") {
        state.used[i + 3] = true;
        if (takes_percentage(input)) return percentage_value(input, value.value);
        // A percentage of a strain, a stress or a count is no value the
        // input can take: it is stated, but not read.
        state.used[i + 2] = true;
        ++state.reading.unread;
        return std::nullopt;
      }
      // With no unit, the plain number is the value.
      if (!unit) return value.value;
      // A dimensionless unit such as mm/m keeps its scale.
      for (std::size_t k = 1; k <= unit->span; ++k) state.used[i + 2 + k] = true;
      // Example: '2 mm/m' gives 2 times the scale of mm/m.
      return value.value * unit->unit.scale;
    }
    case TokenKind::List:
      // A list goes only to a non-numeric input, and a list that read_list_value rejects leaves
      // the input unset.
      if (is_number_type(input.type)) return std::nullopt;
      if (auto list = read_list_value(value.raw)) return core::InputValue(std::move(*list));
      return std::nullopt;
    case TokenKind::Symbol:
      return std::nullopt;
  }
  return std::nullopt;
}

void read_assignments(ReadingState& state) {
  const Tokens& tokens = state.tokens;
  // The bound keeps i + 2 inside the tokens. Only a word followed by '=' or ':' and a value token
  // starts an assignment.
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || (tokens[i + 1].raw != "=" && tokens[i + 1].raw != ":")) continue;
    const core::InputSpec* input = input_named(state.procedure, tokens[i]);
    // When the symbol is no input here but is an input symbol somewhere in the index and carries a
    // number or list, the value is marked used and counted unread. This reading then cannot
    // complete while that value goes unused.
    if (input == nullptr) {
      const TokenKind kind = tokens[i + 2].kind;
      if (state.index.input_symbols.contains(tokens[i].text) &&
          (kind == TokenKind::Number || kind == TokenKind::List)) {
        state.used[i + 2] = true;
        ++state.reading.unread;
      }
      continue;
    }
    std::optional<core::InputValue> value = assigned_value(state, *input, i);
    // A refused value leaves the symbol and its '=' unmarked; any doubt or unread count was
    // already added by assigned_value.
    if (!value) continue;
    // A repeated symbol keeps the later value and adds one doubt for each repeat.
    if (state.values.contains(input->symbol)) state.reading.doubts.push_back(input->symbol + " is given twice");
    state.values.insert_or_assign(input->symbol, std::move(*value));
    state.used[i] = state.used[i + 1] = state.used[i + 2] = true;
  }
}

// Whether the words appear in the pieces as one run, in order.
bool written_in(const std::vector<std::string>& pieces, const std::vector<std::string>& words) {
  // Empty words never count as written. Words [fixed, end] are found in pieces [a, fixed, end,
  // beam] but not in [end, fixed].
  return !words.empty() && !std::ranges::search(pieces, words).empty();
}

void read_choices(ReadingState& state, const std::vector<std::string>& pieces) {
  std::size_t position = 0;
  // Only a choice written as its whole phrase counts, and duplicates in the choice list count
  // once. Exactly one sets the input; several add a doubt; none leaves the input unset, so
  // collect_inputs lists it as a need when it is required.
  while (const core::InputSpec* input = next_choice_input(state.procedure.inputs, position, state.values)) {
    std::vector<std::string_view> mentioned;  // each choice once
    for (const std::string& choice : input->choices)
      if (!holds(mentioned, choice) && written_in(pieces, phrase_words(choice))) mentioned.push_back(choice);
    if (mentioned.size() == 1)
      state.values.insert_or_assign(input->symbol, std::string(mentioned.front()));
    else if (mentioned.size() > 1)
      state.reading.doubts.push_back("several values of " + input->symbol + " are written");
  }
}

void collect_inputs(ReadingState& state, const std::vector<std::string>& pieces) {
  const TextSet written(pieces.begin(), pieces.end());
  const float threshold = rare_term_threshold(state.index);
  Reading& reading = state.reading;
  for (const core::InputSpec& input : state.procedure.inputs) {
    // Values are moved out in the order of the capability's inputs, so reading.inputs follows that
    // order.
    if (auto found = state.values.find(input.symbol); found != state.values.end()) {
      reading.inputs.emplace_back(input.symbol, std::move(found->second));
      state.values.erase(found);
    } else if (input.required) {
      reading.needs.push_back(input.symbol);
    } else if (input.type != "choice" && !written.empty() && !state.index.term_factors.empty()) {
      for (const std::string& word : content_words(input.meaning)) {
        if (is_dataset_word(word) || !written.contains(word) || state.index.factor(word) < threshold) continue;
        reading.doubts.push_back("the question mentions '" + word + "' of the optional input " + input.symbol +
                                 ", which is not read");
        break;
      }
    }
  }
}

// ---- the asked target and its checks ----

struct AskedPhrase {
  std::vector<std::string> head;
  std::vector<std::string> of_words;
};

TextSet question_word_set(const Tokens& tokens) {
  TextSet set;
  for (const std::string& piece : word_pieces(tokens)) insert_text(set, normalize_word(piece));
  return set;
}

// A qualifier of the target's meaning ('maximum' bending moment) that the
// question does not say.
void check_qualifier(const core::Procedure& procedure, const std::string& target, const TextSet& question,
                     Reading& reading) {
  const core::OutputSpec* output = procedure.find_output(target);
  if (output == nullptr) return;
  const Tokens meaning = tokenize_question(output->meaning);
  const NounPhrase phrase = read_noun_phrase(meaning, 0, meaning.size());
  // Only the head words before the last one are qualifiers, so a one-word head has none. For
  // 'maximum bending moment', 'maximum' and then 'bending' go to next_name_word, and the first
  // word it returns gives the single doubt.
  if (phrase.head.size() < 2) return;
  for (std::size_t i = 0; i + 1 < phrase.head.size(); ++i) {
    if (auto word = next_name_word(hyphen_pieces(phrase.head[i]), question)) {
      reading.doubts.push_back("the result is the '" + *word + "' one, which the question does not say");
      return;
    }
  }
}

// Whether a raw word is written in capitals and digits (at least two
// characters), with at least one letter when letter_needed.
bool in_capitals(std::string_view raw, bool letter_needed) {
  // The whole raw text is decoded. Fewer than two code points never counts as capitals, so 'A' and
  // 'I' do not.
  const std::vector<char32_t> chars = first_code_points(raw, raw.size());
  if (chars.size() < 2) return false;
  bool letter = false;
  for (char32_t c : chars) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !is_uppercase(c)) return false;
    letter = letter || !digit;
  }
  // Example: 'HSS' and 'A36' pass either way, while '12' passes only when no letter is needed.
  return letter || !letter_needed;
}

// A word the capability's document does not have: a known word in capitals
// anywhere, or an operator, operation word or rare word in the asked clause.
void check_unmentioned(const SearchIndex& index, const core::Procedure& procedure, const Tokens& tokens,
                       Reading& reading) {
  // A capability without a document in the index gets none of these doubts.
  const auto document = std::ranges::find(index.documents, procedure.key, &SearchDocument::key);
  if (document == index.documents.end()) return;
  const auto at = static_cast<std::size_t>(document - index.documents.begin());
  const auto doubt = [&](std::string_view word) {
    reading.doubts.push_back("the question asks about '" + std::string(word) +
                             "', which this capability does not mention");
  };
  // First pass, over the whole question: a capitalised word with a letter that is an index term
  // but absent from this document adds the doubt and ends the check.
  for (const QuestionToken& token : tokens) {
    if (token.kind != TokenKind::Word || !in_capitals(token.raw, true)) continue;
    const std::string w = normalize_word(token.text);
    if (index.term_factors.contains(w) && !document_has_word(index.documents, at, w)) return doubt(w);
  }
  // The tokens of a unit written after a number ('kN/m', 'N*s/m') ask for
  // no operation.
  std::vector<bool> in_unit(tokens.size());
  // Marks the tokens of each unit read after a number, such as the '/' in '3 kN/m', so the tests
  // below skip them.
  for (std::size_t p = 0; p < tokens.size(); ++p)
    if (tokens[p].kind == TokenKind::Number)
      if (const auto unit = read_unit_after(tokens, p))
        for (std::size_t k = 1; k <= unit->span; ++k) in_unit[p + k] = true;
  const float threshold = rare_term_threshold(index);
  const auto [start, end] = find_asked_clause(tokens);
  // Second pass, over the asked clause only. An operator symbol adds the one doubt. So does a
  // hyphen piece of two or more characters that this document lacks and that is in capitals, an
  // operation word or rare. Pieces have apostrophes removed and are normalized. Example: 'what is
  // the stress divided by the area' doubts 'divided'.
  for (std::size_t i = start; i < end; ++i) {
    const QuestionToken& token = tokens[i];
    if (in_unit[i]) continue;
    if (token.kind == TokenKind::Symbol && holds(operator_symbols, std::string_view(token.raw)))
      return doubt(token.raw);
    if (token.kind != TokenKind::Word) continue;
    const bool capitals = in_capitals(token.raw, false);
    for (std::string_view piece : split_text(token.text, '-')) {
      const std::string p = normalize_word(without_char(piece, '\''));
      if (is_stop_word(p) || char_count(p) < 2 || document_has_word(index.documents, at, p)) continue;
      if (capitals || holds(operation_words, std::string_view(p)) || index.factor(p) >= threshold) return doubt(p);
    }
  }
}

// A capability that takes the same kinds of inputs must be told apart by a
// word of its name that the question says.
void check_siblings(const core::Engine& engine, const SearchIndex& index, const core::Procedure& procedure,
                    const TextSet& question, Reading& reading) {
  // Two signatures are looked up: input_signature with true, and with false plus a ("*", "all")
  // entry. Their keys are merged without repeats.
  InputSignature all = input_signature(procedure.inputs, false);
  all.emplace_back("*", "all");
  std::vector<std::string> siblings;
  for (const InputSignature& signature : {input_signature(procedure.inputs, true), all}) {
    const auto found = index.input_signatures.find(signature);
    if (found == index.input_signatures.end()) continue;
    for (const std::string& key : found->second)
      if (!holds(siblings, key)) siblings.push_back(key);
  }
  // Fewer than two keys means there is no other capability to tell apart.
  if (siblings.size() < 2) return;
  const TextSet own = distinctive_word_set(procedure.name);
  std::size_t examined = 0;
  for (const std::string& key : siblings) {
    if (key == procedure.key) continue;
    // Stops before the 65th key other than this one; unknown keys count too.
    if (examined++ == max_siblings) return;
    const core::Procedure* sibling = engine.find_procedure_by_key(key);
    if (sibling == nullptr) continue;
    const TextSet theirs = distinctive_word_set(sibling->name);
    std::vector<std::string> telling;
    for (const std::string& word : own)
      if (!theirs.contains(word)) telling.push_back(word);
    // A sibling whose name holds every distinctive word of this one cannot be told apart by name
    // and adds no doubt.
    if (telling.empty()) continue;
    if (std::ranges::any_of(telling, [&](const std::string& word) { return question.contains(word); })) continue;
    // Sorting makes the doubt name the alphabetically first telling word, whatever the set's
    // order.
    std::ranges::sort(telling);
    reading.doubts.push_back("the question does not say '" + telling.front() + "', which tells this capability from " +
                             sibling->name);
    return;
  }
}

AskedPhrase read_asked_phrase(const Tokens& tokens) {
  const auto [start, end] = find_asked_clause(tokens);
  // A leading asking word is stepped over before the noun phrase is read.
  const std::size_t skip =
      start < tokens.size() && tokens[start].kind == TokenKind::Word && is_asking_word(tokens[start].text) ? 1 : 0;
  // Without asked phrase words both lists stay empty, and read_asked_target adds its 'does not
  // say' doubt.
  if (asked_phrase_words(tokens).empty()) return {};
  NounPhrase phrase = read_noun_phrase(tokens, start + skip, end);
  return {std::move(phrase.head), std::move(phrase.of_words)};
}

// The lower-cased symbol, normalised, and also its "_" pieces when asked.
void add_symbol_words(TextSet& set, std::string_view symbol, bool pieces) {
  if (pieces)
    for (std::string& piece : symbol_pieces(symbol)) insert_text(set, std::move(piece));
  insert_text(set, normalize_word(lower_case(symbol)));
}

// The reading score, and the doubt that an input fits the asked words better
// than the target.
void score_target(const core::Procedure& procedure, const std::string& target, const TextSet& asked, Reading& reading) {
  // Collects the meaning words and lower-cased symbol of every output whose symbol is the target.
  TextSet target_words;
  for (const core::OutputSpec& output : procedure.outputs) {
    if (output.symbol != target) continue;
    add_content_words(target_words, output.meaning);
    add_symbol_words(target_words, output.symbol, false);
  }
  const std::size_t shared = count_shared_words(asked, target_words);
  // Example: asked {bending, moment} against the primary output meaning 'bending moment' gives 2 +
  // 1.5 = 3.5.
  reading.reading_score = static_cast<float>(shared) + (target == procedure.primary ? primary_bonus : 0.0f);
  for (const core::InputSpec& input : procedure.inputs) {
    // Only an input sharing strictly more asked words than the target adds the doubt; a tie keeps
    // the target.
    if (count_shared_words(asked, input_word_set(input)) > shared) {
      reading.doubts.push_back("the asked quantity is the input " + input.symbol);
      return;
    }
  }
}

// An asked head word that is a bare symbol or not a word of this capability.
void check_asked_words(const core::Procedure& procedure, const std::optional<std::string>& target,
                       const std::vector<std::string>& head, Reading& reading) {
  TextSet words;
  add_content_words(words, procedure.name);
  add_content_words(words, procedure.topic);
  for (const std::string& keyword : procedure.keywords) add_content_words(words, keyword);
  if (const core::OutputSpec* output = target ? procedure.find_output(*target) : nullptr) {
    add_content_words(words, output->meaning);
    add_symbol_words(words, output->symbol, true);
  }
  for (const std::string& w : head) {
    const std::string v = normalize_word(w);
    if (!is_plain_word(v)) continue;
    // A head word under three characters, such as 'M' or 'fy', counts as a bare symbol. It stops
    // the check with a doubt even when the capability knows that word.
    if (char_count(v) < 3) {
      reading.doubts.push_back("the asked quantity is written as the symbol '" + v + "'");
      return;
    }
    if (words.contains(v)) continue;
    // An unknown hyphenated word still passes when each piece is short, not plain, or known, e.g.
    // 'cross-section' when both 'cross' and 'section' are words here.
    if (w.find('-') != std::string::npos && std::ranges::all_of(split_text(w, '-'), [&](std::string_view piece) {
          const std::string p = normalize_word(piece);
          return char_count(p) < 3 || !is_plain_word(p) || words.contains(p);
        }))
      continue;
    reading.doubts.push_back("the asked '" + v + "' is not a word of this capability");
    return;
  }
}

// An of-word ('the stress of the weld') that this capability does not name.
void check_of_words(const core::Procedure& procedure, const std::vector<std::string>& of_words, Reading& reading) {
  // This vocabulary differs from check_asked_words: it has every output's meaning and symbol and
  // every input's meaning, but no topic.
  TextSet words;
  add_content_words(words, procedure.name);
  for (const core::OutputSpec& output : procedure.outputs) {
    add_content_words(words, output.meaning);
    add_symbol_words(words, output.symbol, false);
  }
  for (const core::InputSpec& input : procedure.inputs) add_content_words(words, input.meaning);
  for (const std::string& keyword : procedure.keywords) add_content_words(words, keyword);
  for (const std::string& word : of_words) {
    for (const std::string& piece : hyphen_pieces(word)) {
      // The first unknown, plain piece adds the one doubt.
      if (piece.empty() || !is_plain_word(piece) || words.contains(piece)) continue;
      reading.doubts.push_back("the question asks about a result of '" + piece +
                               "', which this capability does not name");
      return;
    }
  }
}

void read_asked_target(const core::Engine& engine, const SearchIndex& index, const core::Procedure& procedure,
                       const Tokens& tokens, Reading& reading) {
  // The checks run even without a target, so a question can collect several doubts. Only
  // check_qualifier and score_target need the target; without it reading_score stays 0.
  reading.target = find_asked_output(procedure, tokens);
  if (!reading.target) reading.doubts.emplace_back("the question does not name a result this capability gives");
  const TextSet question = question_word_set(tokens);
  if (reading.target) check_qualifier(procedure, *reading.target, question, reading);
  check_unmentioned(index, procedure, tokens, reading);
  check_siblings(engine, index, procedure, question, reading);

  const AskedPhrase asked = read_asked_phrase(tokens);
  if (asked.head.empty()) reading.doubts.emplace_back("the question does not say which quantity it asks for");
  TextSet asked_set;
  // The head and the of-words together form the set score_target compares with the target's and
  // the inputs' words.
  for (const std::string& word : asked.head) add_distinctive_word(asked_set, word);
  for (const std::string& word : asked.of_words) add_distinctive_word(asked_set, word);

  if (reading.target) score_target(procedure, *reading.target, asked_set, reading);
  if (!asked.head.empty()) check_asked_words(procedure, reading.target, asked.head, reading);
  if (!asked.of_words.empty()) check_of_words(procedure, asked.of_words, reading);
}

}  // namespace

Reading read_procedure_question(const core::Engine& engine, const SearchIndex& index, const core::Procedure& procedure,
                                const Tokens& tokens) {
  Reading reading;
  reading.key = procedure.key;
  // used holds one false flag per token. values starts empty and collects values by symbol until
  // collect_inputs moves them into reading.
  ReadingState state{engine, index, procedure, tokens, reading, std::vector<bool>(tokens.size()), {}};
  // Assignments run first, so the used marks they leave are in the state that read_stated_lists
  // and read_stated_numbers receive.
  if (tokens.size() > 2) read_assignments(state);
  read_stated_lists(state);
  read_stated_numbers(state);
  const std::vector<std::string> pieces = word_pieces(tokens);
  read_choices(state, pieces);
  collect_inputs(state, pieces);
  read_asked_target(engine, index, procedure, tokens, reading);
  return reading;
}

}  // namespace ov::ask
