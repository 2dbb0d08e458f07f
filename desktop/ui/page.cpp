#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/compute/exchange.hpp"
#include "desktop/data/desktop_model.hpp"
#include "desktop/ui/figures_view.hpp"
#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

// What the page's widgets asked for in this frame; carried out after drawing.
struct PageRequests {
  bool compute = false;
  bool reset = false;
};

void draw_model_home(const Palette& palette) {
  const IndexModel* model = find_model(load_catalog(), model_id);
  begin_card("home", palette);
  if (model != nullptr) {
    wrapped_text(model->field, font(Family::Bold, 11.5f), palette.muted);
    wrapped_text(model->display, font(Family::Bold, 24.0f), palette.text);
    wrapped_text("Covers " + model->summary + ".");
    ImGui::Spacing();
    wrapped_text(std::to_string(capability_count(*model)) + " capabilities in " + std::to_string(model->topics.size()) +
                     " topics. Choose one on the left to open its page with a worked example.",
                 nullptr, palette.muted);
  }
  end_card();
}

void draw_header(const CapabilityPage& page, const Palette& palette) {
  const IndexModel* model = find_model(load_catalog(), page.desktop_model->id);
  const std::string model_name = model != nullptr ? model->display : std::string(page.desktop_model->id);
  begin_card("header", palette);
  wrapped_text(model_name + " \xC2\xB7 " + page.topic_name, font(Family::Bold, 11.5f), palette.muted);
  wrapped_text(page.title, font(Family::Bold, 24.0f), palette.text);
  if (page.cap_data != nullptr && !page.cap_data->purpose.empty()) wrapped_text(page.cap_data->purpose);
  end_card();
}

// A combo box over a choice input's choices, or over true and false.
void draw_choice(FormRow& row, float width) {
  ImGui::SetNextItemWidth(width);
  const char* empty = row.required ? "\xE2\x80\x94 choose \xE2\x80\x94" : "\xE2\x80\x94 default \xE2\x80\x94";
  if (ImGui::BeginCombo(("##" + row.symbol).c_str(), row.value.empty() ? empty : row.value.c_str())) {
    if (!row.required && ImGui::Selectable("\xE2\x80\x94 default \xE2\x80\x94", row.value.empty())) row.value.clear();
    static const std::vector<std::string> booleans{"true", "false"};
    for (const std::string& choice : row.kind == "boolean" ? booleans : row.choices) {
      if (ImGui::Selectable(choice.c_str(), choice == row.value) && choice != row.value) row.value = choice;
    }
    ImGui::EndCombo();
  }
}

// A text field that asks for Compute when Enter leaves it.
void text_field(const char* id, const char* hint, std::string& text, float width, PageRequests& requests) {
  ImGui::SetNextItemWidth(width);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 4.0f));
  ImGui::InputTextWithHint(id, hint, &text);
  ImGui::PopStyleVar();
  if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) requests.compute = true;
}

void draw_input_cell(FormRow& row, std::size_t index, const Palette& palette, PageRequests& requests) {
  ImGui::PushFont(font(TextStyle::Monospace));
  ImGui::TextColored(to_imvec4(palette.accent), "%s", row.symbol.c_str());
  ImGui::PopFont();
  ImGui::SameLine();
  // The smaller label sits on the symbol's baseline.
  const float baseline = font(TextStyle::Monospace)->Ascent - font(TextStyle::Small)->Ascent;
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + baseline);
  ImGui::PushFont(font(TextStyle::Small));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.muted));
  const std::string label = row.required ? row.meaning : row.meaning + " (optional)";
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(label.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();

  const float unit_width = row_takes_unit(row) ? 96.0f : 0.0f;
  const float width = std::max(ImGui::GetContentRegionAvail().x - unit_width - 8.0f, 60.0f);
  ImGui::PushID(static_cast<int>(index));
  if (row.kind == "choice" || row.kind == "boolean") {
    draw_choice(row, width);
  } else {
    const char* hint = row.kind == "vector"   ? "e.g. 1, 2, 3"
                       : row.kind == "matrix" ? "e.g. [[1, 2], [3, 4]]"
                       : row.required         ? ""
                                              : "leave empty for the default";
    text_field("##value", hint, row.value, width, requests);
  }
  if (row_takes_unit(row)) {
    ImGui::SameLine(0.0f, 8.0f);
    text_field("##unit", "", row.unit, 84.0f, requests);
    if (ImGui::IsItemHovered()) {
      ImGui::SetTooltip("Unit (any unit of the same kind, e.g. %s)", row.default_unit.c_str());
    }
  }
  ImGui::PopID();
}

