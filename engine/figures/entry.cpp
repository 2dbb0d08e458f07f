/*
 * Chooses and builds the figures of one answer. choose_figures first gets a solved answer: the
 * thread's remembered one for the same request, or a fresh solve through the sampler. It then
 * derives the focus group, headline, probe targets and ranked parameters, and tries the figure
 * builders in a fixed order, each result going through push_figure until the list is full. All
 * re-solving draws on the sampler's one evaluation budget, so builders tried earlier leave fewer
 * evaluations for later ones. compute_and_remember and figures_request are the JSON entry points:
 * the first solves and keeps the answer in a thread-local slot, and the second reuses it when its
 * key, inputs and target give the same text.
 */
#include "engine/figures/entry.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/figures/diagrams.hpp"
#include "engine/figures/logic.hpp"
#include "engine/figures/params.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"
#include "engine/figures/sweep.hpp"
#include "engine/runtime/work.hpp"

namespace ov::fig {

namespace {

// Lowercases UTF-8 with ICU in the root locale (the empty locale name). If ICU reports a failure,
// the text comes back unchanged.
std::string lowercase_text(std::string_view text) {
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                            nullptr, status);
  return U_SUCCESS(status) ? out : std::string(text);
}

// When there are numeric outputs, the lead is the focus output if it is numeric, else the first
// numeric one. If its unit is shown, up to two more numeric outputs join when they share the unit
// and lie within a factor 30 of the lead: 4 joins a lead of 100 (ratio 25), 2 does not (ratio 50),
// and zero never joins. With no numeric output, the first list of 1 to 6 finite numbers, the focus
// tried first, gives up to four indexed refs.
std::vector<ValueRef> focus_group_of(const OutputRecords& outputs, std::string_view focus) {
  std::vector<const OutputRecord*> numeric;
  for (const OutputRecord& record : outputs)
    if (finite_number(record.value)) numeric.push_back(&record);
  std::vector<ValueRef> group;
  if (!numeric.empty()) {
    const OutputRecord* lead = numeric[0];
    for (const OutputRecord* record : numeric)
      if (record->name == focus) {
        lead = record;
        break;
      }
    group.push_back({lead->name, std::nullopt});
    if (!shows_unit(lead->unit)) return group;
    const double a = *finite_number(lead->value);
    for (const OutputRecord* record : numeric) {
      if (group.size() >= 3) break;
      if (record == lead || record->unit != lead->unit) continue;
      const double b = *finite_number(record->value);
      if (a == 0 || b == 0) continue;
      if (std::max(std::fabs(a) / std::fabs(b), std::fabs(b) / std::fabs(a)) <= 30)
        group.push_back({record->name, std::nullopt});
    }
    return group;
  }
  std::vector<const OutputRecord*> order;
  for (const OutputRecord& record : outputs)
    if (record.name == focus) order.push_back(&record);
  for (const OutputRecord& record : outputs)
    if (record.name != focus) order.push_back(&record);
  for (const OutputRecord* record : order) {
    const auto list = finite_numbers(record->value);
    if (!list || list->empty() || list->size() > 6) continue;
    for (std::size_t i = 0; i < std::min<std::size_t>(list->size(), 4); ++i) group.push_back({record->name, i});
    break;
  }
  return group;
}

// The lead is the focus output if it has a label, else the group's first scalar, else outputs[0],
// which choose_figures has already checked exists. Only the first other labelled output is
// considered.
std::string headline_of(const OutputRecords& outputs, std::string_view focus, const std::vector<ValueRef>& group) {
  const OutputRecord* lead = nullptr;
  for (const OutputRecord& record : outputs)
    if (record.name == focus && value_label(record)) {
      lead = &record;
      break;
    }
  if (!lead && !group.empty() && !group[0].index) lead = find_record(outputs, group[0].name);
  if (!lead) lead = &outputs[0];
  std::string headline = value_label(*lead).value_or("");
  if (finite_number(lead->value)) {
    for (const OutputRecord& record : outputs) {
      if (&record == lead) continue;
      const auto label = value_label(record);
      if (!label) continue;
      // The second label is added only if the headline has at most 34 characters and the two
      // together at most 55.
      if (char_count(headline) <= 34 && char_count(headline) + char_count(*label) <= 55)
        headline = format_text("{};  {}", headline, *label);
      break;
    }
  } else {
    for (const OutputRecord& record : outputs) {
      if (&record == lead || !finite_number(record.value)) continue;
      // For a non-numeric lead, the first numeric label goes after it when the two fit in 60
      // characters and before it otherwise.
      if (const auto label = value_label(record))
        headline = char_count(headline) + char_count(*label) <= 60 ? format_text("{};  {}", headline, *label)
                                                               : format_text("{};  {}", *label, headline);
      break;
    }
  }
  return clip_text(headline, 64);
}

// The answer for each option of a choice or boolean input, the user's own
// choice highlighted.
FigureContent per_choice_figure(const FigureContext& context, FigureSampler& sampler) {
  // The caller checks that focus_group is non-empty before calling.
  const ValueRef r = context.focus_group[0];
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec || (spec->type != "boolean" && spec->type != "choice")) continue;
    const std::size_t k = spec->options.size();
    // The user's own option reuses the existing answer, so only k - 1 solves are needed. Inputs
    // with fewer than 2 or more than 12 options are skipped.
    if (k < 2 || k > 12 || evaluations_left(sampler) < k - 1) continue;
    // Compared trimmed and lowercased. A value with no text becomes "" and marks no option unless
    // some option is empty.
    const std::string key = lowercase_text(base::trim_white_space(input_value_text(value).value_or("")));
    std::vector<std::optional<double>> values;
    std::optional<std::size_t> highlighted;
    for (std::size_t i = 0; i < k; ++i) {
      const std::string& option = spec->options[i];
      if (lowercase_text(option) == key) {
        values.push_back(value_ref_number(context.outputs, r));
        highlighted = i;
        continue;
      }
      values.push_back(sampled_number(sampler, with_text_value(*context.inputs, name, option), r));
    }
    std::vector<double> present;
    for (const auto& v : values)
      if (v) present.push_back(*v);
    if (present.size() < 2) continue;
    const double lo = *std::min_element(present.begin(), present.end());
    const double hi = *std::max_element(present.begin(), present.end());
    // The values must spread by more than 1e-12 of the larger magnitude, so equal answers are
    // skipped; a NaN also fails the test.
    if (!(hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi)))) continue;
    const std::string y = value_ref_label(context.outputs, r);
    const std::string& label = spec->label;
    std::vector<std::size_t> marks;
    if (highlighted) marks.push_back(*highlighted);
    const BarSeries series[] = {{"", values}};
    std::string body = bar_figure(spec->options, series, marks, capitalize_first(clip_label(label, 50)), y,
                                  context.headline);
    return FigureText{
        format_text("{} for each choice of {}", clip_label(strip_paren_suffix(y), 60),
                    lowercase_first(clip_label(label, 50))),
        std::move(body),
        format_text("{} for every choice of {}, every other input as you entered it (highlighted: your choice). {}.",
                    capitalize_first(strip_paren_suffix(y)), name,
                    join_texts(choice_value_texts(spec->options, values), "; "))};
  }
  return std::nullopt;
}

