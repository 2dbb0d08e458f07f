/*
 * Turns a documented example question into a template and later reads input values from questions
 * that repeat it. compile_form tokenizes the form's "q" and strips its frame. It proposes slots
 * wherever a number or list token equals a documented input, and keeps only the unambiguous ones.
 * If the form has "checks", it keeps only slots that a check question, differing in that one
 * token, reads back correctly. match_form then compares an asked question's stripped tokens
 * position by position and reads each slot through read_slot. The JSON comparison helpers at the
 * end serve both steps.
 */
#include "engine/ask/forms.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/ask/quantities.hpp"
#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"

namespace ov::ask {

namespace {

using core::InputValue;

// At most this many elements of a form's "checks" are examined; the rest are ignored.
constexpr std::size_t max_checks = 32;
// Below 2^53, so every whole double up to this size is exact and converts to int64 without loss.
constexpr double largest_exact_whole = 9e15;

// An empty second word makes a one-word phrase. strip_question_frame strips these repeatedly from
// the front, so "please can you find the" is removed phrase by phrase.
constexpr std::array<std::array<std::string_view, 2>, 19> frame_phrases = {{{"please", ""},
                                                                            {"can", "you"},
                                                                            {"could", "you"},
                                                                            {"what", "is"},
                                                                            {"what", "are"},
                                                                            {"what's", ""},
                                                                            {"whats", ""},
                                                                            {"find", ""},
                                                                            {"compute", ""},
                                                                            {"calculate", ""},
                                                                            {"determine", ""},
                                                                            {"evaluate", ""},
                                                                            {"give", ""},
                                                                            {"get", ""},
                                                                            {"obtain", ""},
                                                                            {"tell", "me"},
                                                                            {"work", "out"},
                                                                            {"me", ""},
                                                                            {"the", ""}}};

// Numbers within a relative 1e-9, both finite.
bool close(double x, double v) {
  // The tolerance scales with the larger magnitude, and the 1e-300 floor lets two zeros compare
  // equal. For example, 100 and 100.00000001 differ by 1e-8, which is within 100 * 1e-9 = 1e-7.
  // NaN or infinity on either side is never close.
  return std::isfinite(x) && std::isfinite(v) &&
         std::fabs(x - v) <= std::max({std::fabs(x), std::fabs(v), 1e-300}) * 1e-9;
}

// Looser than close and without the finiteness test. A NaN still fails because every comparison
// with it is false. For example, 1 and 1.0000005 match.
bool within_1e6(double a, double b) {
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * 1e-6;
}

// A JSON number's literal text as a double; nothing when it does not read.
std::optional<double> number_of(const json::Value& value) {
  // Only JSON numbers are read; the literal text is parsed again, not taken from a stored double.
  if (!value.is_number()) return std::nullopt;
  return base::parse_float_text(value.number_text());
}

std::optional<double> finite_number_of(const json::Value& value) {
  const std::optional<double> x = number_of(value);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// A literal written as a whole number: a signed or unsigned 64-bit integer.
bool is_whole_literal(const json::Value& value) {
  // Accepts an optional sign followed only by digits, so "3.0" and "1e3" are not whole.
  if (!value.is_number()) return false;
  std::string_view digits = value.number_text();
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::uint64_t n = 0;
  // from_chars fails when the digits overflow 64 unsigned bits.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec != std::errc()) return false;
  // A negative literal may reach 2^63, the magnitude of the smallest int64. So
  // "-9223372036854775808" is whole and "-9223372036854775809" is not.
  return !negative || n <= std::uint64_t{1} << 63;
}

// One possible reading of a stripped token as a documented input. position indexes the stripped
// tokens, and element is set only for a list element candidate.
struct SlotCandidate {
  std::string name;
  std::size_t position = 0;
  std::optional<std::size_t> element;
  SlotKind kind;
};

using SlotMap = std::vector<std::pair<std::string, Slot>>;

// Linear search; the first entry with the name wins, and unique_slots leaves at most one per name.
const Slot* find_slot(const SlotMap& map, std::string_view name) {
  for (const auto& [entry_name, entry_slot] : map)
    if (entry_name == name) return &entry_slot;
  return nullptr;
}

// A number right after "^" is an exponent, never an input value.
bool after_caret(const Tokens& tokens, std::size_t p) { return p > 0 && tokens[p - 1].raw == "^"; }

// The candidate of one documented input at one number token.
std::optional<SlotKind> number_candidate(const Tokens& tokens, std::size_t p, const json::Value& value) {
  // The tests run in order: plain equality, then percent, then a unit conversion. So "5 %" against
  // a documented 5 reads as Plain, and against 0.05 as Percent.
  const double x = tokens[p].value;
  if (value.is_number()) {
    const std::optional<double> v = finite_number_of(value);
    if (!v) return std::nullopt;
    if (close(x, *v)) return slot::Plain{is_whole_literal(value)};
    if (p + 1 < tokens.size() && tokens[p + 1].raw == "%" && close(x / 100, *v)) return slot::Percent{};
    // For example, 5 followed by a unit of scale 0.001 matches a documented 0.005.
    if (auto unit = read_unit_after(tokens, p); unit && close(x * unit->unit.scale + unit->unit.offset, *v))
      return slot::Scaled{unit->text};
    return std::nullopt;
  }
  // A documented text such as "100 mm" must begin with a number equal to the token and go on with
  // exactly the unit text read after the token in the question.
  if (!value.is_string()) return std::nullopt;
  const Tokens stated = tokenize_question(value.as_string());
  if (stated.empty() || stated[0].kind != TokenKind::Number || !close(stated[0].value, x)) return std::nullopt;
  const std::string_view trimmed = base::trim_white_space(value.as_string());
  const std::size_t skip = stated[0].raw.size();
  // skip is the byte length of the number's raw text. The unit is not cut out if that length runs
  // past the text or lands on a UTF-8 continuation byte (10xxxxxx) inside a character.
  if (skip > trimmed.size() || (skip < trimmed.size() && (static_cast<unsigned char>(trimmed[skip]) & 0xC0) == 0x80))
    return std::nullopt;
  const std::string unit_text(base::trim_white_space(trimmed.substr(skip)));
  // A text holding only a number gives no Quantity candidate.
  if (unit_text.empty()) return std::nullopt;
  if (auto unit = read_unit_after(tokens, p); unit && unit->text == unit_text) return slot::Quantity{unit_text, false};
  return std::nullopt;
}

// The candidates of one documented input at one list token.
void list_candidates(const Tokens& tokens, std::size_t p, const std::string& name, const json::Value& value,
                     std::vector<SlotCandidate>& out) {
  // The token must read as a list before any documented form is compared with it.
  const std::optional<json::Value> stated = read_list_value(tokens[p].raw);
  if (!stated) return;
  if (value.is_string()) {
    const std::string_view t = base::trim_white_space(value.as_string());
    const bool bracketed = t.starts_with("[");
    // A documented text "1, 2" is compared as "[1, 2]". bracketed records which way it was
    // written, so read_slot reproduces it.
    const std::string list_text = bracketed ? std::string(t) : "[" + std::string(t) + "]";
    if (auto documented = read_list_value(list_text); documented && values_close(*stated, *documented))
      out.push_back({name, p, std::nullopt, slot::ListText{bracketed}});
  } else if (value.is_array()) {
    if (values_close(*stated, value)) out.push_back({name, p, std::nullopt, slot::ListArray{}});
  } else if (const std::optional<double> v = finite_number_of(value)) {
    const json::Array& elements = stated->as_array();
    // Every element equal to a documented number gives a candidate. If two elements match, the
    // input has two candidates and unique_slots drops both.
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const std::optional<double> element = number_of(elements[i]);
      if (element && close(*element, *v)) out.push_back({name, p, i, slot::ListElement{i, is_whole_literal(value)}});
    }
  }
}

std::vector<SlotCandidate> find_candidates(const Tokens& tokens, const json::Object& inputs, bool relation) {
  std::vector<SlotCandidate> out;
  // A relation form takes its slots only through the relation's symbols and
  // their kinds, which this engine's relation records do not carry: it gets
  // no candidate, and its inputs stay fixed at their SI values.
  if (relation) return out;
  // Each number or list token is tried against each input, so one token may give candidates for
  // several inputs.
  for (std::size_t p = 0; p < tokens.size(); ++p) {
    if (after_caret(tokens, p)) continue;
    const TokenKind kind = tokens[p].kind;
    if (kind != TokenKind::Number && kind != TokenKind::List) continue;
    for (const json::Member& input : inputs.members()) {
      if (kind == TokenKind::List) {
        list_candidates(tokens, p, input.key, input.value, out);
      } else if (auto candidate = number_candidate(tokens, p, input.value)) {
        out.push_back({input.key, p, std::nullopt, std::move(*candidate)});
      }
    }
  }
  return out;
}

// Another token of the same kind and text, ignoring exponents, means the value appears twice, as
// in "5 by 5", and the slot would be ambiguous.
bool token_repeated(const Tokens& tokens, std::size_t p) {
  for (std::size_t q = 0; q < tokens.size(); ++q) {
    if (q == p || after_caret(tokens, q)) continue;
    if (tokens[q].kind == tokens[p].kind && tokens[q].text == tokens[p].text) return true;
  }
  return false;
}

// A candidate is kept only if nothing else claims its position and its input has no other
// candidate. List elements at different indices do not clash. For example, inputs a = 2 and b = 2
// with the question "2 and 3" give two candidates at the same position, and neither is kept.
SlotMap unique_slots(const Tokens& tokens, const std::vector<SlotCandidate>& candidates) {
  SlotMap map;
  for (const SlotCandidate& c : candidates) {
    const auto conflicts = std::ranges::count_if(candidates, [&](const SlotCandidate& d) {
      return d.position == c.position && (!c.element || !d.element || *c.element == *d.element);
    });
    const auto same_name = std::ranges::count_if(candidates, [&](const SlotCandidate& d) { return d.name == c.name; });
    if (conflicts == 1 && same_name == 1 && !token_repeated(tokens, c.position))
      map.emplace_back(c.name, Slot{c.position, c.kind});
  }
  return map;
}

void insert_name(std::vector<std::string>& names, const std::string& name) {
  if (std::ranges::find(names, name) == names.end()) names.push_back(name);
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// The form's names come first, then names only the check documents. values_match decides which
// values differ.
std::vector<std::string> changed_inputs(const json::Object& form_inputs, const json::Object& check_inputs) {
  std::vector<std::string> changed;
  for (const json::Member& input : form_inputs.members()) {
    const json::Value* other = check_inputs.find(input.key);
    if (other == nullptr || !values_match(input.value, *other, false)) insert_name(changed, input.key);
  }
  for (const json::Member& input : check_inputs.members())
    if (form_inputs.find(input.key) == nullptr) insert_name(changed, input.key);
  return changed;
}

// Bounded by max(from, to), so to < from gives nothing. Both token lists must hold at least to
// tokens.
std::vector<std::size_t> differing_positions(const Tokens& a, const Tokens& b, std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < std::max(from, to); ++i)
    if (a[i].raw != b[i].raw) out.push_back(i);
  return out;
}

// Every slot at the changed position must name a changed input, and its value must read back as
// the check documents it. The provisional form uses the check's own tokens with no unit flags, so
// match_form always agrees on them and only read_slot is exercised.
bool check_reads_back(const SlotMap& entries, const std::vector<std::string>& changed, const std::string& key,
                      const Tokens& check_tokens, const json::Object& check_inputs) {
  for (const auto& [name, slot] : entries) {
    if (!contains(changed, name)) return false;
    CompiledForm provisional{
        check_tokens, std::vector<std::uint8_t>(check_tokens.size(), 0), "SOLVED", key, {FormInput{name, slot}},
        std::nullopt};
    const std::optional<NamedInputs> read = match_form(provisional, check_tokens);
    if (!read || read->empty()) return false;
    // The provisional form has one input, so the last entry is its value.
    const json::Value value = input_value_to_json(read->back().second);
    const json::Value* documented = check_inputs.find(name);
    if (documented == nullptr || !values_match(value, *documented, false)) return false;
  }
  return true;
}

// A slot survives only if some check confirmed it and none rejected it. A form without a "checks"
// array keeps all its slots. A form whose checks never apply loses every slot.
void confirm_slots(const json::Value& form, const Tokens& tokens, const json::Object& inputs, const std::string& key,
                   SlotMap& map) {
  const json::Value* checks = form.find("checks");
  if (checks == nullptr || !checks->is_array()) return;
  std::vector<std::string> confirmed;
  std::vector<std::string> rejected;
  const json::Array& list = checks->as_array();
  for (std::size_t c = 0; c < std::min(list.size(), max_checks); ++c) {
    const json::Value* q = list[c].find("q");
    const json::Value* check_inputs = list[c].find("inputs");
    if (q == nullptr || !q->is_string() || check_inputs == nullptr || !check_inputs->is_object()) continue;
    const Tokens all = tokenize_question(q->as_string());
    const auto [start, end] = strip_question_frame(all);
    const Tokens check_tokens = copy_tokens(all, start, end);
    // A check of another length cannot be compared position by position.
    if (check_tokens.size() != tokens.size()) continue;
    const std::vector<std::size_t> differing = differing_positions(tokens, check_tokens, 0, tokens.size());
    // Only a check that changes exactly one token ties the change to one position.
    if (differing.size() != 1) continue;
    SlotMap entries;
    for (const auto& entry : map)
      if (entry.second.position == differing[0]) entries.push_back(entry);
    // A change at a position without a slot says nothing about the slots.
    if (entries.empty()) continue;
    const std::vector<std::string> changed = changed_inputs(inputs, check_inputs->as_object());
    // The names in both sets are unique, so equal sizes plus every entry being in changed means
    // the same set of inputs.
    const bool reads_back = entries.size() == changed.size() &&
                            check_reads_back(entries, changed, key, check_tokens, check_inputs->as_object());
    for (const auto& entry : entries) insert_name(reads_back ? confirmed : rejected, entry.first);
  }
  std::erase_if(
      map, [&](const auto& entry) { return !contains(confirmed, entry.first) || contains(rejected, entry.first); });
}

// The "si" member is parsed and rebuilt as a fresh number. It gives nothing when absent or not
// finite.
std::optional<json::Value> finite_si(const json::Value& value) {
  const json::Value* si = value.find("si");
  if (si == nullptr) return std::nullopt;
  const std::optional<double> x = finite_number_of(*si);
  if (!x) return std::nullopt;
  return json::Value::number(*x);
}

// A list value of a text, read as it stands or inside brackets.
std::optional<json::Value> text_as_list(const std::string& text) {
  // Lets "1, 2" read as the list [1, 2].
  if (auto list = read_list_value(text)) return list;
  return read_list_value("[" + text + "]");
}

// b must be at least as long as a. Numbers compare by value, so "100" matches "100.0"; other
// tokens compare by their raw text.
bool tokens_match(const Tokens& a, const Tokens& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind == TokenKind::Number && b[i].kind == TokenKind::Number) {
      if (!close(a[i].value, b[i].value)) return false;
    } else if (a[i].raw != b[i].raw) {
      return false;
    }
  }
  return true;
}

