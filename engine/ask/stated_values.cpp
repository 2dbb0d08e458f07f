/*
 * Places the lists and plain numbers stated in a question's tokens on one procedure's open inputs,
 * writing each into the ReadingState's values by input symbol. Lists come from List tokens and
 * from comma-separated runs of numbers. When there are two or more lists and two or more open list
 * inputs, each list is scored against each input by the words before it and assign_pairs chooses;
 * otherwise lists go to the inputs in order. Numbers are the unused Number tokens, each with its
 * percent sign or unit and its surrounding words, scored the same way against the number inputs
 * their units fit. Both readers skip tokens whose used flag is set, and the list reader sets that
 * flag on every token it takes. Whatever cannot be placed adds to reading.unread, and unclear
 * cases add text to reading.doubts.
 */
#include "engine/ask/stated_values.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace ov::ask {

namespace {

// Passed to assign_pairs as its rivalry argument, one value for the list pairing and one for the
// number pairing.
constexpr float list_rivalry = 1.25f;
constexpr float number_rivalry = 1.5f;

// An input without a value yet, with its word set.
struct OpenInput {
  const core::InputSpec* spec;
  TextSet words;
};

// The open inputs of a class; their words only when they will be scored.
template <typename Next>
std::vector<OpenInput> open_inputs(const ReadingState& state, Next next, bool with_words) {
  // The loop ends only when next returns null, so next must move position forward on every call or
  // this never stops.
  std::vector<OpenInput> out;
  std::size_t position = 0;
  while (const core::InputSpec* input = next(state.procedure.inputs, position, state.values))
    out.push_back({input, with_words ? input_word_set(*input) : TextSet()});
  return out;
}

// position is the token index the list starts at (its List token or the first number of a run),
// from which context_words reads the words before it.
struct StatedList {
  std::size_t position = 0;
  json::Value value;
};

// Follows only the first element at each level: [[1,2],[3,4]] gives 2, [1,2] gives 1, and an empty
// list gives 1.
std::size_t list_depth(const json::Value& list) {
  std::size_t depth = 1;
  for (const json::Value* level = &list; !level->as_array().empty() && level->as_array().front().is_array();
       level = &level->as_array().front())
    ++depth;
  return depth;
}

bool list_fits(const json::Value& list, const core::InputSpec& input) {
  const std::size_t depth = list_depth(list);
  // Any other input type never fits a list.
  return (input.type == "vector" && depth == 1) || ((input.type == "matrix" || input.type == "edges") && depth == 2);
}

// A run of numbers written with commas and one closing "and" ('110, 95, 102
// and 99') from position start; its positions.
std::vector<std::size_t> number_run(const ReadingState& state, std::size_t start) {
  const Tokens& tokens = state.tokens;
  const auto raw_is = [&](std::size_t q, std::string_view raw) { return q < tokens.size() && tokens[q].raw == raw; };
  std::vector<std::size_t> run{start};
  // The run stops at max_list_elements, at a token that is neither a comma nor "and" followed by a
  // number, or at a number already used.
  while (run.size() < max_list_elements) {
    std::size_t q = run.back() + 1;
    bool separated = false, and_seen = false;
    if (raw_is(q, ",")) {
      ++q;
      separated = true;
    }
    if (q < tokens.size() && tokens[q].kind == TokenKind::Word && tokens[q].text == "and") {
      ++q;
      separated = and_seen = true;
      // A comma after the number that follows "and" ('1, 2 and 3, 4') means this "and" joins two
      // lists, so the run ends before it with 1 and 2.
      if (raw_is(q + 1, ",")) break;
    }
    if (!separated || q >= tokens.size() || tokens[q].kind != TokenKind::Number || state.used[q]) break;
    run.push_back(q);
    // The number after "and" closes the run.
    if (and_seen) break;
  }
  return run;
}

std::vector<StatedList> collect_stated_lists(ReadingState& state) {
  const Tokens& tokens = state.tokens;
  // Loose number runs are gathered only when the procedure has some list input; otherwise they are
  // left for the number reader.
  const bool has_list_input = std::ranges::any_of(
      state.procedure.inputs, [](const core::InputSpec& input) { return is_list_type(input.type); });
  const auto paired = std::ranges::count_if(
      tokens, [](const QuestionToken& token) { return token.kind == TokenKind::List && token.raw.starts_with("("); });

  std::vector<StatedList> lists;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (state.used[i]) continue;
    const QuestionToken& token = tokens[i];
    if (token.kind == TokenKind::List) {
      if (token.raw.starts_with("(") && paired >= 2)
        state.reading.doubts.emplace_back("points written as pairs are read only by a documented form");
      if (auto list = read_list_value(token.raw))
        lists.push_back({i, std::move(*list)});
      else
        state.reading.doubts.emplace_back("a list that is not a list of numbers");
      // A List token is marked used even when it could not be read, so the number reader never
      // splits it up.
      state.used[i] = true;
    } else if (token.kind == TokenKind::Number && has_list_input) {
      const std::vector<std::size_t> run = number_run(state, i);
      // Runs of one or two numbers are skipped and left unused; the next index can still start a
      // longer run.
      if (run.size() < 3) continue;
      json::Array elements;
      for (std::size_t q : run) {
        const double x = tokens[q].value;
        // A value that is NaN or infinite becomes null.
        elements.push_back(std::isfinite(x) ? json::Value::number(x) : json::Value::null());
        state.used[q] = true;
      }
      lists.push_back({i, json::Value::array(std::move(elements))});
      // The loop's increment then moves past the last number of the run.
      i = run.back();
    }
  }
  return lists;
}

}  // namespace

