/*
 * Keeps this executable's model table as a function-local static, built on first call and kept for
 * the process.
 */
#include "desktop/data/desktop_model.hpp"

#include <array>

#include "model/data/embedded.hpp"
#include "model/framework/model.hpp"

namespace ov::desktop {

std::span<const DesktopModel> model_table() {
  static const std::array<DesktopModel, 1> table{{
      {"mechanical_engineering", me::model_entry, me::data::manifest_text()},
  }};
  return table;
}

// front() is valid because the table holds exactly one entry.
const DesktopModel& desktop_model() { return model_table().front(); }

}  // namespace ov::desktop
