/*
 * Builds the JSON result of a question and handles its first road. start_question applies the
 * limits and returns the tokens with the shared search index and the frame range. answer_by_forms
 * matches the framed tokens against the index's documented forms. When the forms agree, it hands a
 * Reading to answer_reading, which either reports what is missing or solves it once through the
 * engine. plain_result gives the shape of results that reach no capability, and alternatives_json
 * names the other capabilities a result offers.
 */
#include "engine/ask/question_result.hpp"

#include <algorithm>
#include <tuple>

#include "engine/ask/asked_output.hpp"
#include "engine/ask/search_index.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/solve.hpp"

namespace ov::ask {

namespace {

// The form loop stops once this many forms have matched, even if more would match.
constexpr std::size_t max_form_matches = 17;

// The form's key, or "!" and its outcome when it has none.
std::string form_label(const CompiledForm& form) { return form.key.empty() ? "!" + form.outcome : form.key; }

// ranges::equal also compares sizes, so inputs agree only with the same names in the same order
// and values equal as JSON.
bool same_inputs(const NamedInputs& a, const NamedInputs& b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
    return x.first == y.first && json_equal(input_value_to_json(x.second), input_value_to_json(y.second));
  });
}

// form points into the index's forms and stays valid while the question holds the index.
struct FormMatch {
  const CompiledForm* form;
  NamedInputs inputs;
};

}  // namespace

json::Value plain_result(std::string_view outcome, std::string_view message) {
  json::Object result;
  result.push_back("outcome", json::Value::string(std::string(outcome)));
  result.push_back("capability", json::Value::null());
  result.push_back("inputs", json::Value::object());
  result.push_back("target", json::Value::null());
  result.push_back("message", json::Value::string(std::string(message)));
  return json::Value::object(std::move(result));
}

// Relations are looked up first, so a key naming both a relation and a procedure reads as a
// formula.
std::pair<std::string, std::string> capability_name_and_kind(const core::Engine& engine, std::string_view key) {
  if (const core::Relation* relation = engine.find_relation(key)) return {relation->name, "formula"};
  if (const core::Procedure* procedure = engine.find_procedure_by_key(key)) return {procedure->name, "procedure"};
  return {"", ""};
}

json::Array alternatives_json(const core::Engine& engine, const std::vector<std::string>& keys) {
  json::Array out;
  for (const std::string& key : keys) {
    json::Object alternative;
    alternative.push_back("capability", json::Value::string(key));
    alternative.push_back("name", json::Value::string(capability_name_and_kind(engine, key).first));
    out.push_back(json::Value::object(std::move(alternative)));
  }
  return out;
}

json::Value texts_to_json(const std::vector<std::string>& texts) {
  json::Array out;
  for (const std::string& text : texts) out.push_back(json::Value::string(text));
  return json::Value::array(std::move(out));
}

json::Value answer_reading(const core::Engine& engine, const Reading& reading, std::string_view origin,
                           const json::Array& alternatives) {
  const auto [name, kind] = capability_name_and_kind(engine, reading.key);
  const bool formula = kind == "formula";
  json::Object inputs;
  for (const auto& [input, value] : reading.inputs) inputs.insert(input, input_value_to_json(value));
  const json::Value target = reading.target ? json::Value::string(*reading.target) : json::Value::null();

  json::Object request;
  request.push_back("key", json::Value::string(reading.key));
  request.push_back("inputs", json::Value::object(inputs));
  // Only a formula's request carries the target; the result's own target field shows it for every
  // kind.
  request.push_back("target", formula ? target : json::Value::null());

  json::Object result;
  result.push_back("capability", json::Value::string(reading.key));
  result.push_back("name", json::Value::string(name));
  result.push_back("kind", json::Value::string(kind));
  result.push_back("inputs", json::Value::object(std::move(inputs)));
  result.push_back("target", target);
  result.push_back("request", json::Value::object(std::move(request)));
  result.push_back("reading", json::Value::string(std::string(origin)));
  if (!alternatives.empty()) result.push_back("alternatives", json::Value::array(alternatives));

  // Missing inputs, unplaced values or doubts stop the reading before it is solved. For example,
  // needs {"mass"} with unread 2 give "it needs: mass; 2 stated value(s) could not be placed".
  if (!reading.needs.empty() || reading.unread != 0 || !reading.doubts.empty()) {
    std::vector<std::string> notes;
    if (!reading.needs.empty()) notes.push_back("it needs: " + join_texts(reading.needs, ", "));
    if (reading.unread != 0) notes.push_back(std::to_string(reading.unread) + " stated value(s) could not be placed");
    notes.insert(notes.end(), reading.doubts.begin(), reading.doubts.end());
    result.push_back("outcome", json::Value::string("NEEDS_INPUT"));
    result.push_back("needs", texts_to_json(reading.needs));
    result.push_back(
        "message", json::Value::string("This looks like " + name + ", but the question could not be read completely (" +
                                       join_texts(notes, "; ") + "). Check the inputs and solve it from the form."));
    return json::Value::object(std::move(result));
  }

  // The question's one computation runs behind the same barrier as a page's:
  // a broken invariant inside the engine ends it with a fault, not the caller.
  core::Answer answer;
  try {
    // A procedure is solved with no target, even when the reading holds one.
    answer = core::solve(engine, reading.key, reading.inputs, formula ? reading.target : std::optional<std::string>());
  } catch (...) {
    answer = core::failed_answer("INTERNAL_ERROR", "This computation stopped unexpectedly. Try other inputs.");
  }
  result.push_back("outcome", json::Value::string(answer.outcome));
  // A solved answer's message is the capability name with a period; any other outcome keeps the
  // engine's message.
  result.push_back("message", json::Value::string(answer.outcome == "SOLVED" ? name + "." : answer.message));
  // The engine writes its Answer as valid JSON; a text that did not read
  // back would be a broken invariant, written as null.
  auto written = json::parse(core::answer_to_json(answer));
  result.push_back("answer", written ? std::move(*written) : json::Value::null());
  return json::Value::object(std::move(result));
}

