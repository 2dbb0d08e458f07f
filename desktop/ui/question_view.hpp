// What the page shows of a question: the card of a question that was not
// read, with the closest capabilities, and the reading header of a
// capability opened from a question, with its "Read as:" and "Or read as:"
// rows.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/state/app_state.hpp"
#include "desktop/style/theme.hpp"

namespace ov::desktop {

// The "Not read" card's content; the capability chosen under "Closest
// capabilities:", if any.
std::optional<CapabilityRef> draw_closest_card(const ask::ClosestCapabilities& closest, std::string_view ask_text,
                                               const Palette& palette);

// The reading header's content on a page; own tells whether the page shows
// the reading's own capability. The other reading chosen, if any.
std::optional<CapabilityRef> draw_reading_header(const ask::QuestionReading& reading, const CapabilityPage& page,
                                                 std::string_view ask_text, const Palette& palette, bool own);

// "Read as:" and the capability's name, with "(your choice)" when the page
// does not show the reading's own capability.
void draw_read_as_row(std::string_view name, const Palette& palette, bool own);

// "Or read as:" and a link per hit; the hit clicked, if any.
std::optional<CapabilityRef> draw_other_readings_row(const std::vector<ask::SearchHit>& hits, const Palette& palette,
                                                     std::string_view page_model);

}  // namespace ov::desktop
