// The desktop's record of the models built into the executable: one here.
#pragma once

#include <span>
#include <string_view>

namespace ov::core {
struct Engine;
}

namespace ov::desktop {

struct DesktopModel {
  std::string_view id;
  const core::Engine& (*engine)();  // the model's Engine, built on first use
  std::string_view manifest;        // the model's embedded manifest JSON text
};

// Every model of the executable, in a fixed order; the records live as long
// as the process.
std::span<const DesktopModel> model_table();

// This program's one model, "mechanical_engineering".
const DesktopModel& desktop_model();

}  // namespace ov::desktop
