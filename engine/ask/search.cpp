/*
 * Ranks the capabilities of the search index for a typed query and writes the best hits as a JSON
 * array. search_capabilities splits the query into words. match_word turns each word into weighted
 * vocabulary terms: exact, prefix, or within one or two edits measured by WordDistance.
 * score_documents sums each word's best field match and adds a bonus for exactly matched name
 * words. search_capabilities then adds bonuses for name coverage and for a query equal to the key
 * or contained in the name. Equal scores are ordered by key, ascending.
 */
#include "engine/ask/search.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

namespace {

// match_word keeps only the 40 heaviest terms for one query word.
constexpr std::size_t max_matches = 40;
constexpr std::size_t max_query_chars = 200;
constexpr std::size_t max_query_words = 12;
// Both texts of a distance are cut to this many code points, which keeps every position mask
// within the 64 bits of one word.
constexpr std::size_t max_distance_chars = 40;
// Snippet length in code points before the ellipsis.
constexpr std::size_t snippet_chars = 160;

// Up to 40 code points, held without allocating.
struct ShortChars {
  std::array<char32_t, max_distance_chars> chars{};
  std::size_t size = 0;
};

// The first 40 code points of a text. Vocabulary terms and query words are
// made of tokens, which are valid UTF-8.
ShortChars short_chars(std::string_view text) {
  ShortChars out;
  std::size_t i = 0;
  while (i < text.size() && out.size < max_distance_chars) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone. A sequence cut off at the text's end keeps the
    // bits read so far and ends the loop. Example: 'é' is C3 A9, so lead C3 gives length 2 and c =
    // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.chars[out.size++] = c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// The Levenshtein distance from a fixed word (at most 40 code points) to
// other texts, computed a column of the table at a time in the bits of one
// word (Myers' bit-vector algorithm in Hyyro's form for whole texts): the
// same distance as filling the table row by row, without its cost per cell,
// so no early stop is needed.
class WordDistance {
 public:
  // Bit i of a character's mask is set where the word has that character at position i. ASCII
  // characters index a table, and others sit in a short list searched linearly.
  explicit WordDistance(const ShortChars& word) : length_(word.size) {
    for (std::size_t i = 0; i < word.size; ++i) {
      const char32_t c = word.chars[i];
      if (c < ascii_.size()) {
        ascii_[c] |= std::uint64_t{1} << i;
        continue;
      }
      auto it = std::ranges::find_if(others_, [&](const auto& entry) { return entry.first == c; });
      if (it == others_.end()) it = others_.insert(others_.end(), {c, 0});
      it->second |= std::uint64_t{1} << i;
    }
  }

  std::size_t to(const ShortChars& text) const {
    // From an empty word, the distance is the text's length.
    if (length_ == 0) return text.size;
    const std::uint64_t last = std::uint64_t{1} << (length_ - 1);
    std::uint64_t plus = ~std::uint64_t{0};
    std::uint64_t minus = 0;
    // The count starts at the distance from the word to an empty text. Each column moves it by the
    // horizontal step seen at the word's last row, bit last.
    std::size_t distance = length_;
    for (std::size_t j = 0; j < text.size; ++j) {
      const std::uint64_t eq = positions(text.chars[j]);
      const std::uint64_t xv = eq | minus;
      const std::uint64_t xh = (((eq & plus) + plus) ^ plus) | eq;
      std::uint64_t horizontal_plus = minus | ~(xh | plus);
      std::uint64_t horizontal_minus = plus & xh;
      if (horizontal_plus & last) {
        ++distance;
      } else if (horizontal_minus & last) {
        --distance;
      }
      // The set low bit is the top row, where each column adds one character of cost.
      horizontal_plus = (horizontal_plus << 1) | 1;
      horizontal_minus <<= 1;
      plus = horizontal_minus | ~(xv | horizontal_plus);
      minus = horizontal_plus & xv;
    }
    // Example: from 'beam' the distance is 1 to 'bean', 1 to 'beams' and 2 to 'bema'.
    return distance;
  }

 private:
  std::uint64_t positions(char32_t c) const {
    if (c < ascii_.size()) return ascii_[c];
    for (const auto& [other, mask] : others_)
      if (other == c) return mask;
    // A character absent from the word matches no position.
    return 0;
  }

  std::size_t length_;
  std::array<std::uint64_t, 128> ascii_{};
  std::vector<std::pair<char32_t, std::uint64_t>> others_;
};

bool by_score_then_key(const SearchIndex& index, const DocumentScore& x, const DocumentScore& y) {
  if (x.score != y.score) return x.score > y.score;
  return index.documents[x.document].key < index.documents[y.document].key;
}

void sort_scores(const SearchIndex& index, std::vector<DocumentScore>& scores) {
  // Stable, so the order between equal elements stays as given.
  std::ranges::stable_sort(
      scores, [&](const DocumentScore& x, const DocumentScore& y) { return by_score_then_key(index, x, y); });
}

// The 3-decimal score text of a hit: round half away from zero.
json::Value score_value(float score) {
  // Example: 2.34567 becomes 2.346.
  const double rounded = std::round(static_cast<double>(score) * 1000.0) / 1000.0;
  return json::Value::number(rounded);  // null when not finite
}

std::string snippet_of(const SearchDocument& document, const TextSet& matched) {
  const std::string* chosen = &document.default_snippet;
  // The first snippet whose words hold any matched term wins; otherwise the default snippet is
  // used.
  for (std::size_t i = 0; i < document.snippets.size(); ++i) {
    const TextSet& words = document.snippet_words[i];
    if (std::ranges::any_of(matched, [&](const std::string& term) { return words.contains(term); })) {
      chosen = &document.snippets[i];
      break;
    }
  }
  std::string snippet = take_chars(*chosen, snippet_chars);
  if (char_count(*chosen) > snippet_chars) snippet += "\u2026";
  return snippet;
}

}  // namespace

MatchList match_word(const std::vector<std::string>& vocabulary, std::string_view word, bool typing) {
  const std::size_t n = char_count(word);
  // n counts code points. Words of 7 or more allow two edits, shorter ones one.
  const std::size_t max_edits = n >= 7 ? 2 : 1;
  const float prefix_weight = typing ? 0.85f : 0.7f;
  // Prefix matches need three code points, or two only while the word is being typed.
  const bool prefixes = n >= 4 || n == 3 || (n == 2 && typing);

  // The terms equal to the word or beginning with it stand together in the
  // sorted vocabulary, the equal one first.
  MatchList matches;
  // The vocabulary must be sorted ascending. Then [first, last) holds exactly the terms starting
  // with the word, the equal term first.
  const auto first =
      std::ranges::lower_bound(vocabulary, word, {}, [](const std::string& t) { return std::string_view(t); });
  auto last = first;
  while (last != vocabulary.end() && last->starts_with(word)) ++last;
  for (auto it = first; it != last; ++it) {
    if (*it == word) {
      matches.push_back({*it, 1.0f});
    } else if (n >= 2 && prefixes) {
      matches.push_back({*it, prefix_weight});
    }
  }
  // Fuzzy matching runs only for four or more code points. It skips [first, last), whose terms
  // were already added as exact or prefix matches.
  if (n >= 4) {
    const ShortChars a = short_chars(word);
    const WordDistance distance_from_word(a);
    for (auto it = vocabulary.begin(); it != vocabulary.end(); ++it) {
      if (it == first) it = last;
      if (it == vocabulary.end()) break;
      // Only terms whose length can lie within the allowed distance.
      const std::size_t length = std::min(char_count(*it), max_distance_chars);
      // An edit distance is never below the length difference, so such terms are dropped before
      // computing it.
      if ((length > a.size ? length - a.size : a.size - length) > max_edits) continue;
      const std::size_t distance = distance_from_word.to(short_chars(*it));
      // Example: 'momnet' has 6 code points and allows one edit, so it misses 'moment', two
      // substitutions away. 'deflecton' allows two and matches 'deflection' at 0.65.
      if (distance <= max_edits) matches.push_back({*it, distance <= 1 ? 0.65f : 0.5f});
    }
  }
  // Heaviest first, then alphabetical, so the cut to 40 keeps the same terms every time.
  std::ranges::sort(matches, [](const WordMatch& x, const WordMatch& y) {
    return x.weight != y.weight ? x.weight > y.weight : x.term < y.term;
  });
  if (matches.size() > max_matches) matches.resize(max_matches);
  return matches;
}

std::vector<DocumentScore> score_documents(const SearchIndex& index, const std::vector<MatchList>& query_words) {
  std::vector<DocumentScore> scores;
  if (index.documents.empty() || query_words.empty()) return scores;
  for (std::size_t d = 0; d < index.documents.size(); ++d) {
    const SearchDocument& document = index.documents[d];
    float base = 0.0f;
    // Each query word adds only its best product of field weight, match weight and term factor,
    // not one per matching field.
    for (const MatchList& matches : query_words) {
      float v = 0.0f;
      for (const WordMatch& match : matches)
        for (const WeightedField& field : document.fields)
          if (field.terms.contains(match.term))
            v = std::max(v, (field.weight * match.weight) * index.factor(match.term));
      base += v;
    }
    if (base > 0.0f) scores.push_back({d, base});
  }
  sort_scores(index, scores);

  TextSet exact;
  for (const MatchList& matches : query_words)
    for (const WordMatch& match : matches)
      if (match.weight == 1.0f) exact.insert(match.term);
  for (DocumentScore& score : scores) {
    const NameWords& name = index.name_words[score.document];
    // No bonus when the total factor is not positive, a NaN total included.
    if (!(name.total_factor > 0.0f)) continue;
    float covered = 0.0f;
    for (const std::string& word : name.words)
      if (exact.contains(word)) covered += index.factor(word);
    // Example: name words with factors 2.0 and 1.0 (total 3.0), only the first matched exactly,
    // add 4 × 2.0 / 3.0 ≈ 2.67.
    score.score += (covered * 4.0f) / name.total_factor;
  }
  sort_scores(index, scores);
  return scores;
}

std::string search_capabilities(const core::Engine& engine, std::string_view query, std::size_t limit) {
  // Holding the shared pointer keeps the index alive for the whole call.
  const std::shared_ptr<const SearchIndex> shared = get_search_index(engine);
  const SearchIndex& index = *shared;
  const std::string q = take_chars(query, max_query_chars);
  const std::vector<char32_t> q_chars = base::collect_chars(q);
  // An empty query, or one not ending in white space, means the last word is still being typed.
  // That word is kept even if it is a stop word and gets the typing prefix rules.
  const bool typing = q_chars.empty() || !base::is_white_space(q_chars.back());

  std::vector<std::string> words;
  for (const QuestionToken& token : tokenize_question(q)) {
    if (token.kind != TokenKind::Word) continue;
    words.push_back(without_char(token.text, '\''));
    if (words.size() == max_query_words) break;
  }
  std::vector<MatchList> query_words;
  for (std::size_t p = 0; p < words.size(); ++p) {
    const bool last = p + 1 == words.size() && typing;
    if (is_stop_word(words[p]) && !last) continue;
    query_words.push_back(match_word(index.vocabulary, normalize_word(words[p]), last));
    // A hyphenated word also adds each piece of at least two bytes as a finished word of its own.
    if (words[p].find('-') == std::string::npos) continue;
    for (std::string_view piece : split_text(words[p], '-'))
      if (piece.size() >= 2) query_words.push_back(match_word(index.vocabulary, normalize_word(piece), false));
  }
  std::vector<DocumentScore> scores = score_documents(index, query_words);
  if (scores.empty()) return "[]";

  const std::string ql = lower_case(base::trim_white_space(q));
  std::string ql_key = ql;
  // Example: 'Beam Deflection' becomes 'beam_deflection' for the comparison with lower-cased keys.
  std::ranges::replace(ql_key, ' ', '_');
  for (DocumentScore& score : scores) {
    const SearchDocument& document = index.documents[score.document];
    const NameWords& name = index.name_words[score.document];
    if (!name.words.empty()) {
      float sum = 0.0f;
      for (const std::string& word : name.words) {
        float best = 0.0f;
        for (const MatchList& matches : query_words)
          for (const WordMatch& match : matches)
            if (match.term == word) best = std::max(best, match.weight);
        sum += best;
      }
      // Adds the average, over the name's words, of the best weight any query word matched it
      // with, times 3. Both words of a two-word name matched exactly add 3.
      score.score += (sum * 3.0f) / static_cast<float>(name.words.size());
    }
    // A query equal to the key adds 10. Otherwise a name containing the whole query of three or
    // more code points adds 3.
    if (!ql.empty() && lower_case(document.key) == ql_key) {
      score.score += 10.0f;
    } else if (char_count(ql) >= 3 && lower_case(document.name).find(ql) != std::string::npos) {
      score.score += 3.0f;
    }
  }
  if (scores.size() >= 2) sort_scores(index, scores);

  TextSet matched;
  for (const MatchList& matches : query_words)
    for (const WordMatch& match : matches) matched.insert(match.term);
  json::Array hits;
  // At most limit hits, in ranked order.
  for (std::size_t k = 0; k < std::min(limit, scores.size()); ++k) {
    const SearchDocument& document = index.documents[scores[k].document];
    json::Object hit;
    hit.push_back("key", json::Value::string(document.key));
    hit.push_back("name", json::Value::string(document.name));
    hit.push_back("kind", json::Value::string(std::string(document.kind)));
    hit.push_back("topic", json::Value::string(document.topic));
    hit.push_back("score", score_value(scores[k].score));
    hit.push_back("snippet", json::Value::string(snippet_of(document, matched)));
    hits.push_back(json::Value::object(std::move(hit)));
  }
  return json::write(json::Value::array(std::move(hits)));
}

}  // namespace ov::ask
