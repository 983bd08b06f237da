// The shape the 320 x 200 screen is shown at, and where the window that
// shows it stands.
#pragma once

namespace plix {

// Classic: the PC's 4:3 monitor, each pixel 1.2 times as tall as it is wide.
// Square: the pixels as they are, 320 : 200.
enum class Aspect { Classic, Square };

// Where a window stands on the desktop, in the window system's units: what
// the window reports when a run ends and what the next run starts from.
// `x` and `y` are the top-left corner of its frame (the title bar and
// borders a window manager draws; the window itself where there is none),
// as a window asks to be placed; `width` and `height` are its drawable
// area's. A window in full screen is where it stood before, which it goes
// back to when it leaves full screen.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

}  // namespace plix
