/*
 * Exposes three JSON texts linked into the executable as string views. Each text is bounded by a
 * start symbol and an end symbol, and its length is their difference, so no terminating character
 * is relied on.
 */
#include "model/data/embedded.hpp"

extern "C" const char ov_knowledge_base_json[];
extern "C" const char ov_knowledge_base_json_end[];
extern "C" const char ov_catalog_json[];
extern "C" const char ov_catalog_json_end[];
extern "C" const char ov_manifest_json[];
extern "C" const char ov_manifest_json_end[];

namespace me::data {

std::string_view knowledge_base_text() {
  return {ov_knowledge_base_json, static_cast<std::size_t>(ov_knowledge_base_json_end - ov_knowledge_base_json)};
}

std::string_view catalog_text() {
  return {ov_catalog_json, static_cast<std::size_t>(ov_catalog_json_end - ov_catalog_json)};
}

std::string_view manifest_text() {
  return {ov_manifest_json, static_cast<std::size_t>(ov_manifest_json_end - ov_manifest_json)};
}

}  // namespace me::data
