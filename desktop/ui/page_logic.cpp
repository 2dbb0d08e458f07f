#include "desktop/ui/page_logic.hpp"

#include <algorithm>
#include <cmath>

namespace ov::desktop {

int grid_columns(float available, float cell_width) {
  return static_cast<int>(std::clamp(std::floor(available / cell_width), 1.0f, 3.0f));
}

PageColumn page_column(float available) {
  const float width = std::min(available - 14.0f, 1180.0f);
  const float margin = std::max((available - width) * 0.5f, 0.0f);
  return {width, std::round(margin * 32.0f) / 32.0f};
}

const char* outcome_title(std::string_view outcome) {
  if (outcome == "SOLVED") return "Answer";
  if (outcome == "NO_SOLUTION") return "No admissible answer";
  if (outcome == "UNRECOGNIZED_FORMAT") return "Not understood";
  if (outcome == "AMBIGUOUS") return "More than one reading";
  if (outcome == "OUT_OF_SCOPE") return "Outside this model";
  if (outcome == "MISSING_INPUT") return "A value is missing";
  if (outcome == "INVALID_INPUT") return "An input cannot be used";
  return "Not computed";
}

std::string shown_value_text(std::string_view text) {
  constexpr std::size_t limit = 1500;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Count the first byte of every UTF-8 sequence.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == limit) return std::string(text.substr(0, i)) + " \xE2\x80\xA6";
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
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string coverage_line(std::span<const IndexModel> catalog) {
  std::uint64_t capabilities = 0;
  for (const IndexModel& model : catalog) capabilities += capability_count(model);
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
  if (requests.compute || requests.reset) start_compute(app);
  if (requests.chosen) open_capability(app, model_id, *requests.chosen, true);
}

}  // namespace ov::desktop