// Lists the first eight inputs at most, each value clipped to 28 characters and "(list)" where the
// value has no text.
std::string caption_suffix_of(const core::RequestInputs& inputs) {
  if (inputs.empty()) return {};
  std::vector<std::string> items;
  for (std::size_t i = 0; i < std::min<std::size_t>(inputs.size(), 8); ++i) {
    const auto text = input_value_text(inputs[i].second);
    items.push_back(format_text("{} = {}", inputs[i].first, text ? clip_text(*text, 28) : "(list)"));
  }
  return format_text(" Your inputs: {}.", join_texts(items, ", "));
}

// The points of a sweep: at least nine (or what is left), else a share of
// what is left.
std::uint64_t sweep_points(std::uint64_t e, double share) {
  // With e = 100 and share 0.4 the result is max(9, 40) = 40. With e = 5 it is max(5, 2) = 5,
  // never more than e for shares up to 1.
  return std::max<std::uint64_t>(std::min<std::uint64_t>(e, 9),
                                 static_cast<std::uint64_t>(std::floor(share * static_cast<double>(e))));
}

// The thread's last solved answer and its request's cache key.
thread_local std::optional<std::pair<std::string, CachedAnswer>> remembered;

}  // namespace

// Linear search; the first spec with the name, else nullptr.
const ParameterSpec* FigureContext::spec(std::string_view name) const {
  for (const ParameterSpec& s : specs)
    if (s.name == name) return &s;
  return nullptr;
}

