// Where the 320 x 200 screen goes in the window, and how it gets there.
//
// The PC showed its 320 x 200 mode on a 4:3 monitor, so each pixel was 1.2
// times as tall as it was wide. The picture is scaled in two stages: first by
// whole factors with nearest-neighbour sampling (every pixel becomes an exact
// block, every row the same height), then with linear filtering to the final
// size, which only softens the one-pixel seams between blocks. With integer
// scaling the second stage is left out and the picture keeps whole factors.
//
// Sizes here are physical pixels unless they say otherwise: where the
// desktop draws a window unit as several pixels (a high-density display on
// Wayland or macOS), the window is asked for in window units, so the plan
// divides by the display's pixels per unit.
#pragma once

#include <span>
#include <vector>

#include "shared/screen_shape.hpp"

namespace plix::desktop {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct ViewLayout {
    // Where the picture lands in the window's drawable area; the rest is black.
    ViewRect picture;
    // Whole-number enlargement of the first, nearest-neighbour stage.
    int blockWidth = 1;
    int blockHeight = 1;
    // True when a linear stage takes the enlarged image on to `picture`;
    // false when `picture` is exactly the enlarged image.
    bool linear = false;
};

// The layout for a drawable area of `output` pixels.
ViewLayout layoutView(Size output, Aspect aspect, bool integerScaling);

// The scan-line look over a picture at `picture`: in each of its 200
// screen rows the band that is darkened, the lower third of the row (a
// third of its height, rounded down, at its foot), as wide as the picture.
// None when the picture's rows are under 3 pixels tall, too small to show it.
std::vector<ViewRect> scanLineBands(ViewRect picture);

// The whole-number block of integer scaling that is `blockWidth` pixels
// wide: as tall with square pixels; with the classic aspect, the height
// nearest 1.2 times the width (2 x 2, 3 x 4, 4 x 5, 5 x 6), so the picture
// stays nearly 4:3.
Size integerBlock(int blockWidth, Aspect aspect);

// The window size for `--scale N` (0 = the default): N screens wide, of the
// picture's shape (three screens, 960 x 720, by default); with integer
// scaling, exactly N blocks of integerBlock (960 x 800 by default, classic).
Size windowSizeForScale(int scale, Aspect aspect, bool integerScaling);

// The smallest window, 320 x 240 pixels: the screen's width at 4:3.
inline constexpr Size kMinimumWindow{320, 240};

// The window a run opens, in window units.
struct WindowPlan {
    Size size;
    // True when the size asked for did not fit the display's usable area
    // and a smaller one was taken.
    bool clamped = false;
};

// The window for `--scale N` (0 = the default) on a display whose usable
// area (the screen less panels and docks) is `usable` window units, drawn at
// `pixelsPerUnit` physical pixels per unit (1 where the desktop reports no
// scale). What does not fit becomes the largest window that does: with
// integer scaling, the largest number of whole blocks; otherwise the largest
// picture of its shape. Never smaller than kMinimumWindow.
WindowPlan planWindow(int scale, Aspect aspect, bool integerScaling, Size usable,
                      double pixelsPerUnit);

// The edges a window manager draws around a window (its title bar, its
// borders), in window units: zero where there is no window manager.
struct Frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Whether a window of `place` (its frame's top-left corner and the size of
// its drawable area, as the window state keeps them) in a frame of `frame`
// may open where it stands in `usable`: the whole frame is no larger than
// the usable area, and its centre lies inside it.
bool placeFits(const WindowPlace& place, Frame frame, ViewRect usable);

// The window of drawable area `size` with its frame centred in `usable`:
// where its frame's top-left corner goes.
ViewRect centredPlace(Size size, Frame frame, ViewRect usable);

// The room a window's drawable area has in `usable` inside `frame`.
Size roomInside(ViewRect usable, Frame frame);

// The display a window should open or go full screen on: the one holding
// `point` (the window's centre, or the mouse pointer), else the nearest to
// it; 0 when there are no displays.
int displayAt(int x, int y, std::span<const ViewRect> displays);

}  // namespace plix::desktop