void draw_compute_bar(const CapabilityPage& page, const Palette& palette, PageRequests& requests) {
  ImGui::BeginDisabled(page.running);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(224 / 255.0f, 48 / 255.0f, 111 / 255.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(236 / 255.0f, 72 / 255.0f, 132 / 255.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(200 / 255.0f, 36 / 255.0f, 96 / 255.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
  ImGui::PushFont(font(Family::Bold, 14.0f));
  if (ImGui::Button("Compute", ImVec2(110.0f, 30.0f))) requests.compute = true;
  ImGui::PopFont();
  ImGui::PopStyleColor(5);
  if (!page.running && ImGui::IsItemHovered()) ImGui::SetTooltip("Enter");
  ImGui::EndDisabled();

  ImGui::SameLine();
  ImGui::PushFont(font(TextStyle::Button));
  if (ImGui::Button("Reset", ImVec2(80.0f, 30.0f))) requests.reset = true;
  ImGui::PopFont();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Back to the worked example");
  if (page.running) {
    ImGui::SameLine();
    spinner(palette.accent);
  }
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(palette.muted), "Runs on this computer, offline.");
}

void draw_form(CapabilityPage& page, const Palette& palette, PageRequests& requests) {
  begin_card("form", palette);
  ImGui::PushFont(font(Family::Bold, 17.0f));
  ImGui::TextUnformatted("Compute");
  ImGui::PopFont();
  wrapped_text("Fill in the inputs (prefilled with a worked example), then press Compute.", nullptr, palette.muted);
  vertical_space(6.0f);

  std::vector<std::size_t> shown;  // the rows other than the target's
  for (std::size_t i = 0; i < page.data.rows.size(); ++i) {
    if (!page.data.target || page.data.rows[i].symbol != *page.data.target) shown.push_back(i);
  }
  const float available = ImGui::GetContentRegionAvail().x;
  const int columns = std::clamp(static_cast<int>(available / 330.0f), 1, 3);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 2.0f));
  if (ImGui::BeginTable("inputs", columns, ImGuiTableFlags_SizingStretchSame)) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (i % static_cast<std::size_t>(columns) == 0) ImGui::TableNextRow(ImGuiTableRowFlags_None, 0.0f);
      ImGui::TableNextColumn();
      draw_input_cell(page.data.rows[shown[i]], shown[i], palette, requests);
      vertical_space(4.0f);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  vertical_space(6.0f);
  draw_compute_bar(page, palette, requests);
  end_card();
}

void draw_output(const OutputRow& row, const Palette& palette) {
  ImGui::PushFont(font(Family::Monospace, 17.0f));
  ImGui::TextColored(to_imvec4(palette.accent), "%s", row.name.c_str());
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::TextColored(to_imvec4(palette.muted), " = ");
  ImGui::PopFont();
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::PushFont(font(Family::Bold, 19.0f));
  ImGui::TextUnformatted(row.text.c_str());
  ImGui::PopFont();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", row.full_text.c_str());
  if (!row.unit.empty()) {
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushFont(font(Family::Proportional, 16.0f));
    ImGui::Text(" %s", row.unit.c_str());
    ImGui::PopFont();
  }
  if (!row.meaning.empty()) {
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + font(Family::Bold, 19.0f)->Ascent - font(TextStyle::Small)->Ascent);
    ImGui::PushFont(font(TextStyle::Small));
    ImGui::TextColored(to_imvec4(palette.muted), "%s", row.meaning.c_str());
    ImGui::PopFont();
  }
}