// Empty when the key names no procedure. rules points at the engine's InputSpec, so specs must not
// outlive the engine.
std::vector<ParameterSpec> parameter_specs(const core::Engine& engine, std::string_view key) {
  std::vector<ParameterSpec> specs;
  const core::Procedure* procedure = engine.find_procedure_by_key(key);
  if (!procedure) return specs;
  for (const core::InputSpec& input : procedure->inputs) {
    ParameterSpec spec;
    spec.name = input.symbol;
    spec.label = input.meaning.empty() ? input.symbol : input.meaning;
    spec.type = input.type.empty() ? "number" : input.type;
    // A boolean input always has the two options "true" and "false"; any other type takes the
    // procedure's choices.
    spec.options = spec.type == "boolean" ? std::vector<std::string>{"true", "false"} : input.choices;
    if (input.min) spec.lower = input.min->value;
    if (input.max) spec.upper = input.max->value;
    spec.unit = input.kind == "number" ? "" : core::display_unit(engine, input.kind);
    spec.rules = &input;
    specs.push_back(std::move(spec));
  }
  return specs;
}

// "beam_load" becomes "beam-load".
std::string figure_key(std::string_view key) {
  std::string out(key);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

FigureList choose_figures(const core::Engine& engine, FigureRequest request) {
  const FigureEnv env = production_env();
  return choose_figures(engine, std::move(request), env);
}

FigureList choose_figures(const core::Engine& engine, FigureRequest request, const FigureEnv& env) {
  // A missing budget means the maximum, and any budget is clamped to 1 through max_figure_budget.
  const std::uint64_t budget = std::clamp<std::uint64_t>(request.budget.value_or(max_figure_budget), 1, max_figure_budget);
  FigureSampler sampler = make_sampler(env, engine, request.key, request.target, budget, request.ms);
  std::optional<core::Answer> answer;
  // Only a SOLVED cached answer is reused. Its recorded work, at least 2000, becomes the sampler's
  // cost per evaluation.
  if (request.cached && request.cached->answer.outcome == "SOLVED") {
    answer = std::move(request.cached->answer);
    sampler.cost = std::max<std::uint64_t>(request.cached->work, 2000);
  } else {
    answer = sample_solve(sampler, request.inputs);
    // Without a solved answer there are no figures.
    if (!answer) return {};
  }
  FigureContext context;
  context.outputs = answer_outputs(engine, request.key, *answer);
  if (context.outputs.empty()) return {};
  const core::Procedure* procedure = engine.find_procedure_by_key(request.key);
  context.focus = procedure ? procedure->primary : answer->solved_for.value_or("");
  context.focus_group = focus_group_of(context.outputs, context.focus);
  context.headline = headline_of(context.outputs, context.focus, context.focus_group);
  // text_output is the first output whose name neither ends in "_exact" nor contains "form", and
  // whose value has a short text.
  for (const OutputRecord& record : context.outputs)
    if (!record.name.ends_with("_exact") && record.name.find("form") == std::string::npos &&
        short_value_text(record.value)) {
      context.text_output = record.name;
      break;
    }
  context.specs = parameter_specs(engine, request.key);
  // inputs and regions point at the request and at a local, so context is valid only during this
  // call.
  context.inputs = &request.inputs;
  RegionColours regions;
  context.regions = &regions;
  const std::string key = figure_key(request.key);
  const std::string suffix = caption_suffix_of(request.inputs);

  ProbeTargets targets;
  // The probes are an indexed focus group (a list output), or else up to 12 scalar numeric
  // outputs. Up to four outputs are watched, text_output first and none twice.
  if (!context.focus_group.empty() && context.focus_group[0].index) {
    targets.series = context.focus_group;
  } else {
    for (const OutputRecord& record : context.outputs)
      if (targets.series.size() < 12 && finite_number(record.value)) targets.series.push_back({record.name, std::nullopt});
  }
  if (context.text_output) targets.watched.push_back(*context.text_output);
  for (const OutputRecord& record : context.outputs) {
    if (targets.watched.size() >= 4) break;
    if (record.name.ends_with("_exact") || !short_value_text(record.value)) continue;
    if (std::find(targets.watched.begin(), targets.watched.end(), record.name) == targets.watched.end())
      targets.watched.push_back(record.name);
  }

  std::vector<SweepParameter> ranked = rank_parameters(context, sampler, targets);
  FigureList list;
  auto push = [&](FigureContent content) { push_figure(suffix, key, list, std::move(content)); };

  bool swept_first = false;
  // While the sampler's gate holds, ranked is cleared. Every sweep, the roots figure's parameter
  // and the heat map are then skipped.
  if (sampler.gate_holds() || ranked.empty()) {
    ranked.clear();
  } else {
    // The first sweep uses 40% of the evaluations left, at least 9 (or all that remain), and at
    // most 41 points.
    FigureContent sweep = sweep_figure(sampler, context, ranked[0], std::min<std::uint64_t>(sweep_points(evaluations_left(sampler), 0.4), 41));
    swept_first = sweep.has_value();
    push(std::move(sweep));
  }
  if (!context.focus_group.empty()) push(per_choice_figure(context, sampler));
  push(truth_table_figure(sampler, context));
  for (FigureText& genotype : genotype_figure(sampler, context)) push(std::move(genotype));

  // All seven builders run, but only the first two non-empty results are pushed.
  FigureContent held[] = {graph_figure(context),
                          plane_figure(context),
                          roots_figure(sampler, context, ranked.empty() ? nullptr : &ranked[0]),
                          entries_figure(context),
                          matrix_cells_figure(context),
                          keyed_bars_figure(context, 2),
                          letter_shift_figure(context)};
  std::size_t pushed = 0;
  for (FigureContent& content : held)
    if (content && pushed < 2) {
      push(std::move(content));
      ++pushed;
    }

  // The heat map needs the top-ranked parameter to be watched and both top parameters to report
  // whole().
  if (ranked.size() >= 2 && ranked[0].watched && ranked[0].whole() && ranked[1].whole())
    push(heat_map_figure(sampler, context, ranked[0], ranked[1]));

  // A parameter already swept is not swept again; the next one is used instead.
  const std::size_t f = swept_first ? 1 : 0;
  if (list.size() < 3 && ranked.size() > f) {
    auto further_sweep = [&](const SweepParameter& p) -> FigureContent {
      // Uses 60% of the evaluations left, capped at 29 points; fewer than 5 gives no sweep. The
      // next parameter is tried only when this one draws nothing and the list holds at most two
      // figures.
      const std::uint64_t n = sweep_points(evaluations_left(sampler), 0.6);
      if (n < 5) return std::nullopt;
      return sweep_figure(sampler, context, p, std::min<std::uint64_t>(n, 29));
    };
    FigureContent sweep = further_sweep(ranked[f]);
    const bool drawn = sweep.has_value();
    push(std::move(sweep));
    if (!drawn && ranked.size() > f + 1 && list.size() <= 2) push(further_sweep(ranked[f + 1]));
  }

  // Fallbacks by list size: a text prefix figure for a scalar focus, then values side by side,
  // then the single keyed bars or values.
  if (list.size() < 2 && !context.focus_group.empty() && !context.focus_group[0].index)
    push(text_prefix_figure(sampler, context));
  if (list.size() < 2) push(values_side_by_side(context, 2));
  if (list.empty()) push(keyed_bars_figure(context, 1));
  if (list.empty()) push(values_side_by_side(context, 1));
  return list;
}

// The key is the JSON text of [key, inputs, target], with null for each missing member. Other
// members such as budget or ms do not change it.
std::string request_cache_key(const json::Value& request) {
  json::Array items;
  for (const char* member : {"key", "inputs", "target"}) {
    const json::Value* value = request.find(member);
    items.push_back(value ? *value : json::Value::null());
  }
  return json::write(json::Value::array(std::move(items)));
}

// The slot holds only a SOLVED answer, one per thread; any other outcome empties it, so a figures
// request never reuses an older answer.
void remember_answer(std::string key_text, const core::Answer& answer, std::uint64_t work) {
  if (answer.outcome == "SOLVED")
    remembered.emplace(std::move(key_text), CachedAnswer{answer, work});
  else
    remembered.reset();
}

std::optional<CachedAnswer> recall_answer(std::string_view key_text) {
  if (!remembered || remembered->first != key_text) return std::nullopt;
  return remembered->second;
}

std::string compute_and_remember(const core::Engine& engine, std::string_view request_text) {
  const auto parsed = json::parse(request_text);
  // An unparsable request empties the slot and is passed unchanged to solve_json.
  if (!parsed) {
    remembered.reset();
    return core::solve_json(engine, request_text);
  }
  const json::Value* key = parsed->find("key");
  const json::Value* target = parsed->find("target");
  std::optional<std::string> target_text;
  if (target && target->is_string()) target_text = target->as_string();
  // The work of this solve is the counter's difference across the call.
  const std::uint64_t before = rt::work_counter();
  const core::Answer answer = core::solve(engine, key && key->is_string() ? std::string_view(key->as_string()) : "",
                                          core::request_inputs(*parsed), target_text);
  remember_answer(request_cache_key(*parsed), answer, rt::work_counter() - before);
  return core::answer_to_json(answer);
}

std::string figures_request(const core::Engine& engine, std::string_view request_text) {
  const auto parsed = json::parse(request_text);
  // An unparsable request yields an empty JSON array.
  if (!parsed) return "[]";
  FigureRequest request;
  request.inputs = core::request_inputs(*parsed);
  // Only the first 64 inputs are used.
  if (request.inputs.size() > 64) request.inputs.resize(64);
  if (const json::Value* budget = parsed->find("budget"); budget && budget->is_number()) {
    std::string_view text = budget->number_text();
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint64_t n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Only a whole non-negative number in plain digits, with an optional '+', is read as the
    // budget; "1e3" or "2.5" is ignored because from_chars must consume the whole text.
    if (!text.empty() && ec == std::errc() && ptr == text.data() + text.size()) request.budget = n;
  }
  if (const json::Value* ms = parsed->find("ms"); ms && ms->is_number())
    if (const auto x = base::parse_float_text(ms->number_text()); x && std::isfinite(*x) && *x > 0) request.ms = *x;
  request.cached = recall_answer(request_cache_key(*parsed));
  if (const json::Value* key = parsed->find("key"); key && key->is_string()) request.key = key->as_string();
  if (const json::Value* target = parsed->find("target"); target && target->is_string())
    request.target = target->as_string();
  const FigureList figures = choose_figures(engine, std::move(request));
  json::Array out;
  for (const Figure& figure : figures) {
    json::Object object;
    object.push_back("slug", json::Value::string(figure.slug));
    object.push_back("title", json::Value::string(figure.title));
    object.push_back("svg", json::Value::string(figure.svg));
    object.push_back("caption", json::Value::string(figure.caption));
    out.push_back(json::Value::object(std::move(object)));
  }
  return json::write(json::Value::array(std::move(out)));
}

}  // namespace ov::fig
