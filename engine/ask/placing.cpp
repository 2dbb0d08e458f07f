/*
 * Reads a question against formula relations. It tags the question from the phrase lists in the
 * engine's terms, collects each stated number with its unit and nearby words, and finds the label
 * that the asked phrase names. assign_by_terms builds this TermsQuestion once, then read_formula
 * takes each of the first 40 scored documents in turn, picks the relation's target symbol and
 * places the stated quantities on its other symbols through assign_pairs. A relation gives no
 * reading when no target is found, an excluded tag is stated or a quantity is left unplaced;
 * otherwise unfilled symbols become needs and unmatched wording becomes doubts.
 */
#include "engine/ask/placing.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/ask/phrases.hpp"
#include "engine/ask/quantities.hpp"
#include "engine/base/number_text.hpp"

namespace ov::ask {
namespace {

constexpr std::size_t max_scored_documents = 40;
// Passed to assign_pairs: a quantity or symbol stays unplaced when its second-best score times
// 1.25 beats its best.
constexpr float terms_rivalry = 1.25f;
// A one-word "sign" or "refine" phrase this long also matches the start of a
// word: "decelerat" occurs in "decelerates".
constexpr std::size_t min_prefix_phrase_bytes = 6;

using Words = std::vector<std::string>;

// Whether the phrase's words stand in the list as one contiguous run.
bool occurs(const Words& phrase, const Words& words, bool prefix_allowed = false) {
  // An empty phrase never occurs. Otherwise its words must appear contiguously and in order:
  // ["net", "force"] occurs in [the, net, force] but not in [net, the, force]. A shorter one-word
  // phrase uses this exact match even when prefixes are allowed.
  if (phrase.empty() || phrase.size() > words.size()) return false;
  if (prefix_allowed && phrase.size() == 1 && phrase[0].size() >= min_prefix_phrase_bytes)
    return std::ranges::any_of(words, [&](const std::string& word) { return word.starts_with(phrase[0]); });
  return std::ranges::search(words, phrase).begin() != words.end();
}

// A text member of an object, or the fallback.
std::string text_member(const json::Value& object, std::string_view name, std::string_view fallback = "") {
  const json::Value* member = object.find(name);
  return member && member->is_string() ? member->as_string() : std::string(fallback);
}

// The elements of an array member of "terms"; none when it is missing or no
// array.
const json::Array& terms_list(const core::Engine& engine, std::string_view name) {
  static const json::Array none;
  const json::Value* member = engine.terms.find(name);
  return member && member->is_array() ? member->as_array() : none;
}

TextSet word_set(std::string_view text) {
  TextSet set;
  for (std::string& word : content_words(text)) insert_text(set, std::move(word));
  return set;
}

bool has_dimensions(const core::Dims& dims) { return dims != core::Dims{}; }

// One number written in the question, with its unit when one follows.
struct StatedQuantity {
  std::string text;
  std::vector<ContextWord> context;
  core::Dims dims{};
};

// The numbers of the question (not the exponents of a unit); each list adds
// the note "a list of values".
std::vector<StatedQuantity> stated_quantities(const Tokens& tokens, std::vector<std::string>& notes) {
  // A number right after "^" is an exponent and is skipped. A unit's span serves both as the extra
  // of context_words, so the after-walk starts past the unit, and as the step that moves i past
  // it: with span 1, "5 kg" is one quantity and the loop resumes after "kg".
  std::vector<StatedQuantity> quantities;
  std::size_t i = 0;
  while (i < tokens.size()) {
    const QuestionToken& token = tokens[i];
    if (token.kind == TokenKind::List) {
      notes.emplace_back("a list of values");
    } else if (token.kind == TokenKind::Number && !(i > 0 && tokens[i - 1].raw == "^")) {
      StatedQuantity quantity{token.raw, {}, {}};
      std::size_t span = 0;
      if (const std::optional<StatedUnit> unit = read_unit_after(tokens, i)) {
        quantity.text += " " + unit->text;
        quantity.dims = unit->unit.dims;
        span = unit->span;
      }
      quantity.context = context_words(tokens, i, span);
      quantities.push_back(std::move(quantity));
      i += span;
    }
    ++i;
  }
  return quantities;
}

struct AskedLabel {
  core::Label label;
  TextSet words;  // the label phrase's words, normalised
};

// The longest label phrase that occurs in the asked words; none when two of
// the longest name different (kind, role) pairs.
std::optional<AskedLabel> find_asked_label(const core::Engine& engine, const Words& asked) {
  std::vector<std::pair<std::string_view, const core::Label*>> labels;
  for (const auto& [phrase, label] : engine.labels) labels.emplace_back(phrase, &label);
  // Sorting fixes the visiting order, so among equally long matches of the same kind and role the
  // lexicographically first phrase is kept.
  std::ranges::sort(labels, {}, &std::pair<std::string_view, const core::Label*>::first);
  const core::Label* best = nullptr;
  Words best_words;
  bool tie = false;
  for (const auto& [phrase, label] : labels) {
    Words words = phrase_words(phrase);
    // Shorter phrases are skipped before the occurs test. A longer match replaces best and clears
    // tie; an equal one with another kind or role sets tie, which only a later, longer match
    // clears.
    if (best != nullptr && words.size() < best_words.size()) continue;
    if (!occurs(words, asked)) continue;
    if (best == nullptr || words.size() > best_words.size()) {
      best = label;
      best_words = std::move(words);
      tie = false;
    } else if (label->kind != best->kind || label->role != best->role) {
      tie = true;
    }
  }
  if (best == nullptr || tie) return std::nullopt;
  AskedLabel asked_label{*best, {}};
  for (const std::string& word : best_words) insert_text(asked_label.words, normalize_word(word));
  return asked_label;
}

// The symbol the label asks for: the only candidate of its kind and role, or
// the one whose description shares the most asked words.
const core::RelationSymbol* find_target(const core::Relation& relation, const core::Label& label,
                                        const TextSet& asked_set) {
  std::vector<const core::RelationSymbol*> candidates;
  // A "plain" label role accepts any symbol role of the kind; any other role must match exactly.
  for (const core::RelationSymbol& symbol : relation.symbols)
    if (symbol.kind == label.kind && (label.role == "plain" || symbol.role == label.role))
      candidates.push_back(&symbol);
  if (candidates.size() <= 1) return candidates.empty() ? nullptr : candidates[0];
  std::vector<std::pair<std::size_t, const core::RelationSymbol*>> counted;
  for (const core::RelationSymbol* symbol : candidates)
    counted.emplace_back(count_shared_words(word_set(symbol->desc), asked_set), symbol);
  std::ranges::stable_sort(counted, std::ranges::greater{},
                           &std::pair<std::size_t, const core::RelationSymbol*>::first);
  // Example: shared counts 3 and 1 pick the first; 2 and 2, or a best of 0, leave no target and
  // the relation is not read.
  if (counted[0].first == 0 || counted[0].first == counted[1].first) return nullptr;
  return counted[0].second;
}

// What one call knows of the question before any formula is read.
struct TermsQuestion {
  Words words;  // word_pieces of all tokens
  TextSet tags;
  std::vector<StatedQuantity> quantities;
  AskedLabel asked;
  TextSet asked_set;
  Words extra_asked;
};

// Whether the question states one of the tags.
bool states_any(const TextSet& tags, const std::vector<std::string>& list) {
  return std::ranges::any_of(list, [&](const std::string& tag) { return tags.contains(tag); });
}

// The reading of one formula record, or none when it cannot be read.
std::optional<Reading> read_formula(const core::Engine& engine, const SearchIndex& index, const TermsQuestion& question,
                                    const std::vector<std::string>& notes, const core::Relation& relation,
                                    float score) {
  const core::RelationSymbol* target = find_target(relation, question.asked.label, question.asked_set);
  if (target == nullptr) return std::nullopt;
  Reading reading;
  reading.key = relation.key;
  reading.target = target->name;
  // A required tag that is not stated only adds a doubt, while a stated excluded tag drops the
  // reading.
  for (const std::string& tag : relation.requires_) {
    if (question.tags.contains(tag)) continue;
    std::string situation = tag;
    std::ranges::replace(situation, '_', ' ');
    reading.doubts.push_back("the situation '" + situation + "' is not stated");
  }
  if (states_any(question.tags, relation.excludes)) return std::nullopt;

  std::vector<const core::RelationSymbol*> others;
  std::vector<TextSet> other_words;
  for (const core::RelationSymbol& symbol : relation.symbols) {
    if (symbol.name == target->name) continue;
    TextSet words = word_set(symbol.desc);
    // Label phrases of the symbol's exact kind and role widen its words; here a "plain" role
    // matches only a "plain" symbol role.
    for (const auto& [phrase, label] : engine.labels)
      if (label.kind == symbol.kind && label.role == symbol.role)
        for (std::string& word : content_words(phrase)) insert_text(words, std::move(word));
    others.push_back(&symbol);
    other_words.push_back(std::move(words));
  }

  // Quantities by rows, other symbols by columns: the words around the
  // quantity against the symbol's words, where the dimensions agree, and 1
  // more when no other symbol has these dimensions.
  std::vector<const core::Kind*> kinds;
  for (const core::RelationSymbol* symbol : others) kinds.push_back(engine.find_kind(symbol->kind));
  std::vector<std::vector<float>> rows;
  for (const StatedQuantity& quantity : question.quantities) {
    const auto fits = [&](const core::Kind* kind) { return kind != nullptr && kind->dims == quantity.dims; };
    // The bonus for the sole dimension match keeps that score at least 1, so the quantity can be
    // placed without a shared context word: a context score of 0.5 becomes 1.5. A kind that
    // find_kind does not find fits nothing.
    const bool only_one = std::ranges::count_if(kinds, fits) == 1;
    std::vector<float> row(others.size(), 0.0f);
    for (std::size_t s = 0; s < others.size(); ++s) {
      if (!fits(kinds[s])) continue;
      row[s] = context_score(quantity.context, other_words[s], index.term_factors);
      if (only_one) row[s] += 1.0f;
    }
    rows.push_back(std::move(row));
  }
  const PairAssignment placed = assign_pairs(rows, terms_rivalry);
  // Every stated quantity must be placed, whether it lost to a rival or matched nothing; a
  // relation with no other symbols is dropped here when any quantity is stated.
  if (!placed.open_rows.empty()) return std::nullopt;
  std::vector<std::optional<core::InputValue>> values(others.size());
  for (const auto& [row, column] : placed.pairs) values[column] = question.quantities[row].text;

  // An implied entry whose phrase occurs fills the first still-empty symbol of its kind and role,
  // with role "plain" when none is given; a missing or unreadable number reaches float_repr as
  // NaN.
  for (const json::Value& implied : terms_list(engine, "implied")) {
    if (!occurs(phrase_words(text_member(implied, "phrase")), question.words)) continue;
    const std::string kind = text_member(implied, "kind");
    const std::string role = text_member(implied, "role", "plain");
    for (std::size_t s = 0; s < others.size(); ++s) {
      if (others[s]->kind != kind || others[s]->role != role || values[s]) continue;
      const json::Value* value = implied.find("value");
      const double number = value && value->is_number()
                                ? read_decimal(value->number_text()).value_or(std::numeric_limits<double>::quiet_NaN())
                                : std::numeric_limits<double>::quiet_NaN();
      values[s] = base::float_repr(number) + " " + text_member(implied, "unit");
      break;
    }
  }

  // A symbol left empty is needed when it has no default or its default's unless tags are stated;
  // one with a usable default is neither input nor need.
  for (std::size_t s = 0; s < others.size(); ++s) {
    if (values[s]) continue;
    const auto& fallback = others[s]->default_value;
    if (!fallback || states_any(question.tags, fallback->unless)) reading.needs.push_back(others[s]->name);
  }
  for (std::size_t s = 0; s < others.size(); ++s)
    if (values[s]) reading.inputs.emplace_back(others[s]->name, std::move(*values[s]));
  reading.score = score;
  reading.doubts.insert(reading.doubts.end(), notes.begin(), notes.end());

  // Each extra asked word that is in neither the target's description words nor the normalised "_"
  // pieces of its kind and role, and is no data-set word, becomes a doubt; the reading is still
  // kept.
  if (!question.extra_asked.empty()) {
    TextSet vocabulary = word_set(target->desc);
    for (std::string_view piece : split_text(target->kind, '_')) insert_text(vocabulary, normalize_word(piece));
    for (std::string_view piece : split_text(target->role, '_')) insert_text(vocabulary, normalize_word(piece));
    for (const std::string& word : question.extra_asked)
      if (!vocabulary.contains(word) && !is_dataset_word(word))
        reading.doubts.push_back("the asked '" + word + "' is not part of " + target->desc);
  }
  return reading;
}

}  // namespace

TermsReading assign_by_terms(const core::Engine& engine, const SearchIndex& index, const Tokens& tokens,
                             const std::vector<DocumentScore>& scored) {
  TermsReading result;
  // notes is the result's own list; all it holds before the formula loop is copied into each
  // reading's doubts.
  std::vector<std::string>& notes = result.notes;
  TermsQuestion question;
  question.words = word_pieces(tokens);

  // "sign" and "refine" phrases may match by word prefix, "unsupported" ones only as whole words;
  // each match adds a note.
  for (std::string_view member : {"unsupported", "sign", "refine"})
    for (const json::Value& phrase : terms_list(engine, member))
      if (phrase.is_string() && occurs(phrase_words(phrase.as_string()), question.words, member != "unsupported"))
        notes.push_back("the wording '" + phrase.as_string() + "' is not read by this reader");

  for (const json::Value& context : terms_list(engine, "context"))
    if (occurs(phrase_words(text_member(context, "phrase")), question.words))
      insert_text(question.tags, text_member(context, "tag"));

  question.quantities = stated_quantities(tokens, notes);

  // A kind whose dims differ from the default tags the question when some stated quantity has
  // exactly those dims; a non-string tag value inserts an empty text.
  if (const json::Value* kind_tags = engine.terms.find("kind_tags"); kind_tags && kind_tags->is_object()) {
    for (const json::Member& member : kind_tags->as_object().members()) {
      const core::Kind* kind = engine.find_kind(member.key);
      if (kind == nullptr || !has_dimensions(kind->dims)) continue;
      if (std::ranges::any_of(question.quantities, [&](const StatedQuantity& q) { return q.dims == kind->dims; }))
        insert_text(question.tags, member.value.is_string() ? member.value.as_string() : std::string());
    }
  }

  for (const json::Value& tag : terms_list(engine, "role_default_tags"))
    if (question.tags.contains(tag.is_string() ? tag.as_string() : std::string()))
      notes.emplace_back("the wording sets which state a stated quantity belongs to");

  // The asked words: "how" when the last asking word is "how", then the
  // pieces of the asked phrase.
  Words asked;
  // The size test covers empty tokens, where the clause start is 0.
  const std::size_t asking = find_asked_clause(tokens).first;
  if (asking < tokens.size() && tokens[asking].text == "how") asked.emplace_back("how");
  for (const std::string& word : asked_phrase_words(tokens))
    for (std::string_view piece : split_text(word, '-'))
      if (!piece.empty()) asked.emplace_back(piece);
  for (const std::string& word : asked) {
    std::string normal = normalize_word(word);
    if (!is_stop_word(normal)) insert_text(question.asked_set, std::move(normal));
  }

  // Labels are matched against the pieces as written, "how" included, while extra_asked compares
  // normalised words with the label's normalised words.
  const std::optional<AskedLabel> label = find_asked_label(engine, asked);
  if (label) {
    question.asked = *label;
    for (const std::string& word : question.asked_set)
      if (!label->words.contains(word) && word != "how") question.extra_asked.push_back(word);
    sort_texts(question.extra_asked);

    // Readings keep the order of scored; a document whose relation is not found is skipped.
    for (std::size_t n = 0; n < std::min(scored.size(), max_scored_documents); ++n) {
      const core::Relation* relation = engine.find_relation(index.documents[scored[n].document].key);
      if (relation == nullptr) continue;
      if (auto reading = read_formula(engine, index, question, notes, *relation, scored[n].score))
        result.readings.push_back(std::move(*reading));
    }
  } else {
    // Without a label no formula is read, and the result holds only notes.
    notes.emplace_back("the asked quantity is not named");
  }
  return result;
}

}  // namespace ov::ask
