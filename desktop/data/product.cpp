/*
 * Builds the names the program presents from this model's catalog entry and the compiled-in
 * application version.
 */
#include "desktop/data/product.hpp"

#include "desktop/data/catalog.hpp"

namespace ov::desktop {

std::string product_name() {
  const IndexModel* entry = find_model(load_catalog(), model_id);
  // A catalog without this model's entry falls back to the bare name.
  if (entry == nullptr) return "Orvane";
  return "Orvane " + entry->display;
}

std::string app_id() { return "orvane-" + std::string("mechanical-engineering"); }

std::string version_line() {
  return product_name() + " " + std::string(app_version) + " (model " + std::string(model_id) + ")";
}

}  // namespace ov::desktop