// Only the first element is followed: 5 has depth 0, [] and [1, 2] have depth 1, and [[1], [2]]
// has depth 2.
std::size_t nesting_depth(const json::Value& value) {
  if (!value.is_array()) return 0;
  if (value.as_array().empty() || !value.as_array()[0].is_array()) return 1;
  return 1 + nesting_depth(value.as_array()[0]);
}

// Excludes wholes beyond the exact range, so the int64 cast in read_slot keeps the value.
bool is_integral_within(double x) {
  return std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= largest_exact_whole;
}

// Whether the list slots at one position accept the asked list token.
bool list_elements_agree(const QuestionToken& f, const QuestionToken& t, const std::vector<const Slot*>& slots) {
  const std::optional<json::Value> a = read_list_value(f.raw);
  const std::optional<json::Value> b = read_list_value(t.raw);
  if (!a || !b || !a->is_array() || !b->is_array() || a->as_array().size() != b->as_array().size()) return false;
  const json::Array& form_items = a->as_array();
  const json::Array& asked_items = b->as_array();
  for (std::size_t i = 0; i < asked_items.size(); ++i) {
    if (!asked_items[i].is_number()) return false;
    const bool slotted = std::ranges::any_of(slots, [&](const Slot* s) {
      const auto* element = std::get_if<slot::ListElement>(&s->kind);
      return element != nullptr && element->index == i;
    });
    if (!slotted && !values_close(asked_items[i], form_items[i])) return false;
  }
  return true;
}