const core::Kind* dimensioned_kind(const core::Engine& engine, const core::InputSpec& input) {
  const core::Kind* kind = engine.find_kind(input.kind);
  if (kind == nullptr || kind->dims == core::Dims{}) return nullptr;
  return kind;
}

bool is_dimensionless(const core::Unit& unit) { return unit.dims == core::Dims{}; }

namespace {

bool meaning_says_percent(const core::InputSpec& input) {
  // Case-insensitive, so "Percent" and "percentage" both count.
  return lower_case(input.meaning).find("percent") != std::string::npos;
}

}  // namespace

bool takes_percentage(const core::InputSpec& input) { return input.percent || meaning_says_percent(input); }

double percentage_value(const core::InputSpec& input, double x) {
  return meaning_says_percent(input) ? x : x / 100.0;
}

void read_stated_lists(ReadingState& state) {
  std::vector<StatedList> lists = collect_stated_lists(state);
  // Word sets are needed only when the scored pairing below can run.
  const std::vector<OpenInput> inputs = open_inputs(state, next_list_input, lists.size() >= 2);
  if (lists.size() >= 2 && inputs.size() >= 2) {
    std::vector<std::vector<float>> scores;
    bool any_score = false;
    for (const StatedList& list : lists) {
      const std::vector<ContextWord> context = context_words(state.tokens, list.position, 0);
      std::vector<float>& row = scores.emplace_back();
      for (const OpenInput& input : inputs) {
        const float score =
            list_fits(list.value, *input.spec) ? context_score(context, input.words, state.index.term_factors) : 0.0f;
        row.push_back(score);
        any_score = any_score || score > 0.0f;
      }
    }
    const PairAssignment assignment = assign_pairs(scores, list_rivalry);
    // The scored pairing is used only when every list found an input; otherwise the whole set
    // falls back to order.
    if (assignment.open_rows.empty()) {
      for (const auto& [row, column] : assignment.pairs)
        state.values.insert_or_assign(inputs[column].spec->symbol, std::move(lists[row].value));
      return;
    }
    // The doubt is raised only when some words did score, so a question without telling words
    // falls back silently.
    if (any_score) state.reading.doubts.emplace_back("which list is which is not clear from the words before them");
  }

  // Order fallback: for each list, optional inputs it does not fit are skipped. A required input
  // it does not fit stops the skipping, the list is counted unread, and the cursor stays there for
  // the next list.
  std::size_t cursor = 0;
  for (StatedList& list : lists) {
    while (cursor < inputs.size() && !list_fits(list.value, *inputs[cursor].spec) && !inputs[cursor].spec->required)
      ++cursor;
    if (cursor < inputs.size() && list_fits(list.value, *inputs[cursor].spec)) {
      state.values.insert_or_assign(inputs[cursor++].spec->symbol, std::move(list.value));
    } else {
      ++state.reading.unread;
    }
  }
}

