// The system's light or dark setting, read from the desktop where it says
// one: the GTK theme named in the environment, or the GNOME colour scheme.
#pragma once

#include <optional>
#include <string_view>

namespace ov::desktop {

// Dark when a GTK_THEME value names a dark variant ("Adwaita:dark",
// "Yaru-dark"); none when it says nothing of it.
std::optional<bool> dark_from_gtk_theme(std::string_view gtk_theme);

// The answer of `gsettings get org.gnome.desktop.interface color-scheme`:
// 'prefer-dark' is dark, 'prefer-light' and 'default' are light.
std::optional<bool> dark_from_color_scheme(std::string_view answer);

// The system's setting, or light when the desktop reports none. The colour
// scheme is asked only inside a desktop session, from the gsettings program
// run directly (no shell) with a short time limit.
bool system_prefers_dark();

}  // namespace ov::desktop