bool tokens_agree(const CompiledForm& form, std::size_t i, const QuestionToken& t) {
  const QuestionToken& f = form.tokens[i];
  // Plain words compare by their text. Unit tokens flagged in slot_flags, and words is_exact_word
  // marks, compare by raw bytes.
  if (form.slot_flags[i] == 0 && !is_exact_word(f) && !is_exact_word(t)) {
    if (f.kind == t.kind && f.text == t.text) return true;
  } else if (f.raw == t.raw) {
    return true;
  }
  // Two lists still agree when they differ only in white space.
  return f.kind == TokenKind::List && t.kind == TokenKind::List && strip_spaces(f.text) == strip_spaces(t.text);
}

// The asked list at a list slot, when it has the form's nesting depth.
std::optional<json::Value> same_depth_list(const QuestionToken& asked, const QuestionToken& documented) {
  std::optional<json::Value> a = read_list_value(asked.raw);
  const std::optional<json::Value> b = read_list_value(documented.raw);
  if (!a || !b || nesting_depth(*a) != nesting_depth(*b)) return std::nullopt;
  return a;
}

std::optional<InputValue> read_slot(const CompiledForm& form, const Slot& slot, const QuestionToken& t) {
  const double x = t.value;
  const QuestionToken& f = form.tokens[slot.position];
  // The asked token already has the form token's kind, as match_form requires before reading.
  return std::visit(
      [&](const auto& kind) -> std::optional<InputValue> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, slot::Plain>) {
          if (!std::isfinite(x)) return std::nullopt;
          // A whole slot rejects a fractional or too-large number instead of rounding it.
          if (!kind.whole) return InputValue(x);
          if (!is_integral_within(x)) return std::nullopt;
          return InputValue(static_cast<std::int64_t>(x));
        } else if constexpr (std::is_same_v<K, slot::Percent>) {
          return InputValue(x / 100);
        } else if constexpr (std::is_same_v<K, slot::Quantity>) {
          std::string s = t.raw;
          // Negation removes leading '+' signs and prefixes "-". The "--" pairs are then erased,
          // so negating "-5" gives "5". A text of only '+' signs becomes "-".
          if (kind.negate) s = "-" + s.substr(std::min(s.find_first_not_of('+'), s.size()));
          for (std::size_t at; (at = s.find("--")) != std::string::npos;) s.erase(at, 2);
          return InputValue(kind.unit.empty() ? s : s + " " + kind.unit);
        } else if constexpr (std::is_same_v<K, slot::Scaled>) {
          // The unit text is parsed again on every read; an unparsable unit fails the read.
          const auto unit = core::parse_unit(kind.unit);
          if (!unit) return std::nullopt;
          return InputValue(x * unit->scale + unit->offset);
        } else if constexpr (std::is_same_v<K, slot::ListElement>) {
          const std::optional<json::Value> list = read_list_value(t.raw);
          if (!list || !list->is_array() || list->as_array().size() <= kind.index) return std::nullopt;
          const std::optional<double> v = finite_number_of(list->as_array()[kind.index]);
          if (!v) return std::nullopt;
          if (!kind.whole) return InputValue(*v);
          if (!is_integral_within(*v)) return std::nullopt;
          return InputValue(static_cast<std::int64_t>(*v));
        } else if constexpr (std::is_same_v<K, slot::ListArray>) {
          if (f.kind != TokenKind::List) return std::nullopt;
          std::optional<json::Value> list = same_depth_list(t, f);
          if (!list) return std::nullopt;
          return InputValue(std::move(*list));
        } else {
          // ListText drops the first and last characters of the trimmed list, its brackets, and
          // adds them back only when the documented text had them.
          if (!same_depth_list(t, f)) return std::nullopt;
          const std::string_view trimmed = base::trim_white_space(t.raw);
          const std::string inner(trimmed.substr(1, trimmed.size() - 2));
          return InputValue(kind.bracketed ? "[" + inner + "]" : inner);
        }
      },
      slot.kind);
}

}  // namespace

