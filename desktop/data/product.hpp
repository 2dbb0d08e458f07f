// The names the program presents itself under: in its window, its About
// window, its self-test report and its answers on the console.
#pragma once

#include <string>
#include <string_view>

namespace ov::desktop {

// The application version; the model id is model_id (catalog.hpp).
inline constexpr std::string_view app_version = OV_APP_VERSION;

// "Orvane {display}" with the display name of this model's catalog entry;
// "Orvane" alone when the catalog has no such entry. Made afresh at each call.
std::string product_name();

// "orvane-mechanical-engineering": the usage line's program name and the
// window's application id.
std::string app_id();

// "Orvane Mechanical Engineering 1.2.0 (model mechanical_engineering)"
std::string version_line();

}  // namespace ov::desktop
