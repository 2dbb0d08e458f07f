#include "desktop/style/wrap.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace ov::desktop {
namespace {

// Breaks one line of text (no newline in it) at blanks and after commas and
// adds its lines.
void wrap_paragraph(std::string_view text, float width, const std::function<float(std::string_view)>& measure,
                    std::vector<std::string_view>& lines) {
  const auto fits = [&](std::size_t begin, std::size_t end) {
    return measure(text.substr(begin, end - begin)) <= width;
  };
  std::size_t begin = 0;  // the current line's first byte
  std::size_t end = 0;    // the end of its last word
  bool empty = true;      // no word on the current line yet
  std::size_t at = 0;
  while (true) {
    const std::size_t word = text.find_first_not_of(' ', at);
    if (word == std::string_view::npos) break;
    // A word runs to the next blank or through the next comma, so a list
    // written without blanks ("[1.5,2.25]") may break after its commas.
    std::size_t word_end = text.find_first_of(" ,", word);
    if (word_end == std::string_view::npos) {
      word_end = text.size();
    } else if (text[word_end] == ',') {
      ++word_end;
    }
    if (!empty && !fits(begin, word_end)) {
      lines.push_back(text.substr(begin, end - begin));
      begin = word;
      empty = true;
    }
    // A word wider than a whole line is cut where it reaches the edge,
    // between characters, never inside one.
    while (empty && !fits(begin, word_end)) {
      std::size_t cut = 0;
      for (std::size_t next = begin + 1; next <= word_end; ++next) {
        if (next < word_end && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) continue;
        if (cut > 0 && !fits(begin, next)) break;
        cut = next;
      }
      if (cut == word_end) break;
      lines.push_back(text.substr(begin, cut - begin));
      begin = cut;
    }
    end = word_end;
    empty = false;
    at = word_end;
  }
  lines.push_back(text.substr(begin, end - begin));
}

// Text in the current font, in lines no wider than the width, as one item.
void text_in_lines(std::string_view text, float width) {
  const std::string lines = wrapped_lines(text, ImGui::GetFont(), width);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
}

}  // namespace

std::function<float(std::string_view)> width_in(ImFont* font) {
  return [font](std::string_view text) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  };
}

std::vector<std::string_view> wrap_lines(std::string_view text, float width,
                                         const std::function<float(std::string_view)>& measure) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t stop = text.find('\n');
    wrap_paragraph(text.substr(0, stop), width, measure, lines);
    if (stop == std::string_view::npos) break;
    text.remove_prefix(stop + 1);
  }
  return lines;
}

std::string wrapped_lines(std::string_view text, ImFont* font, float width) {
  std::string joined;
  const std::vector<std::string_view> lines = wrap_lines(text, width, width_in(font));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return joined;
}

void wrapped_text(std::string_view text, ImFont* font, Rgba colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(colour));
  wrapped_text(text, font);
  ImGui::PopStyleColor();
}

void wrapped_text(std::string_view text, ImFont* font) {
  if (font != nullptr) ImGui::PushFont(font);
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  text_in_lines(text, ImGui::CalcWrapWidthForPos(window->DC.CursorPos, 0.0f));
  if (font != nullptr) ImGui::PopFont();
}

void wrapped_tooltip(std::string_view text) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = ImGui::GetIO().DisplaySize.x - 2.0f * (style.WindowPadding.x + style.DisplaySafeAreaPadding.x);
  ImGui::BeginTooltip();
  text_in_lines(text, std::max(room, 1.0f));
  ImGui::EndTooltip();
}

}  // namespace ov::desktop