namespace {

struct StatedNumber {
  std::size_t position = 0;
  bool percent = false;
  std::optional<StatedUnit> unit;
  // position is the Number token's index; context holds the words around it, read past the "%" or
  // unit tokens.
  double value = 0.0;  // scaled by a dimensionless unit other than "%"
  std::vector<ContextWord> context;
};

// NaN and infinities give false, since x - trunc(x) is then NaN.
bool is_whole(double x) { return x - std::trunc(x) == 0.0; }

// Whether the number may be the input's value; a percent only for an input
// that takes one, and with the lone-number rule a percent may go to such an
// integer input.
bool number_fits(const core::Engine& engine, const StatedNumber& number, const core::InputSpec& input,
                 bool percent_for_integer) {
  // An input with a dimensioned kind needs a unit of exactly its dimensions. Any other input takes
  // no unit or only a dimensionless one.
  if (const core::Kind* kind = dimensioned_kind(engine, input)) {
    if (!number.unit || number.unit->unit.dims != kind->dims) return false;
  } else if (number.unit && !is_dimensionless(number.unit->unit)) {
    return false;
  }
  if (number.percent && !takes_percentage(input)) return false;
  // An integer input needs a whole value; a percent reaches it only under the lone-number rule
  // (percent_for_integer).
  return input.type != "integer" || (is_whole(number.value) && (percent_for_integer || !number.percent));
}

TextSet output_word_set(const core::OutputSpec& output, bool with_symbol) {
  TextSet words;
  add_content_words(words, output.meaning);
  // Symbol pieces are added only when with_symbol is set; the lone-number check passes false.
  if (with_symbol)
    for (std::string& piece : symbol_pieces(output.symbol)) insert_text(words, std::move(piece));
  return words;
}

// An input described only by data-set words or single letters.
bool has_plain_meaning(const core::InputSpec& input) {
  // True as well for an empty meaning; a single-letter word or a data-set word does not count as
  // plain.
  return std::ranges::none_of(content_words(input.meaning),
                              [](const std::string& word) { return char_count(word) >= 2 && !is_dataset_word(word); });
}

core::InputValue number_value(const core::Engine& engine, const StatedNumber& number, const core::InputSpec& input,
                              const QuestionToken& token) {
  // A dimensioned input gets the raw text with its unit text, e.g. "3" and "km" give "3 km", not
  // the scaled value.
  if (dimensioned_kind(engine, input) != nullptr) return token.raw + " " + number.unit->text;
  // 95 % for an input marked as a fraction gives 0.95. When its meaning says percent, 95 stays 95.
  if (number.percent && !meaning_says_percent(input)) return number.value / 100.0;
  // A whole number beyond the exact-integer bound goes on as the number it
  // is, which the engine's coercion refuses as it would the typed value.
  if (input.type == "integer" && std::fabs(number.value) < exact_integer_bound)
    return static_cast<std::int64_t>(number.value);
  return number.value;
}

}  // namespace

