// The widths of figure texts as the figure font draws them (DejaVu Sans and
// its bold face, DejaVu Sans Mono for the monospace classes), so that a text
// that would run past the canvas or into its neighbour is shortened or moved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ov::fig {

enum class FigureFont { book, bold, mono };

// The advance width of a text in user units at a font size.
double text_width(std::string_view text, FigureFont font, double size);

// The text itself when it is at most `width` wide, else its longest start
// that fits with "…" after it (white space, dots and separators before the
// "…" dropped, so that a text cut before gets no second one); empty when not
// even the "…" fits.
std::string fit_text(std::string_view text, FigureFont font, double size, double width);

// An axis title of at most `n` characters and `width`, shortened between
// words with "…" where words were left out (`without_words`): its unit, in
// brackets, after "in" or after a comma, and its entry stay whole while a
// word fits before them. Only when not one whole word fits is the first word
// cut between characters.
std::string fit_title(std::string_view text, std::size_t n, FigureFont font, double size, double width);

// The fonts and sizes of the text classes of the style sheet.
inline constexpr double tick_size = 14, title_size = 15, label_size = 13, value_size = 13;

}  // namespace ov::fig
