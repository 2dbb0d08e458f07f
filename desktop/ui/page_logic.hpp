// The rules behind the pages that need no drawing: column counts, the page
// column, the figures' columns and sizes, the outcome banner's title, the
// texts an output shows and copies, the About window's coverage line, what
// the page's requests do once the page is drawn, and when and with what the
// question-reading header shows.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/compute/exchange.hpp"
#include "desktop/data/catalog.hpp"
#include "desktop/state/app_state.hpp"

namespace ov::desktop {

// Cells of at least this width share a row: the form's inputs and the model
// home's topics.
inline constexpr float form_cell_width = 330.0f;
inline constexpr float home_cell_width = 360.0f;

// floor(available / cell), between 1 and 3.
int grid_columns(float available, float cell_width);

// The centred page column of an area: at most 1180 points wide, 14 less than
// the area, after a left margin that centres it (a multiple of 1/32 point).
struct PageColumn {
  float width = 0.0f;
  float margin = 0.0f;
};
PageColumn page_column(float available);

// The figures section's columns: 2 from 900 points of width, else 1.
int figure_columns(float available);

// A figure image's size on the page, in points: 0.8 point per pixel (half the
// rasterising scale of 2, times 1.6) but no wider than the column, keeping
// the image's proportions.
ImVec2 figure_display_size(float available, std::uint32_t width, std::uint32_t height);

// The outcome banner's title of an outcome code.
const char* outcome_title(std::string_view outcome);

// An output's shown value: at most 1500 characters, then a blank and "…". A
// longer list ends after the last item that fits whole, with its comma.
std::string shown_value_text(std::string_view text);
// What Copy puts on the clipboard: every digit, then the unit after a blank.
std::string copy_text(const OutputRow& row);

// 1234567 -> "1,234,567".
std::string group_thousands(std::uint64_t n);
// The About window's line on the catalog's coverage.
std::string coverage_line(std::span<const IndexModel> catalog);

// What the page's widgets asked for in a frame.
struct PageRequests {
  bool compute = false;
  bool reset = false;
  std::optional<std::string> chosen;           // a capability of the model to open and compute
  std::optional<CapabilityRef> chosen_reading;  // another reading of the question, under "Or read as:"
};

// Carries the requests out after the page is drawn: Reset restores the worked
// example (values, units and target); Compute or Reset computes the form; a
// chosen capability opens and computes; a chosen reading opens through
// open_reading.
void apply_page_requests(AppState& app, PageRequests requests);

// Whether the page shows the question-reading header: a reading is stored,
// it was opened on this page's capability, and that capability is the
// reading's own or one of its alternatives. The value tells whether the page
// shows the reading's own capability; none when there is no header.
std::optional<bool> reading_header_of(const AppState& app, const CapabilityPage& page);

// The other capabilities a reading offers on a page: its own, unless the
// page shows it, then each alternative the page does not show.
std::vector<ask::SearchHit> other_readings(const ask::QuestionReading& reading, std::string_view model,
                                           std::string_view key);

// "name = value unit" of each input read, or "name = value" without a unit.
std::string read_inputs_text(const std::vector<ask::ReadInput>& inputs);

}  // namespace ov::desktop