// Runs after tokens taken by read_stated_lists are flagged. It never sets used itself; unpaired
// numbers only add to unread.
void read_stated_numbers(ReadingState& state) {
  const Tokens& tokens = state.tokens;
  const core::Procedure& procedure = state.procedure;
  const auto& factors = state.index.term_factors;

  std::vector<StatedNumber> numbers;
  for (std::size_t p = 0; p < tokens.size(); ++p) {
    // A number right after "^" is an exponent ('x^2'), not a stated value.
    if (tokens[p].kind != TokenKind::Number || state.used[p] || (p > 0 && tokens[p - 1].raw == "^")) continue;
    StatedNumber number{
        p, p + 1 < tokens.size() && tokens[p + 1].raw == "%", read_unit_after(tokens, p), tokens[p].value, {}};
    // extra is how many tokens after the number belong to it: 1 for "%", else the unit's span, so
    // context_words reads past them.
    const std::size_t extra = number.percent ? 1 : number.unit ? number.unit->span : 0;
    // A percent is never scaled; it is converted later in number_value.
    if (!number.percent && number.unit && is_dimensionless(number.unit->unit)) number.value *= number.unit->unit.scale;
    number.context = context_words(tokens, p, extra);
    numbers.push_back(std::move(number));
  }
  const std::vector<OpenInput> inputs = open_inputs(state, next_number_input, !numbers.empty());

  std::vector<std::vector<float>> scores;
  for (const StatedNumber& number : numbers) {
    std::vector<float>& row = scores.emplace_back();
    for (const OpenInput& input : inputs)
      row.push_back(number_fits(state.engine, number, *input.spec, false)
                        ? context_score(number.context, input.words, factors)
                        : 0.0f);
  }
  PairAssignment assignment = assign_pairs(scores, number_rivalry);

  // A lone number for the one required input described only as a value.
  std::vector<std::size_t> required_open;
  // Lone-number rule: exactly one unpaired number and exactly one unpaired required input.
  for (std::size_t column : assignment.open_columns)
    if (inputs[column].spec->required) required_open.push_back(column);
  if (assignment.open_rows.size() == 1 && required_open.size() == 1) {
    const std::size_t row = assignment.open_rows.front(), column = required_open.front();
    const StatedNumber& number = numbers[row];
    const core::InputSpec& input = *inputs[column].spec;
    // The number goes there only if no input's words scored it and its words name no output. The
    // input must also be undimensioned and have a plain meaning.
    const bool unscored = std::ranges::all_of(scores[row], [](float score) { return score == 0.0f; });
    const bool names_output = std::ranges::any_of(procedure.outputs, [&](const core::OutputSpec& output) {
      return context_score(number.context, output_word_set(output, false), factors) > 0.0f;
    });
    if (unscored && dimensioned_kind(state.engine, input) == nullptr &&
        number_fits(state.engine, number, input, true) && has_plain_meaning(input) && !names_output) {
      assignment.pairs.emplace_back(row, column);
      // Clearing the open rows keeps the paired number out of unread.
      assignment.open_rows.clear();
    }
  }

  std::vector<TextSet> output_words;
  // Output words, symbols included, are built only when some pair exists to check.
  if (!assignment.pairs.empty())
    for (const core::OutputSpec& output : procedure.outputs) output_words.push_back(output_word_set(output, true));
  for (const auto& [row, column] : assignment.pairs) {
    const StatedNumber& number = numbers[row];
    const core::InputSpec& input = *inputs[column].spec;
    const float own = context_score(number.context, inputs[column].words, factors);
    for (const TextSet& words : output_words) {
      // The number is still placed; the doubt records only that some output's words scored higher
      // than the input's own words.
      if (context_score(number.context, words, factors) > own) {
        state.reading.doubts.push_back("the words before " + tokens[number.position].raw + " describe a result, not " +
                                       input.symbol);
        break;
      }
    }
    state.values.insert_or_assign(input.symbol, number_value(state.engine, number, input, tokens[number.position]));
  }
  state.reading.unread += assignment.open_rows.size();
}

}  // namespace ov::ask
