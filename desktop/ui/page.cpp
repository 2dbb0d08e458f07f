/*
 * Draws the page area: a centred column holding an optional closest-match card and either a
 * capability page or a model home. A capability page stacks cards for the question-reading header,
 * the page header, the input form, the outcome and its explanation, then the figures. Widgets
 * never change the application directly. They set flags in a PageRequests, which
 * apply_page_requests carries out once the whole page is drawn, and a closest-card choice is
 * likewise applied only after the column ends. The form edits the page's rows in place.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "desktop/ui/figures_view.hpp"
#include "desktop/ui/header_view.hpp"
#include "desktop/ui/question_view.hpp"
#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

constexpr const char* em_dash = "\xE2\x80\x94";

// Example: symbol "v" and meaning "speed" give "v", a blank, em_dash, a blank and "speed".
std::string row_label(const FormRow& row) { return row.symbol + " " + em_dash + " " + row.meaning; }

// "Find": the combo box that chooses the quantity to find.
void draw_target_row(CapabilityPage& page) {
  PageData& data = page.data;
  ImGui::PushFont(font(Family::Bold, 14.0f));
  // Aligns the Find label with the combo's frame on the same line.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Find");
  ImGui::PopFont();
  ImGui::SameLine();
  std::string shown;
  if (data.target) {
    const auto row = std::ranges::find(data.rows, *data.target, &FormRow::symbol);
    // A target not among the rows shows as its bare symbol.
    shown = row != data.rows.end() ? row_label(*row) : *data.target;
  }
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x - 8.0f, 460.0f));
  // Scoped by the page key so each page's combo keeps its own ID.
  ImGui::PushID(data.key.c_str());
  if (ImGui::BeginCombo("##find", shown.c_str())) {
    for (const FormRow& row : data.rows) {
      const bool selected = data.target == row.symbol;
      // Choosing the current target again changes nothing.
      if (ImGui::Selectable(row_label(row).c_str(), selected) && !selected) data.target = row.symbol;
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
}

// The popup of a choice or boolean input.
void draw_choice_popup(FormRow& row) {
  const std::string default_entry = std::string(em_dash) + " default " + em_dash;
  // Only optional rows offer the default entry; it is marked while the value is empty, and
  // choosing it clears the value.
  if (!row.required && ImGui::Selectable(default_entry.c_str(), row.value.empty())) row.value.clear();
  static const std::vector<std::string> booleans{"true", "false"};
  // Boolean rows offer the fixed true/false list instead of their own choices.
  for (const std::string& choice : row.kind == "boolean" ? booleans : row.choices) {
    if (ImGui::Selectable(choice.c_str(), choice == row.value) && choice != row.value) row.value = choice;
  }
}

// A text field that asks for Compute when Enter leaves it.
void text_field(const char* id, const char* hint, std::string& text, float width, bool focus,
                PageRequests& requests) {
  ImGui::SetNextItemWidth(width);
  if (focus) ImGui::SetKeyboardFocusHere();
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 4.0f));
  ImGui::InputTextWithHint(id, hint, &text);
  ImGui::PopStyleVar();
  // Compute is asked for only when the field loses focus with Enter pressed, not on each edit.
  if (ImGui::IsItemDeactivated() && enter_pressed()) requests.compute = true;
}

void draw_input_widgets(FormRow& row, bool focus, PageRequests& requests) {
  const float unit_width = row_takes_unit(row) ? 96.0f : 0.0f;
  // Example: 330 points with a unit give a 226-point value field and an 84-point unit field; the
  // value field never drops below 60.
  const float width = std::max(ImGui::GetContentRegionAvail().x - unit_width - 8.0f, 60.0f);
  if (row.kind == "choice" || row.kind == "boolean") {
    ImGui::SetNextItemWidth(width);
    // Placeholder shown while the value is empty: "choose" for required rows, "default" for
    // optional ones.
    const std::string empty = std::string(em_dash) + (row.required ? " choose " : " default ") + em_dash;
    if (ImGui::BeginCombo(("##choice-" + row.symbol).c_str(), row.value.empty() ? empty.c_str() : row.value.c_str())) {
      draw_choice_popup(row);
      ImGui::EndCombo();
    }
  } else {
    const char* hint = row.kind == "vector"   ? "e.g. 1, 2, 3"
                       : row.kind == "matrix" ? "e.g. [[1, 2], [3, 4]]"
                       : row.required         ? ""
                                              : "leave empty for the default";
    text_field("##value", hint, row.value, width, focus, requests);
  }
  if (row_takes_unit(row)) {
    ImGui::SameLine(0.0f, 8.0f);
    // The unit field never takes the keyboard focus request.
    text_field("##unit", "", row.unit, unit_width - 12.0f, false, requests);
    if (ImGui::IsItemHovered()) {
      ImGui::SetTooltip("Unit (any unit of the same kind, e.g. %s)", row.default_unit.c_str());
    }
  }
}

void draw_input_cell(FormRow& row, bool focus, const Palette& palette, PageRequests& requests) {
  // Optional rows get " (optional)" after their meaning in the label above the widgets.
  const std::string meaning = row.required ? row.meaning : row.meaning + " (optional)";
  const TextRun header[] = {
      {row.symbol, Family::Monospace, 14.0f, palette.accent},
      {"  ", Family::Proportional, 12.0f, palette.muted},
      {meaning, Family::Proportional, 12.0f, palette.muted},
  };
  rich_label(header, ImGui::GetContentRegionAvail().x);
  draw_input_widgets(row, focus, requests);
}

void draw_compute_bar(const CapabilityPage& page, const Palette& palette, PageRequests& requests) {
  constexpr const char* note = "Runs on this computer, offline.";
  FlowRow row;
  row.next(110.0f);
  // Compute is disabled while a computation runs; Reset stays enabled.
  ImGui::BeginDisabled(page.running);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(224 / 255.0f, 48 / 255.0f, 111 / 255.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(236 / 255.0f, 72 / 255.0f, 132 / 255.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(200 / 255.0f, 36 / 255.0f, 96 / 255.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
  ImGui::PushFont(font(Family::Bold, 14.0f));
  if (ImGui::Button("Compute", ImVec2(110.0f, 30.0f))) requests.compute = true;
  ImGui::PopFont();
  // Pops the five colours pushed above; the count must match the pushes.
  ImGui::PopStyleColor(5);
  if (!page.running && ImGui::IsItemHovered()) ImGui::SetTooltip("Enter");
  ImGui::EndDisabled();

  row.next(80.0f);
  ImGui::PushFont(font(TextStyle::Button));
  if (ImGui::Button("Reset", ImVec2(80.0f, 30.0f))) requests.reset = true;
  ImGui::PopFont();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Back to the worked example");
  if (page.running) {
    // The spinner takes a frame-height slot only while running.
    row.next(ImGui::GetFrameHeight());
    spinner(palette.accent);
  }
  row.next(ImGui::CalcTextSize(note).x);
  // The note sits on the buttons' middle line.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (30.0f - ImGui::GetTextLineHeight()) * 0.5f);
  ImGui::TextColored(to_imvec4(palette.muted), "%s", note);
}

void draw_form(CapabilityPage& page, const std::optional<std::string>& focus, const Palette& palette,
               PageRequests& requests) {
  wrapped_text("Compute", font(Family::Bold, 17.0f));
  wrapped_text(page.data.choose_target
                   ? "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute."
                   : "Fill in the inputs (prefilled with a worked example), then press Compute.",
               nullptr, palette.muted);
  vertical_space(6.0f);
  if (page.data.choose_target) {
    draw_target_row(page);
    vertical_space(4.0f);
  }

  std::vector<std::size_t> shown;  // the rows other than the target's
  for (std::size_t i = 0; i < page.data.rows.size(); ++i) {
    // With no target, every row is shown.
    if (!page.data.target || page.data.rows[i].symbol != *page.data.target) shown.push_back(i);
  }
  const float available = ImGui::GetContentRegionAvail().x;
  const int columns = grid_columns(available, form_cell_width);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float cell = (available - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
  const float left = ImGui::GetCursorScreenPos().x;
  for (std::size_t first = 0; first < shown.size(); first += static_cast<std::size_t>(columns)) {
    const float top = ImGui::GetCursorScreenPos().y;
    float bottom = top;
    // Cells are placed by screen position, and the next row starts below the tallest cell of this
    // one, measured on the same frame.
    for (std::size_t c = 0; c < static_cast<std::size_t>(columns) && first + c < shown.size(); ++c) {
      const float x = left + static_cast<float>(c) * (cell + spacing);
      ImGui::SetCursorScreenPos(ImVec2(x, top));
      FormRow& row = page.data.rows[shown[first + c]];
      // The row's index, not its symbol, keeps widget IDs distinct across cells.
      ImGui::PushID(static_cast<int>(shown[first + c]));
      ImGui::BeginGroup();
      {
        RightEdge edge(x + cell);
        // Compares the optional with the symbol: true only when a focus request names this row.
        draw_input_cell(row, focus == row.symbol, palette, requests);
      }
      ImGui::EndGroup();
      ImGui::PopID();
      bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(left, bottom + ImGui::GetStyle().ItemSpacing.y));
    vertical_space(4.0f);
  }
  vertical_space(6.0f);
  draw_compute_bar(page, palette, requests);
}

void draw_capability_page(AppState& app, const Palette& palette) {
  // Called only when app.page() is not null.
  CapabilityPage& page = *app.page();
  // Taking the request clears it, so focus moves on one frame only.
  const std::optional<std::string> focus = std::exchange(app.focus_request, std::nullopt);
  PageRequests requests;

  // A question read into this page shows its reading header first.
  if (const std::optional<bool> own = reading_header_of(app, page)) {
    Card card(palette);
    // own tells the header whether this page shows the reading's own capability.
    requests.chosen_reading = draw_reading_header(*app.reading, page, app.ask_text, palette, *own);
  }
  {
    Card card(palette);
    draw_page_header(page, palette);
  }
  {
    Card card(palette);
    draw_form(page, focus, palette, requests);
  }
  if (page.outcome) {
    {
      Card card(palette);
      draw_outcome(*page.outcome, palette);
    }
    // The explanation card is drawn only for a solved outcome that has one.
    if (page.outcome->solved && page.outcome->explanation) {
      Card card(palette);
      draw_explanation(*page.outcome->explanation);
    }
  }
  // The figures section follows the cards, without a card of its own.
  draw_figures(page, palette);

  // Applied after drawing so no request changes the page while its widgets are in use.
  apply_page_requests(app, std::move(requests));
}

}  // namespace

void draw_page(AppState& app, const Palette& palette) {
  if (app.scroll_to_top) {
    // Reset at once so the scroll jumps to the top on one frame only.
    ImGui::SetScrollY(0.0f);
    app.scroll_to_top = false;
  }
  // The page column, centred.
  const PageColumn column = page_column(ImGui::GetContentRegionAvail().x);
  // Example: a 1300-point area gives a 1180-point column after a 60-point margin.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.margin);
  ImGui::BeginGroup();
  std::optional<CapabilityRef> closest_choice;
  {
    RightEdge edge(ImGui::GetCursorScreenPos().x + column.width);
    if (app.closest) {
      Card card(palette);
      closest_choice = draw_closest_card(*app.closest, app.ask_text, palette);
    }
    if (app.page() != nullptr) {
      draw_capability_page(app, palette);
    } else if (const auto* home = std::get_if<ModelHome>(&app.view)) {
      draw_model_home(app, palette, home->model);
    } else {
      // With no page and no model home in the view, the home of model_id is drawn.
      draw_model_home(app, palette, model_id);
    }
  }
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0.0f, 24.0f));
  // The closest card is dismissed before its chosen capability opens.
  if (closest_choice) {
    app.closest.reset();
    open_capability(app, closest_choice->first, closest_choice->second, true);
  }
}

}  // namespace ov::desktop
