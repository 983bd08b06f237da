// The local X server a DISPLAY names, and whether it answers: what the
// window says when no window can open, and whether a start is worth retrying.
#pragma once

#include <string>
#include <string_view>

namespace plix::desktop {

// Where the X display named by `display` (the value of DISPLAY) listens on
// this machine when it is a local one (":99", ":0.1", "unix:3"):
// "/tmp/.X11-unix/X99". Empty for a display over the network or a name that
// is no display.
std::string localXSocket(std::string_view display);

// Whether an X server takes connections at `socketPath`: its abstract
// socket of that name, as Xlib tries first, or the socket file.
bool xServerAnswers(const std::string& socketPath);

}  // namespace plix::desktop
