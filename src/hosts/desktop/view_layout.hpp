// Where the 320 x 200 screen goes in the window, and how it gets there.
//
// The PC showed its 320 x 200 mode on a 4:3 monitor, so each pixel was 1.2
// times as tall as it was wide. The picture is scaled in two stages: first by
// whole factors with nearest-neighbour sampling (every pixel becomes an exact
// block, every row the same height), then with linear filtering to the final
// size, which only softens the one-pixel seams between blocks. With integer
// scaling the second stage is left out and the picture keeps whole factors.
#pragma once

#include "machine/screen_shape.hpp"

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

// The window size for `--scale N` (0 = the default, three times the screen).
Size windowSizeForScale(int scale, Aspect aspect);

}  // namespace plix::desktop
