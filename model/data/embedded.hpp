// The model's data files, compiled into the executable.
#pragma once

#include <string_view>

namespace me::data {

// The knowledge base: the JSON document the engine loads into its record.
std::string_view knowledge_base_text();
// The model catalog: a JSON array of catalog entries.
std::string_view catalog_text();
// The model manifest: a JSON object of page data and explanation texts.
std::string_view manifest_text();

}  // namespace me::data
