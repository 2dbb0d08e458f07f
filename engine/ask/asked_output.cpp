/*
 * Picks which output of a capability a tokenised question asks for. find_asked_output takes the
 * words of the asked phrase as keys, and when one key stands out, it looks for that key in the
 * outputs' meanings and symbols. Candidates are scored by how many keys they hold. Without a key,
 * it matches the words of the asked clause against each output instead. Each scored search names
 * an output only when exactly one output scores highest.
 */
#include "engine/ask/asked_output.hpp"

#include <algorithm>

#include "engine/ask/phrases.hpp"

namespace ov::ask {

namespace {

bool is_plain_word(std::string_view word) { return !is_stop_word(word) && !is_dataset_word(word); }

// The last word of the noun phrase that heads a text, normalised; empty
// when the text has no head.
std::string last_head_word(std::string_view text) {
  const Tokens tokens = tokenize_question(text);
  const NounPhrase phrase = read_noun_phrase(tokens, 0, tokens.size());
  return phrase.head.empty() ? std::string() : normalize_word(phrase.head.back());
}

std::vector<std::string> asked_keys(const Tokens& tokens) {
  std::vector<std::string> keys;
  for (const std::string& word : asked_phrase_words(tokens)) {
    keys.push_back(normalize_word(word));
    // A hyphenated word is kept whole and also split, so its pieces can match on their own.
    if (word.find('-') == std::string::npos) continue;
    for (std::string_view piece : split_text(word, '-'))
      if (!piece.empty()) keys.push_back(normalize_word(piece));
  }
  // Stop words and dataset words are dropped after splitting, pieces included.
  std::erase_if(keys, [](const std::string& key) { return !is_plain_word(key); });
  return keys;
}

// The symbol of the one output with the highest score above 0, if no other
// output reaches it.
std::optional<std::string> single_best(const std::vector<const core::OutputSpec*>& outputs,
                                       const std::vector<std::size_t>& scores) {
  if (outputs.empty()) return std::nullopt;
  const std::size_t best = std::ranges::max(scores);
  // Gives nothing when no output matched or two or more tie at the top. Scores {2, 1, 2} give
  // nothing, while {0, 3, 1} give the second output.
  if (best == 0 || std::ranges::count(scores, best) != 1) return std::nullopt;
  return outputs[static_cast<std::size_t>(std::ranges::find(scores, best) - scores.begin())]->symbol;
}

std::optional<std::string> keyed_search(const core::Procedure& capability, const std::vector<std::string>& keys,
                                        const std::string& key) {
  std::vector<bool> named;
  for (const core::OutputSpec& output : capability.outputs)
    named.push_back(last_head_word(output.meaning) == key || holds(symbol_pieces(output.symbol), key));
  const bool any_named = holds(named, true);

  std::vector<const core::OutputSpec*> candidates;
  std::vector<std::size_t> scores;
  for (std::size_t i = 0; i < capability.outputs.size(); ++i) {
    const core::OutputSpec& output = capability.outputs[i];
    // Once any output is named, only named outputs are considered.
    if (any_named && !named[i]) continue;
    TextSet words;
    add_content_words(words, output.meaning);
    for (std::string& piece : symbol_pieces(output.symbol)) insert_text(words, std::move(piece));
    insert_text(words, normalize_word(lower_case(output.symbol)));
    if (!words.contains(key)) continue;
    candidates.push_back(&output);
    scores.push_back(
        static_cast<std::size_t>(std::ranges::count_if(keys, [&](const std::string& k) { return words.contains(k); })));
  }
  // When candidates exist their verdict stands, even when a tie leaves no answer. The capability's
  // name is tried only when no output holds the key.
  if (!candidates.empty()) return single_best(candidates, scores);

  // No output holds the key: the capability's own name may, and then it
  // names the primary output.
  if (capability.outputs.empty() || last_head_word(capability.name) != key) return std::nullopt;
  // The primary output counts only when it is one of the outputs.
  if (capability.find_output(capability.primary) != nullptr) return capability.primary;
  if (capability.outputs.size() == 1) return capability.outputs.front().symbol;
  return std::nullopt;
}

std::optional<std::string> clause_search(const core::Procedure& capability, const Tokens& tokens) {
  const auto [start, end] = find_asked_clause(tokens);
  TextSet clause;
  for (std::size_t i = start; i < end; ++i) {
    if (tokens[i].kind != TokenKind::Word) continue;
    // Apostrophes are removed before the word is normalised.
    std::string word = normalize_word(without_char(tokens[i].text, '\''));
    if (is_plain_word(word)) insert_text(clause, std::move(word));
  }
  std::vector<const core::OutputSpec*> outputs;
  std::vector<std::size_t> scores;
  for (const core::OutputSpec& output : capability.outputs) {
    TextSet words;
    add_content_words(words, output.meaning);
    insert_text(words, normalize_word(lower_case(output.symbol)));
    outputs.push_back(&output);
    scores.push_back(count_shared_words(words, clause));
  }
  return single_best(outputs, scores);
}

}  // namespace

std::optional<std::string> find_asked_output(const core::Procedure& capability, const Tokens& tokens) {
  const std::vector<std::string> keys = asked_keys(tokens);
  const std::string* key = nullptr;
  // A single key is used whatever its length. Among several keys, the last one with two or more
  // characters is used, and with none of those the clause is searched instead.
  if (keys.size() == 1) {
    key = &keys.front();
  } else {
    const auto last =
        std::ranges::find_if(keys.rbegin(), keys.rend(), [](const std::string& k) { return char_count(k) >= 2; });
    if (last != keys.rend()) key = &*last;
  }
  return key != nullptr ? keyed_search(capability, keys, *key) : clause_search(capability, tokens);
}

}  // namespace ov::ask