// Phrases are removed from the front until none matches, comparing word tokens by text. A phrase
// is removed only if at least one token stays after it. "what is the area ?" keeps "area", because
// "what is" and "the" are stripped and the "?" is dropped.
std::pair<std::size_t, std::size_t> strip_question_frame(const Tokens& tokens) {
  const std::size_t count = tokens.size();
  std::size_t start = 0;
  for (bool matched = true; matched;) {
    matched = false;
    for (const auto& phrase : frame_phrases) {
      const std::size_t length = phrase[1].empty() ? 1 : 2;
      if (count - start <= length) continue;
      bool equal = true;
      for (std::size_t k = 0; k < length && equal; ++k)
        equal = tokens[start + k].kind == TokenKind::Word && tokens[start + k].text == phrase[k];
      if (!equal) continue;
      start += length;
      matched = true;
      break;
    }
  }
  std::size_t end = count;
  // Every trailing ".", "?" or "!" symbol is dropped. The raw text is searched within ".?!", so
  // the empty check keeps an empty raw from matching.
  while (end > start && tokens[end - 1].kind == TokenKind::Symbol && !tokens[end - 1].raw.empty() &&
         std::string_view(".?!").find(tokens[end - 1].raw) != std::string_view::npos)
    --end;
  return {start, end};
}