void draw_outcome(const ComputeOutcome& outcome, const Palette& palette) {
  begin_card("outcome", palette);
  ImGui::PushFont(font(Family::Bold, 17.0f));
  ImGui::TextColored(to_imvec4(outcome.solved ? palette.good : palette.bad), "%s", outcome_title(outcome.outcome));
  ImGui::PopFont();
  if (outcome.solved) {
    for (const OutputRow& row : outcome.output_rows) draw_output(row, palette);
    if (!outcome.equation.empty()) wrapped_text(outcome.equation, nullptr, palette.muted);
    if (!outcome.assumptions.empty()) {
      std::string line = "Assumes: ";
      for (std::size_t i = 0; i < outcome.assumptions.size(); ++i) {
        if (i > 0) line += "; ";
        line += outcome.assumptions[i];
      }
      wrapped_text(line, nullptr, palette.muted);
    }
    wrapped_text("Computed in " + elapsed_text(outcome.elapsed_ms) + " on this computer.", nullptr, palette.muted);
  } else {
    wrapped_text(outcome.message);
  }
  end_card();
}

void draw_explanation(const std::string& text, const Palette& palette) {
  begin_card("explanation", palette);
  ImGui::PushFont(font(Family::Bold, 17.0f));
  ImGui::TextUnformatted("What this means");
  ImGui::PopFont();
  wrapped_text(text);
  end_card();
}

void draw_capability_page(AppState& app, const Palette& palette) {
  CapabilityPage& page = *app.page();
  PageRequests requests;
  draw_header(page, palette);
  draw_form(page, palette, requests);
  if (page.outcome) {
    draw_outcome(*page.outcome, palette);
    if (page.outcome->solved && page.outcome->explanation) draw_explanation(*page.outcome->explanation, palette);
  }
  draw_figures(page, palette);
  if (requests.reset) {
    for (FormRow& row : page.data.rows) {
      row.value = row.example_value;
      row.unit = row.example_unit;
    }
    page.data.target = page.data.example_target;
  }
  if (requests.compute || requests.reset) start_compute(app);
}

}  // namespace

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

void draw_page(AppState& app, const Palette& palette) {
  if (app.scroll_to_top) {
    ImGui::SetScrollY(0.0f);
    app.scroll_to_top = false;
  }
  // The page column: at most 1180 points wide, centred. It is as tall as its
  // content was on the previous frame, so the central panel scrolls it.
  const float available = ImGui::GetContentRegionAvail().x;
  const float width = std::min(available - 14.0f, 1180.0f);
  const float margin = std::max((available - width) / 2.0f, 0.0f);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round(margin * 32.0f) / 32.0f);
  const ImGuiID height_id = ImGui::GetID("column-height");
  const float height = ImGui::GetStateStorage()->GetFloat(height_id, 1.0f);
  ImGui::BeginChild("column", ImVec2(width, height), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  if (app.page() != nullptr) {
    draw_capability_page(app, palette);
  } else {
    draw_model_home(palette);
  }
  const float content = ImGui::GetCursorPosY();
  ImGui::EndChild();
  ImGui::GetStateStorage()->SetFloat(height_id, std::ceil(content));
  vertical_space(24.0f);
}

void draw_about(const Palette& palette) {
  wrapped_text(product_name(), font(Family::Bold, 24.0f), palette.accent);
  wrapped_text("Version " + std::string(app_version));
  const std::vector<IndexModel>& catalog = load_catalog();
  std::size_t capabilities = 0;
  for (const IndexModel& model : catalog) capabilities += capability_count(model);
  if (catalog.size() == 1) {
    wrapped_text(std::to_string(capabilities) + " capabilities in " + std::to_string(catalog.front().topics.size()) +
                 " topics (model version " + catalog.front().version + ").");
  } else {
    wrapped_text(std::to_string(catalog.size()) + " models, " + std::to_string(capabilities) + " capabilities.");
  }
  vertical_space(6.0f);
  wrapped_text("Everything is computed on this computer. The app makes no network connection.");
  vertical_space(6.0f);
  wrapped_text("Keyboard: Ctrl+K search \xC2\xB7 Enter compute \xC2\xB7 \xE2\x86\x91 \xE2\x86\x93 choose a search result \xC2\xB7 "
               "Esc clear the search",
               font(TextStyle::Small));
}

}  // namespace ov::desktop
