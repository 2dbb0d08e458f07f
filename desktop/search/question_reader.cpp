/*
 * Finds nothing yet: every query and limit gives the empty JSON array.
 */
#include "desktop/search/question_reader.hpp"

namespace ov::desktop {

std::string search_capabilities(std::string_view, std::size_t) { return "[]"; }

}  // namespace ov::desktop