// Requires start <= end <= tokens.size().
Tokens copy_tokens(const Tokens& tokens, std::size_t start, std::size_t end) {
  return Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

std::optional<CompiledForm> compile_form(const core::Engine& engine, const json::Value& form) {
  const json::Value* q = form.find("q");
  if (q == nullptr || !q->is_string()) return std::nullopt;
  const Tokens all = tokenize_question(q->as_string());
  const auto [start, end] = strip_question_frame(all);
  CompiledForm compiled;
  compiled.tokens = copy_tokens(all, start, end);
  compiled.slot_flags.assign(compiled.tokens.size(), 0);
  const json::Value* outcome = form.find("outcome");
  const json::Value* key = form.find("key");
  if (outcome != nullptr && outcome->is_string()) compiled.outcome = outcome->as_string();
  // A form whose outcome is not SOLVED is kept as tokens and outcome alone, with no key or inputs,
  // so matching it yields no inputs.
  if (compiled.outcome != "SOLVED") return compiled;

  const json::Value* inputs = form.find("inputs");
  if (key == nullptr || !key->is_string() || key->as_string().empty() || inputs == nullptr || !inputs->is_object())
    return std::nullopt;
  compiled.key = key->as_string();
  // A known relation gets no slots, and each of its inputs needs a finite "si" value or the whole
  // form is refused.
  const bool relation = engine.find_relation(compiled.key) != nullptr;
  const json::Object& documented = inputs->as_object();
  SlotMap map = unique_slots(compiled.tokens, find_candidates(compiled.tokens, documented, relation));
  confirm_slots(form, compiled.tokens, documented, compiled.key, map);

  // Inputs keep the documented order, which is the order match_form reads them in.
  for (const json::Member& input : documented.members()) {
    if (const Slot* slot = find_slot(map, input.key)) {
      compiled.inputs.push_back({input.key, *slot});
      const std::string* unit = nullptr;
      if (const auto* quantity = std::get_if<slot::Quantity>(&slot->kind)) unit = &quantity->unit;
      if (const auto* scaled = std::get_if<slot::Scaled>(&slot->kind)) unit = &scaled->unit;
      if (unit == nullptr || unit->empty()) continue;
      // The tokens of a slot's unit are flagged, so a matching question must repeat them byte for
      // byte. The flags are bounded by the token count.
      if (auto stated = read_unit_after(compiled.tokens, slot->position))
        for (std::size_t k = 1; k <= stated->span && slot->position + k < compiled.slot_flags.size(); ++k)
          compiled.slot_flags[slot->position + k] = 1;
    } else if (relation) {
      std::optional<json::Value> si = finite_si(input.value);
      if (!si) return std::nullopt;
      compiled.inputs.push_back({input.key, std::move(*si)});
    } else {
      // An input without a slot keeps its documented value whatever the question says.
      compiled.inputs.push_back({input.key, input.value});
    }
  }
  if (const json::Value* target = form.find("target"); target != nullptr && target->is_string())
    compiled.target = target->as_string();
  return compiled;
}

std::optional<NamedInputs> match_form(const CompiledForm& form, const Tokens& tokens) {
  // The asked tokens must already have their frame stripped; a different count never matches.
  const std::size_t n = tokens.size();
  if (n != form.tokens.size()) return std::nullopt;
  std::vector<std::vector<const Slot*>> slots_at(n);
  for (const FormInput& input : form.inputs)
    if (const Slot* slot = std::get_if<Slot>(&input.binding); slot != nullptr && slot->position < n)
      slots_at[slot->position].push_back(slot);

  for (std::size_t i = 0; i < n; ++i) {
    const QuestionToken& f = form.tokens[i];
    const QuestionToken& t = tokens[i];
    // Positions without a slot must repeat the form's token.
    if (slots_at[i].empty()) {
      if (!tokens_agree(form, i, t)) return std::nullopt;
      continue;
    }
    // A slotted position needs only the same kind. List positions with element slots also need
    // their other elements unchanged.
    if (f.kind != t.kind) return std::nullopt;
    const bool has_element = std::ranges::any_of(
        slots_at[i], [](const Slot* s) { return std::holds_alternative<slot::ListElement>(s->kind); });
    if (has_element && !list_elements_agree(f, t, slots_at[i])) return std::nullopt;
  }

  NamedInputs read;
  // Any slot that fails to read rejects the whole match rather than leaving an input out.
  for (const FormInput& input : form.inputs) {
    if (const auto* fixed = std::get_if<json::Value>(&input.binding)) {
      read.emplace_back(input.name, core::input_from_json(*fixed));
      continue;
    }
    const Slot& slot = std::get<Slot>(input.binding);
    if (slot.position >= n) return std::nullopt;
    std::optional<InputValue> value = read_slot(form, slot, tokens[slot.position]);
    if (!value) return std::nullopt;
    read.emplace_back(input.name, std::move(*value));
  }
  return read;
}

bool is_exact_word(const QuestionToken& token) {
  // Stop words are never exact.
  if (token.kind != TokenKind::Word || is_stop_word(token.text)) return false;
  const std::vector<char32_t> chars = base::collect_chars(token.raw);
  // Words of under three characters, or with an uppercase letter after the first, are compared
  // byte for byte. "kN" and "Sy" are exact, "Area" is not.
  if (chars.size() < 3) return true;
  return std::any_of(chars.begin() + 1, chars.end(), [](char32_t c) { return is_uppercase(c); });
}

std::string strip_spaces(std::string_view text) {
  std::string out;
  for (char32_t c : base::collect_chars(text))
    if (!base::is_white_space(c)) base::append_utf8(out, c);
  return out;
}

json::Value input_value_to_json(const InputValue& value) {
  // A Json value is returned as it is, after the switch.
  switch (core::input_value_kind(value)) {
    case core::InputValueKind::Int:
      return json::Value::integer(std::get<std::int64_t>(value));
    case core::InputValueKind::Float:
      return json::Value::number(std::get<double>(value));
    case core::InputValueKind::Str:
      return json::Value::string(std::get<std::string>(value));
    case core::InputValueKind::Json:
      break;
  }
  return std::get<json::Value>(value);
}

// Numbers compare by literal text, so 1 and 1.0 differ. Objects compare by size and then by
// looking up each member, so member order does not matter.
bool json_equal(const json::Value& a, const json::Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::Value::Type::Null:
      return true;
    case json::Value::Type::Bool:
      return a.as_bool() == b.as_bool();
    case json::Value::Type::Number:
      return a.number_text() == b.number_text();
    case json::Value::Type::String:
      return a.as_string() == b.as_string();
    case json::Value::Type::Array:
      return std::ranges::equal(a.as_array(), b.as_array(), json_equal);
    case json::Value::Type::Object: {
      const json::Object& x = a.as_object();
      const json::Object& y = b.as_object();
      if (x.size() != y.size()) return false;
      return std::ranges::all_of(x.members(), [&](const json::Member& m) {
        const json::Value* other = y.find(m.key);
        return other != nullptr && json_equal(m.value, *other);
      });
    }
  }
  return false;
}

