/*
 * Works out where the game's picture goes in an output area, and how large a window should be and
 * where it may stand. layoutView chooses between a smooth fit, which fills the area as far as the
 * shape allows, and whole-number blocks. The window planning reuses the same block and shape
 * rules, so a planned window matches the picture later laid out in it. All of it is arithmetic on
 * the arguments, with no stored state, so the functions can be called in any order.
 */
#include "hosts/desktop/view_layout.hpp"

#include <algorithm>
#include <cstdlib>

#include "machine/screen.hpp"

namespace plix::desktop {

namespace {

// The shape of the picture, as width : height.
struct Ratio {
    int width;
    int height;
};

Ratio pictureRatio(Aspect aspect) {
    // Classic: the 4:3 monitor. Square: the pixels as they are, 320 : 200.
    return aspect == Aspect::Classic ? Ratio{4, 3} : Ratio{kScreenWidth, kScreenHeight};
}

// An odd leftover pixel goes to the right or bottom. If the picture is larger than the output the
// offsets turn negative, and it overhangs on both sides.
ViewRect centred(Size output, int width, int height) {
    return ViewRect{(output.width - width) / 2, (output.height - height) / 2, width, height};
}

// The largest rectangle of the picture's shape that fits, rounded to whole pixels.
ViewLayout smoothLayout(Size output, Aspect aspect) {
    const Ratio ratio = pictureRatio(aspect);
    int width = output.width;
    int height = output.height;
    // Compares the two shapes by cross-multiplying, which avoids fractions; long long keeps the
    // products from overflowing. For 1920 x 1080 in 4:3, 5760 > 4320, so the height is kept and
    // the width becomes 1440.
    if (static_cast<long long>(output.width) * ratio.height >
        static_cast<long long>(output.height) * ratio.width) {
        width = static_cast<int>(
            (static_cast<long long>(output.height) * ratio.width * 2 + ratio.height) /
            (2LL * ratio.height));
    } else {
        height = static_cast<int>(
            (static_cast<long long>(output.width) * ratio.height * 2 + ratio.width) /
            (2LL * ratio.width));
    }
    // An empty or extremely thin output would otherwise give a picture with no width or height.
    width = std::max(width, 1);
    height = std::max(height, 1);
    ViewLayout layout;
    layout.picture = centred(output, width, height);
    layout.blockWidth = std::max(1, width / kScreenWidth);
    layout.blockHeight = std::max(1, height / kScreenHeight);
    // Filtering is asked for unless both sides are whole multiples of the game's screen. 1600 x
    // 1200 is exactly 5 x 6 blocks and needs none; 1440 x 1080 is not a multiple and does.
    layout.linear =
        width != layout.blockWidth * kScreenWidth || height != layout.blockHeight * kScreenHeight;
    return layout;
}

// Whole factors only. Square pixels: the same factor both ways. Classic:
// the widest block of integerBlock that fits, so the picture stays 4:3.
ViewLayout integerLayout(Size output, Aspect aspect) {
    const int fitWidth = std::max(1, output.width / kScreenWidth);
    // Starts at 1 untested, so a block of one pixel is used even when the output is too small for
    // it.
    int blockWidth = 1;
    for (int candidate = 2; candidate <= fitWidth; ++candidate) {
        // Block heights never shrink as the width grows, so the first one too tall ends the
        // search. Classic in 1920 x 1080: width 4 needs 1000 rows and fits, width 5 needs 1200, so
        // 4 x 5 blocks are chosen.
        if (kScreenHeight * integerBlock(candidate, aspect).height > output.height) break;
        blockWidth = candidate;
    }
    const Size block = integerBlock(blockWidth, aspect);
    ViewLayout layout;
    layout.blockWidth = block.width;
    layout.blockHeight = block.height;
    layout.picture = centred(output, kScreenWidth * block.width, kScreenHeight * block.height);
    layout.linear = false;
    return layout;
}

// The largest picture of its shape within `area`.
Size largestPicture(Size area, Aspect aspect) {
    const ViewRect fit = smoothLayout(area, aspect).picture;
    return Size{fit.width, fit.height};
}

bool fits(Size size, Size area) {
    return size.width <= area.width && size.height <= area.height;
}

}  // namespace

ViewLayout layoutView(Size output, Aspect aspect, bool integerScaling) {
    return integerScaling ? integerLayout(output, aspect) : smoothLayout(output, aspect);
}

std::vector<ViewRect> scanLineBands(ViewRect picture) {
    std::vector<ViewRect> bands;
    // Each band is a third of its row, so rows under three pixels high would get bands of no
    // height.
    if (picture.width <= 0 || picture.height / kScreenHeight < 3) return bands;
    bands.reserve(kScreenHeight);
    // Row y covers the physical rows from y x height / 200 to (y + 1) x height / 200.
    const auto rowTop = [&](int y) {
        // Neighbouring rows share an edge, so rounding leaves no gap between them. At 1080 high,
        // row 0 spans 0 to 5 with a one-pixel band, and row 2 spans 10 to 16 with a two-pixel
        // band.
        return static_cast<int>(static_cast<long long>(y) * picture.height / kScreenHeight);
    };
    for (int y = 0; y < kScreenHeight; ++y) {
        const int top = rowTop(y);
        const int bottom = rowTop(y + 1);
        const int band = (bottom - top) / 3;
        bands.push_back(ViewRect{picture.x, picture.y + bottom - band, picture.width, band});
    }
    return bands;
}

// Classic blocks are taller than wide because 320 x 200 shown at 4:3 must be stretched to 240
// rows, 6/5 of 200. A width of 3 gives 41 / 10 = 4, and 5 gives 6.
Size integerBlock(int blockWidth, Aspect aspect) {
    if (aspect == Aspect::Square) return Size{blockWidth, blockWidth};
    // The nearest whole number to 6/5 of the width, halves rounded up.
    return Size{blockWidth, (12 * blockWidth + 5) / 10};
}

Size windowSizeForScale(int scale, Aspect aspect, bool integerScaling) {
    // Zero or a negative scale stands for 3. In Classic that is 960 x 720 when smooth, but 960 x
    // 800 with whole blocks of 3 x 4.
    const int factor = scale > 0 ? scale : 3;
    if (integerScaling) {
        const Size block = integerBlock(factor, aspect);
        return Size{kScreenWidth * block.width, kScreenHeight * block.height};
    }
    const Ratio ratio = pictureRatio(aspect);
    return Size{kScreenWidth * factor, kScreenWidth * factor * ratio.height / ratio.width};
}

WindowPlan planWindow(int scale, Aspect aspect, bool integerScaling, Size usable,
                      double pixelsPerUnit) {
    const double perUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0;
    // The usable area comes in window units while picture sizes are in physical pixels, so the
    // fitting is done in pixels and only the final size is turned back into units.
    const Size room{static_cast<int>(usable.width * perUnit),
                    static_cast<int>(usable.height * perUnit)};
    WindowPlan plan;
    Size pixels = windowSizeForScale(scale, aspect, integerScaling);
    // An empty room sets no limit: the size asked for is kept, and the plan is not marked as
    // clamped.
    if (!fits(pixels, room) && room.width > 0 && room.height > 0) {
        plan.clamped = true;
        if (integerScaling) {
            int factor = scale > 0 ? scale : 3;
            while (factor > 1 && !fits(windowSizeForScale(factor, aspect, true), room)) --factor;
            pixels = windowSizeForScale(factor, aspect, true);
        } else {
            pixels = largestPicture(room, aspect);
        }
    }
    // Applied after the clamping, so the minimum size wins even over a smaller room.
    pixels.width = std::max(pixels.width, kMinimumWindow.width);
    pixels.height = std::max(pixels.height, kMinimumWindow.height);
    plan.size = Size{static_cast<int>(pixels.width / perUnit + 0.5),
                     static_cast<int>(pixels.height / perUnit + 0.5)};
    return plan;
}

// The window with its frame must be no larger than the usable area, but may hang over an edge
// while its centre stays inside. On an area from 0 to 1920, a framed width of 1000 passes at x =
// -400 (centre 100) and fails at -600.
bool placeFits(const WindowPlace& place, Frame frame, ViewRect usable) {
    const long long width = 0LL + place.width + frame.left + frame.right;
    const long long height = 0LL + place.height + frame.top + frame.bottom;
    if (place.width <= 0 || place.height <= 0 || width > usable.width || height > usable.height) {
        return false;
    }
    const long long centreX = place.x + width / 2;
    const long long centreY = place.y + height / 2;
    return centreX >= usable.x && centreX < 0LL + usable.x + usable.width && centreY >= usable.y &&
           centreY < 0LL + usable.y + usable.height;
}

// The position is that of the framed window, while the size returned leaves the frame out. With
// 960 inside frames of 10 on each side, an area 1920 wide gives x = (1920 - 980) / 2 = 470.
ViewRect centredPlace(Size size, Frame frame, ViewRect usable) {
    const int width = size.width + frame.left + frame.right;
    const int height = size.height + frame.top + frame.bottom;
    return ViewRect{usable.x + (usable.width - width) / 2, usable.y + (usable.height - height) / 2,
                    size.width, size.height};
}

Size roomInside(ViewRect usable, Frame frame) {
    // A frame larger than the area leaves 0, not a negative size.
    return Size{std::max(0, usable.width - frame.left - frame.right),
                std::max(0, usable.height - frame.top - frame.bottom)};
}

// Picks the display containing the point, or else the closest by squared distance. On a tie the
// earlier display wins, and an empty list also gives 0.
int displayAt(int x, int y, std::span<const ViewRect> displays) {
    int nearest = 0;
    long long nearestDistance = -1;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const ViewRect& d = displays[i];
        // How far the point lies outside the display on each axis (0 inside).
        const long long dx = std::max({0, d.x - x, x - (d.x + d.width - 1)});
        const long long dy = std::max({0, d.y - y, y - (d.y + d.height - 1)});
        const long long distance = dx * dx + dy * dy;
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = static_cast<int>(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace plix::desktop