std::expected<QuestionTokens, json::Value> start_question(const core::Engine& engine, std::string_view question) {
  // The limit counts characters through char_count, not bytes.
  if (char_count(question) > max_question_chars)
    return std::unexpected(plain_result(
        "INVALID_INPUT", "The question is longer than " + std::to_string(max_question_chars) + " characters."));
  QuestionTokens start{tokenize_question(question)};
  // The token limit is checked before percent signs are merged, so it counts the tokens as typed.
  if (start.tokens.size() > max_tokens - 1)
    return std::unexpected(plain_result("INVALID_INPUT", "The question is too long to read."));
  if (start.tokens.empty())
    return std::unexpected(
        plain_result("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."));
  // After the limit, which counts the tokens as typed: "per cent" is one
  // token less once it is a sign.
  start.tokens = with_percent_signs(start.tokens);
  start.index = get_search_index(engine);
  // The frame range is what the forms and the query words look at; the full token list is kept for
  // other readers.
  std::tie(start.start, start.end) = strip_question_frame(start.tokens);
  return start;
}

std::optional<json::Value> answer_by_forms(const core::Engine& engine, const QuestionTokens& question) {
  // Forms are matched only against the framed tokens.
  const Tokens framed = copy_tokens(question.tokens, question.start, question.end);
  std::vector<FormMatch> matches;
  for (const CompiledForm& form : question.index->forms) {
    if (auto inputs = match_form(form, framed)) matches.push_back({&form, std::move(*inputs)});
    if (matches.size() == max_form_matches) break;
  }
  if (matches.empty()) return std::nullopt;

  // The labels are sorted and deduplicated, so the agreement test counts distinct capabilities
  // rather than matches.
  std::vector<std::string> labels;
  for (const FormMatch& match : matches) labels.push_back(form_label(*match.form));
  sort_texts(labels);
  dedup_texts(labels);
  const FormMatch& first = matches.front();
  // Agreement needs a single label, with every match sharing the first's target and inputs. Two
  // forms of one key that read a value differently still make the question ambiguous.
  const bool agree = labels.size() == 1 && std::ranges::all_of(matches, [&](const FormMatch& match) {
                       return match.form->target == first.form->target && same_inputs(match.inputs, first.inputs);
                     });
  if (!agree) {
    json::Value result = plain_result("AMBIGUOUS",
                                      "This question matches documented questions of different capabilities, or "
                                      "reads its values differently: choose one.");
    // Labels starting with "!" come from forms with no key and name no capability, so they are
    // left out of the alternatives.
    std::erase_if(labels, [](const std::string& label) { return label.starts_with("!"); });
    result.as_object().push_back("alternatives", json::Value::array(alternatives_json(engine, labels)));
    result.as_object().push_back("reading", json::Value::string("form"));
    return result;
  }
  // A keyless form documents a question that is not answered. Its outcome is returned, or
  // UNRECOGNIZED_FORMAT when that outcome is blank.
  if (first.form->key.empty()) {
    json::Value result = plain_result(first.form->outcome.empty() ? "UNRECOGNIZED_FORMAT" : first.form->outcome,
                                      "This documented question is not answered by the package: see the "
                                      "capability's guide for what it computes.");
    result.as_object().push_back("reading", json::Value::string("form"));
    return result;
  }
  // A procedure's form asks for the output its words name; a formula's form
  // keeps its documented target.
  Reading reading{first.form->key, first.inputs, {}, {}, first.form->target, 0, 0.0f, 0.0f};
  if (const core::Procedure* procedure = engine.find_procedure_by_key(reading.key))
    reading.target = find_asked_output(*procedure, question.tokens);
  return answer_reading(engine, reading, "form", {});
}

}  // namespace ov::ask
