// The question reader's services as the desktop calls them: the capability
// search and the reading of a question. The reader is not part of this build
// yet; until it is, the search finds nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ov::desktop {

// A JSON array of capability hits, best first, at most limit of them.
std::string search_capabilities(std::string_view query, std::size_t limit);

}  // namespace ov::desktop
