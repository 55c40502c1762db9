// sway's own IPC (the socket in $SWAYSOCK), for what the wlroots protocols do
// not offer: keeping Kivra's window above the others. Commands only; the
// window list comes from the foreign toplevel protocol, which every wlroots
// compositor has. Internal to the wlroots driver.
#pragma once

#include <string>

namespace kivra::wayland {

// Runs one sway command ("[pid=42] floating enable"); true when sway
// answered that it succeeded. False without sway.
bool RunSwayCommand(const std::string& command);

}  // namespace kivra::wayland
