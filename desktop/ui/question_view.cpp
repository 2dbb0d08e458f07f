/*
 * Draws the question parts of a capability page: the card for a question that was not read, and
 * the reading header above a capability opened from a question. Labels and links go through a
 * FlowRow, so each wraps as a whole item, and each link is drawn under an ID pushed from its hit's
 * key. The draw functions change no state; they return the capability clicked in this frame and
 * leave the caller to act on it.
 */
#include "desktop/ui/question_view.hpp"

#include <imgui.h>

#include <cfloat>
#include <string>

#include "desktop/data/desktop_model.hpp"
#include "desktop/ui/page_logic.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

// The text's width on one line at the font's own size. A wrap width of 0 keeps it unwrapped, so
// FlowRow decides where to break.
float text_width(ImFont* f, std::string_view text) {
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// One unwrapped label of a flowing row.
void flow_text(FlowRow& row, std::string_view text, ImFont* f, Rgba colour) {
  // The width is measured in f, the same font the label is then drawn in.
  row.next(text_width(f, text));
  ImGui::PushFont(f);
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(colour));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// A link of a flowing row, taken to the next line when it does not fit.
bool flow_link(FlowRow& row, const std::string& text, Rgba colour) {
  row.next(text_width(ImGui::GetFont(), text));
  return link(text, colour);
}

void draw_question(std::string_view ask_text, const Palette& palette) {
  wrapped_text("Your question: " + std::string(ask_text), font(Family::MathItalic, 14.5f), palette.muted);
}

}  // namespace

std::optional<CapabilityRef> draw_closest_card(const ask::ClosestCapabilities& closest, std::string_view ask_text,
                                               const Palette& palette) {
  wrapped_text("Not read", font(Family::Bold, 15.0f), palette.text);
  draw_question(ask_text, palette);
  wrapped_text(closest.message, nullptr, palette.bad);
  std::optional<CapabilityRef> chosen;
  // With no hits, the heading row is left out and nothing can be chosen.
  if (closest.hits.empty()) return chosen;
  FlowRow row;
  flow_text(row, "Closest capabilities:", ImGui::GetFont(), palette.muted);
  for (const ask::SearchHit& hit : closest.hits) {
    // The key keeps two links with the same label apart, since link() builds its ID from the label
    // alone.
    ImGui::PushID(hit.key.c_str());
    if (flow_link(row, hit.name + " (" + hit.model_display + ")", palette.accent))
      chosen = CapabilityRef{hit.model_id, hit.key};
    ImGui::PopID();
  }
  return chosen;
}

void draw_read_as_row(std::string_view name, const Palette& palette, bool own) {
  FlowRow row;
  ImFont* bold = font(Family::Bold, 14.0f);
  flow_text(row, "Read as:", bold, palette.text);
  flow_text(row, name, bold, palette.accent);
  if (!own) flow_text(row, "(your choice)", font(TextStyle::Small), palette.muted);
}

std::optional<CapabilityRef> draw_other_readings_row(const std::vector<ask::SearchHit>& hits, const Palette& palette,
                                                     std::string_view page_model) {
  FlowRow row;
  flow_text(row, "Or read as:", font(TextStyle::Small), palette.muted);
  std::optional<CapabilityRef> chosen;
  for (const ask::SearchHit& hit : hits) {
    // Hits of the page's own model show only their name. Hits of any other model add that model's
    // display name in brackets.
    const std::string text = hit.model_id == page_model ? hit.name : hit.name + " (" + hit.model_display + ")";
    ImGui::PushID(hit.key.c_str());
    if (flow_link(row, text, palette.accent)) chosen = CapabilityRef{hit.model_id, hit.key};
    ImGui::PopID();
  }
  return chosen;
}

std::optional<CapabilityRef> draw_reading_header(const ask::QuestionReading& reading, const CapabilityPage& page,
                                                 std::string_view ask_text, const Palette& palette, bool own) {
  draw_read_as_row(page.title, palette, own);
  draw_question(ask_text, palette);
  // The failure message shows only on the reading's own page, and only when the reading was not
  // answered.
  if (own && !reading.answered && !reading.message.empty()) wrapped_text(reading.message, nullptr, palette.bad);
  if (own && !reading.inputs.empty())
    wrapped_text("Read from the question: " + read_inputs_text(reading.inputs) + ".", nullptr, palette.muted);
  const std::string_view model = page.desktop_model->id;
  const std::vector<ask::SearchHit> others = other_readings(reading, model, page.key);
  // With no other readings there is no "Or read as:" row at all.
  if (others.empty()) return std::nullopt;
  return draw_other_readings_row(others, palette, model);
}

}  // namespace ov::desktop
