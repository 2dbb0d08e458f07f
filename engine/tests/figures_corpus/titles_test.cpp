// Shortened figure titles and axis titles are cut between words, never inside
// one, and keep the unit of what they name however its label writes it: in
// brackets, after "in", after a comma. Checked over every worked example's
// figures, over the worked examples with their inputs changed, and over the
// model with every label made longer, with the count of figures that break
// either rule printed for each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/units.hpp"
#include "engine/figures/texts.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/corpus.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

using ov::fig::testing::ExampleFigures;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A word without the brackets and stops around it.
std::string bare(const std::string& word) {
  const std::size_t first = word.find_first_not_of("([{\"'");
  const std::size_t last = word.find_last_not_of(")]},;:.\"'");
  return first == std::string::npos || last < first ? "" : lower(word.substr(first, last - first + 1));
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  static const std::regex word("[^ ]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

// Whether a word names a unit, as a symbol or spelled out.
bool unit_word(const std::string& word) {
  static const std::set<std::string> spelled{"degrees", "radians", "seconds", "minutes", "hours", "microstrain",
                                             "percent", "revolutions"};
  if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return spelled.contains(word);
  return spelled.contains(word) || ov::core::parse_unit(word).has_value();
}

// Where a label names its unit: the start of " in X" or ", X" with X a unit,
// outside brackets, or of a unit in brackets at its end; npos for none.
struct NamedUnit {
  std::size_t at = std::string::npos;
  std::string unit;
};
NamedUnit named_unit(const std::string& label) {
  static const std::regex in_words("( in |, )([^ ,;()]+)");
  for (auto it = std::sregex_iterator(label.begin(), label.end(), in_words); it != std::sregex_iterator(); ++it) {
    const std::size_t at = static_cast<std::size_t>(it->position(0));
    const std::string before = label.substr(0, at);
    if (std::count(before.begin(), before.end(), '(') != std::count(before.begin(), before.end(), ')')) continue;
    std::string unit = (*it)[2];
    while (!unit.empty() && std::string(".:").find(unit.back()) != std::string::npos) unit.pop_back();
    if (unit_word(unit)) return {at, unit};
  }
  static const std::regex bracket(R"re( \(([^()]+)\)$)re");
  std::smatch m;
  if (std::regex_search(label, m, bracket) && unit_word(m[1])) return {static_cast<std::size_t>(m.position(0)), m[1]};
  return {};
}

// What the figures of one capability may quote: the labels of its inputs and
// outputs (each also with its unit in brackets), and the texts of the inputs.
struct Labels {
  std::vector<std::string> labels;
  std::set<std::string> words;
};

Labels labels_of(const ov::core::Engine& engine, const std::string& key, const std::string& request) {
  Labels out;
  const ov::core::Procedure* procedure = engine.find_procedure_by_key(key);
  if (!procedure) return out;
  const auto add = [&](const std::string& label, const std::string& unit) {
    out.labels.push_back(label);
    if (ov::fig::shows_unit(unit)) out.labels.push_back(label + " (" + unit + ")");
    for (const std::string& word : words_of(label)) out.words.insert(bare(word));
  };
  for (const ov::core::InputSpec& input : procedure->inputs) {
    const ov::core::Kind* kind = engine.find_kind(input.kind);
    add(input.meaning.empty() ? input.symbol : input.meaning, kind ? kind->unit : "");
    for (const std::string& choice : input.choices) add(choice, "");
  }
  for (const ov::core::OutputSpec& output : procedure->outputs)
    add(output.meaning.empty() ? output.symbol : output.meaning, "");
  if (const auto parsed = ov::json::parse(request))
    if (const ov::json::Value* inputs = parsed->find("inputs"); inputs && inputs->is_object())
      for (const auto& [name, value] : inputs->as_object().members())
        if (value.is_string()) add(value.as_string(), "");
  return out;
}

// Why a shortened text is wrong, or empty: the word before its ellipsis is
// not a whole word of the labels, or the labels it is cut from (those that
// hold the most words before its ellipsis) all name a unit and it names none
// of theirs.
std::string fault_of(const std::string& text, const Labels& labels) {
  static const std::regex cut("[.,;: ]*(\\.\\.+|\u2026)");
  std::smatch mark;
  if (!std::regex_search(text, mark, cut)) return {};
  const std::string start = text.substr(0, static_cast<std::size_t>(mark.position(0)));
  const std::vector<std::string> words = words_of(start);
  if (words.empty()) return "nothing before the ellipsis";
  if (!labels.words.contains(bare(words.back()))) return "cut inside the word \"" + words.back() + "\"";
  std::size_t best = 0;
  std::vector<const std::string*> from;
  for (const std::string& label : labels.labels) {
    const std::string l = " " + lower(label) + " ";
    std::size_t held = 0;
    for (std::size_t k = 1; k <= std::min<std::size_t>(words.size(), 4); ++k) {
      std::string phrase;
      for (std::size_t i = words.size() - k; i < words.size(); ++i) phrase += " " + lower(words[i]);
      if (l.find(phrase + " ") == std::string::npos && l.find(phrase + ",") == std::string::npos &&
          l.find(phrase + ")") == std::string::npos)
        break;
      held = k;
    }
    if (held == 0 || held < best) continue;
    if (held > best) from.clear(), best = held;
    from.push_back(&label);
  }
  if (from.empty()) return {};
  bool all_name_units = true, kept = false;
  for (const std::string* label : from) {
    const NamedUnit u = named_unit(*label);
    if (u.at == std::string::npos) {
      all_name_units = false;
      continue;
    }
    for (const std::string& form : {" in " + u.unit, ", " + u.unit, "(" + u.unit + ")", "\u2026" + u.unit})
      kept = kept || text.find(form) != std::string::npos;
  }
  if (all_name_units && !kept) return "cut before the unit of \"" + *from.front() + "\"";
  return {};
}

// The figures of a corpus whose title or an axis title is at fault, each
// told, and the count printed with the corpus's name.
std::size_t faulty_figures(const char* name, const std::vector<ExampleFigures>& corpus, const ov::core::Engine& engine,
                           const std::vector<std::string>& requests) {
  std::size_t figures = 0, faulty = 0;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const ExampleFigures& e = corpus[i];
    const Labels labels = labels_of(engine, e.key, i < requests.size() ? requests[i] : "");
    if (labels.labels.empty()) continue;
    for (const auto& f : e.figures) {
      ++figures;
      std::vector<std::string> texts{f.title};
      for (const std::string& axis : ov::fig::testing::texts_of(f.svg, "ovp-l")) texts.push_back(axis);
      bool fault = false;
      for (const std::string& text : texts)
        if (const std::string why = fault_of(text, labels); !why.empty()) {
          ADD_FAILURE() << f.slug << ": \"" << text << "\": " << why;
          fault = true;
        }
      faulty += fault;
    }
  }
  std::printf("%s: %zu of %zu figures have a title or axis title cut inside a word or before its unit\n", name, faulty,
              figures);
  EXPECT_GT(figures, 100u) << name;
  return faulty;
}

std::vector<std::string> example_requests() {
  std::vector<std::string> out;
  for (const me::test::WorkedExample& example : me::test::worked_examples()) out.push_back(example.request);
  return out;
}

// The worked examples with every value text tripled.
std::vector<std::string> varied_requests() {
  std::vector<std::string> out;
  for (const me::test::WorkedExample& example : me::test::worked_examples()) {
    ov::json::Object inputs;
    for (const auto& [name, value] : example.inputs.members())
      inputs.push_back(name, value.is_string() ? ov::json::Value::string(me::test::scaled_text(value.as_string(), 3))
                                               : value);
    out.push_back(me::test::request_text(example.key, std::move(inputs)));
  }
  return out;
}

// The model with every label made longer: words put before the unit it names
// in words, or, for a label without one and in every other capability, a
// remark in brackets after it.
ov::core::Engine with_long_labels() {
  ov::core::Engine engine = me::model();
  const auto lengthen = [](std::string& label, bool before_unit) {
    if (label.empty()) return;
    const NamedUnit u = named_unit(label);
    if (before_unit && u.at != std::string::npos && label.compare(u.at, 2, " (") != 0)
      label.insert(u.at, " taken over the whole part as entered");
    else
      label += " (as computed here for every input as entered)";
  };
  for (std::size_t p = 0; p < engine.procedures.size(); ++p) {
    for (ov::core::InputSpec& input : engine.procedures[p].inputs) lengthen(input.meaning, p % 2 == 0);
    for (ov::core::OutputSpec& output : engine.procedures[p].outputs) lengthen(output.meaning, p % 2 == 0);
  }
  return engine;
}

std::vector<ExampleFigures> figures_for(const ov::core::Engine& engine, const std::vector<std::string>& requests) {
  std::vector<ExampleFigures> out;
  const auto examples = me::test::worked_examples();
  for (std::size_t i = 0; i < requests.size(); ++i)
    out.push_back(ov::fig::testing::figures_of(engine, examples[i].key, requests[i]));
  return out;
}

TEST(FigureTitles, WorkedExamplesAreCutBetweenWordsAndKeepTheirUnit) {
  EXPECT_EQ(faulty_figures("worked examples", ov::fig::testing::corpus(), me::model(), example_requests()), 0u);
}

TEST(FigureTitles, ChangedInputsAreCutBetweenWordsAndKeepTheirUnit) {
  const std::vector<std::string> requests = varied_requests();
  EXPECT_EQ(faulty_figures("inputs tripled", figures_for(me::model(), requests), me::model(), requests), 0u);
}

TEST(FigureTitles, LongLabelsAreCutBetweenWordsAndKeepTheirUnit) {
  const ov::core::Engine engine = with_long_labels();
  const std::vector<std::string> requests = example_requests();
  EXPECT_EQ(faulty_figures("long labels", figures_for(engine, requests), engine, requests), 0u);
}

TEST(FigureTitles, TheCheckSeesCutsInsideWordsAndLostUnits) {
  // The judge itself, on the texts the figures once showed.
  Labels labels;
  for (const std::string label : {"Largest member compression as a magnitude in kN (0 when no member is in compression)",
                                  "Natural circular frequencies in rad/s, ascending",
                                  "Reference stress range of the curve at Nc cycles, MPa",
                                  "Member forces in kN, tension positive (a list, in the order of the members)",
                                  "Node number of the pin support"}) {
    labels.labels.push_back(label);
    for (const std::string& word : words_of(label)) labels.words.insert(bare(word));
  }
  const struct {
    const char* text;
    bool fault;
  } cases[] = {
      {"Largest member compression as a magnitude in... as node number of the pin support varies", true},
      {"Natural circular frequencies in r\u2026", true},
      {"Reference stress range of the curve at Nc cycles,...", true},
      {"Member forces in kN, tension posi\u2026", true},
      {"Largest member compression\u2026 in kN", false},
      {"Natural circular\u2026 in rad/s", false},
      {"Reference stress range of the curve\u2026, MPa", false},
      {"Member forces in kN, tension\u2026", false},
      {"Node number of the pin support", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!fault_of(c.text, labels).empty(), c.fault) << c.text;
}

}  // namespace
