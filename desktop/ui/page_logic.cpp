/*
 * Holds the page rules that need no drawing: layout sizes, display texts, and the handling of page
 * requests and question readings. The layout functions are pure arithmetic on widths.
 * apply_page_requests changes the application state after a frame. reading_header_of and
 * other_readings compare a question reading's hits with the capability a page shows.
 */
#include "desktop/ui/page_logic.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/data/desktop_model.hpp"

namespace ov::desktop {

int grid_columns(float available, float cell_width) {
  // Example: 700 / 330 gives 2; 200 / 330 gives 0, raised to 1; 1200 / 330 gives 3.
  return static_cast<int>(std::clamp(std::floor(available / cell_width), 1.0f, 3.0f));
}

PageColumn page_column(float available) {
  const float width = std::min(available - 14.0f, 1180.0f);
  const float margin = std::max((available - width) * 0.5f, 0.0f);
  // The margin is rounded to a 1/32 point: an area of 1203.3 gives a 1180 width and a margin of
  // 11.65, stored as 373/32.
  return {width, std::round(margin * 32.0f) / 32.0f};
}

int figure_columns(float available) { return available >= 900.0f ? 2 : 1; }

ImVec2 figure_display_size(float available, std::uint32_t width, std::uint32_t height) {
  const float shown = std::min(available, 0.8f * static_cast<float>(width));
  // In a 900-point column, a 1000 x 600 raster gives min(900, 800) = 800 wide and 480 tall.
  return {shown, shown * static_cast<float>(height) / static_cast<float>(width)};
}

const char* outcome_title(std::string_view outcome) {
  if (outcome == "SOLVED") return "Answer";
  if (outcome == "NO_SOLUTION") return "No admissible answer";
  if (outcome == "UNRECOGNIZED_FORMAT") return "Not understood";
  if (outcome == "AMBIGUOUS") return "More than one reading";
  if (outcome == "OUT_OF_SCOPE") return "Outside this model";
  if (outcome == "MISSING_INPUT") return "A value is missing";
  if (outcome == "INVALID_INPUT") return "An input cannot be used";
  // Any unlisted code gets this title.
  return "Not computed";
}

std::string shown_value_text(std::string_view text) {
  constexpr std::size_t limit = 1500;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Count the first byte of every UTF-8 sequence.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Reached at the lead byte of the 1501st character; texts of at most 1500 characters return
    // whole.
    if (characters == limit) {
      // A list is cut after its last whole item, with that item's comma, so
      // no number is shown cut short; a text with no comma before the limit
      // is cut at it.
      const std::size_t comma = text.rfind(',', i - 1);
      const std::size_t end = comma == std::string_view::npos ? i : comma + 1;
      return std::string(text.substr(0, end)) + " \xE2\x80\xA6";
    }
    ++characters;
  }
  return std::string(text);
}

std::string copy_text(const OutputRow& row) {
  return row.unit.empty() ? row.full_text : row.full_text + " " + row.unit;
}

std::string group_thousands(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of 3 digits after it: for 7 digits,
    // before positions 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string coverage_line(std::span<const IndexModel> catalog) {
  std::uint64_t capabilities = 0;
  for (const IndexModel& model : catalog) capabilities += capability_count(model);
  // An empty catalog takes the second branch and reads "0 models, 0 capabilities.".
  if (catalog.size() == 1) {
    return group_thousands(capabilities) + " capabilities in " + std::to_string(catalog.front().topics.size()) +
           " topics (model version " + catalog.front().version + ").";
  }
  return std::to_string(catalog.size()) + " models, " + group_thousands(capabilities) + " capabilities.";
}

void apply_page_requests(AppState& app, PageRequests requests) {
  if (CapabilityPage* page = app.page(); page != nullptr && requests.reset) {
    for (FormRow& row : page->data.rows) {
      row.value = row.example_value;
      row.unit = row.example_unit;
    }
    page->data.target = page->data.example_target;
  }
  // Both flags together start one computation; Reset's restored values are in place before it
  // starts.
  if (requests.compute || requests.reset) start_compute(app);
  // A chosen capability is always looked up in model_id.
  if (requests.chosen) open_capability(app, model_id, *requests.chosen, true);
  if (requests.chosen_reading) open_reading(app, requests.chosen_reading->first, requests.chosen_reading->second);
}

namespace {

bool names(const ask::SearchHit& hit, std::string_view model, std::string_view key) {
  return hit.model_id == model && hit.key == key;
}

}  // namespace

std::optional<bool> reading_header_of(const AppState& app, const CapabilityPage& page) {
  if (!app.reading || !app.reading_choice) return std::nullopt;
  // A page without a desktop model is matched against model_id.
  const std::string_view model = page.desktop_model != nullptr ? std::string_view(page.desktop_model->id) : model_id;
  // The header shows only on the capability the reading was opened on.
  if (app.reading_choice->first != model || app.reading_choice->second != page.key) return std::nullopt;
  const ask::QuestionReading& reading = *app.reading;
  if (names(reading.hit, model, page.key)) return true;
  if (std::ranges::any_of(reading.alternatives, [&](const ask::SearchHit& hit) { return names(hit, model, page.key); }))
    return false;
  return std::nullopt;
}

std::vector<ask::SearchHit> other_readings(const ask::QuestionReading& reading, std::string_view model,
                                           std::string_view key) {
  std::vector<ask::SearchHit> others;
  if (!names(reading.hit, model, key)) others.push_back(reading.hit);
  for (const ask::SearchHit& hit : reading.alternatives)
    if (!names(hit, model, key)) others.push_back(hit);
  return others;
}

// Example: inputs (v, 3, m/s) and (n, 2, no unit) give "v = 3 m/s, n = 2".
std::string read_inputs_text(const std::vector<ask::ReadInput>& inputs) {
  std::string text;
  for (const ask::ReadInput& input : inputs) {
    if (!text.empty()) text += ", ";
    text += input.name + " = " + input.value;
    if (!input.unit.empty()) text += " " + input.unit;
  }
  return text;
}

}  // namespace ov::desktop
