/*
 * Draws a computation's outcome card and its explanation card. An unsolved outcome shows its title
 * and message; a solved one lists each output in an inset box, then the equation, the assumptions
 * and the elapsed time. Each output line is drawn as a styled label, with a Copy button overlaid
 * at its right.
 */
#include <imgui.h>

#include <string>

#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

// The output line: name, " = ", the value and its unit as one label, and
// the Copy button at the right end of its first line.
void draw_output(const OutputRow& row, const Palette& palette) {
  const float top = ImGui::GetCursorPosY();
  const float width = ImGui::GetContentRegionAvail().x;
  const std::string value = shown_value_text(row.text);
  const std::string unit = " " + row.unit;
  const TextRun runs[] = {
      {row.name, Family::Monospace, 17.0f, palette.accent},
      {" = ", Family::Monospace, 17.0f, palette.muted},
      {value, Family::Bold, 19.0f, palette.text},
      {unit, Family::Proportional, 16.0f, palette.text},
  };
  // Without a unit, the last run (a blank plus an empty unit) is left out.
  const std::span<const TextRun> shown(runs, row.unit.empty() ? 3 : 4);
  // 60 points stay free for the Copy button; the full text shows as a tooltip when rich_label
  // returns true.
  if (rich_label(shown, width - 60.0f)) wrapped_tooltip(row.full_text);
  const float below = ImGui::GetCursorPosY();

  // Back to the label's first line so the button sits beside it; the cursor is restored below
  // afterwards.
  ImGui::SetCursorPosY(top);
  ImGui::PushFont(font(TextStyle::Small));
  const float button = ImGui::CalcTextSize("Copy").x + ImGui::GetStyle().FramePadding.x * 2.0f;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + width - button);
  // The row's address keeps each output's Copy button ID distinct.
  ImGui::PushID(&row);
  if (ImGui::SmallButton("Copy")) ImGui::SetClipboardText(copy_text(row).c_str());
  ImGui::PopID();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy every digit");
  ImGui::PopFont();
  ImGui::SetCursorPosY(below);

  if (!row.meaning.empty()) wrapped_text(row.meaning, nullptr, palette.muted);
}

}  // namespace

void draw_outcome(const ComputeOutcome& outcome, const Palette& palette) {
  wrapped_text(outcome_title(outcome.outcome), font(Family::Bold, 17.0f), outcome.solved ? palette.good : palette.bad);
  if (!outcome.solved) {
    wrapped_text(outcome.message);
    return;
  }
  for (const OutputRow& row : outcome.output_rows) {
    {
      Box box({.fill = palette.inset, .rounding = 8.0f, .margin = ImVec2(12.0f, 8.0f)});
      draw_output(row, palette);
    }
    vertical_space(2.0f);
  }
  if (!outcome.equation.empty()) wrapped_text(outcome.equation, nullptr, palette.muted);
  if (!outcome.assumptions.empty()) {
    std::string line = "Assumes: ";
    // Example: {"a", "b"} gives "Assumes: a; b".
    for (std::size_t i = 0; i < outcome.assumptions.size(); ++i) {
      if (i > 0) line += "; ";
      line += outcome.assumptions[i];
    }
    wrapped_text(line, nullptr, palette.muted);
  }
  wrapped_text("Computed in " + elapsed_text(outcome.elapsed_ms) + " on this computer.", nullptr, palette.muted);
}

void draw_explanation(std::string_view explanation) {
  wrapped_text("What this means", font(Family::Bold, 17.0f));
  wrapped_text(explanation);
}

}  // namespace ov::desktop