// Only numbers and arrays can be close; equal strings or nulls give false.
bool values_close(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) {
    const std::optional<double> x = number_of(a);
    const std::optional<double> y = number_of(b);
    return x && y && close(*x, *y);
  }
  if (a.is_array() && b.is_array()) return std::ranges::equal(a.as_array(), b.as_array(), values_close);
  return false;
}

bool values_match(const json::Value& a, const json::Value& b, bool si) {
  // In SI mode both values must carry a finite "si" member, and only those members are compared.
  if (si) {
    const std::optional<json::Value> x = finite_si(a);
    const std::optional<json::Value> y = finite_si(b);
    return x && y && within_1e6(*number_of(*x), *number_of(*y));
  }
  if (a.is_number()) {
    // A number against a non-number fails, because json_equal compares types first.
    if (!b.is_number()) return json_equal(a, b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double x = number_of(a).value_or(nan);
    double y = number_of(b).value_or(nan);
    // Infinities become NaN so that they never match, not even each other.
    if (std::isinf(x)) x = nan;
    if (std::isinf(y)) y = nan;
    return within_1e6(x, y);
  }
  if (a.is_string() && b.is_string()) {
    // Texts that both read as lists compare as lists. Otherwise they compare token by token, so
    // "100 mm" matches "100.0 mm".
    const std::optional<json::Value> x = text_as_list(a.as_string());
    const std::optional<json::Value> y = text_as_list(b.as_string());
    if (x && y) return values_match(*x, *y, false);
    const Tokens ta = tokenize_question(a.as_string());
    const Tokens tb = tokenize_question(b.as_string());
    return ta.size() == tb.size() && tokens_match(ta, tb);
  }
  // A list written as text matches an array with the same elements.
  if ((a.is_string() && b.is_array()) || (a.is_array() && b.is_string())) {
    const std::optional<json::Value> list = text_as_list(a.is_string() ? a.as_string() : b.as_string());
    if (!list) return false;
    return values_match(*list, a.is_array() ? a : b, false);
  }
  if (a.is_array() && b.is_array())
    return std::ranges::equal(a.as_array(), b.as_array(),
                              [](const json::Value& x, const json::Value& y) { return values_match(x, y, false); });
  return json_equal(a, b);
}

}  // namespace ov::ask
