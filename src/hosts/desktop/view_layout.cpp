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

ViewRect centred(Size output, int width, int height) {
    return ViewRect{(output.width - width) / 2, (output.height - height) / 2, width, height};
}

// The largest rectangle of the picture's shape that fits, rounded to whole pixels.
ViewLayout smoothLayout(Size output, Aspect aspect) {
    const Ratio ratio = pictureRatio(aspect);
    int width = output.width;
    int height = output.height;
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
    width = std::max(width, 1);
    height = std::max(height, 1);
    ViewLayout layout;
    layout.picture = centred(output, width, height);
    layout.blockWidth = std::max(1, width / kScreenWidth);
    layout.blockHeight = std::max(1, height / kScreenHeight);
    layout.linear =
        width != layout.blockWidth * kScreenWidth || height != layout.blockHeight * kScreenHeight;
    return layout;
}

// Whole factors only. Square pixels: the same factor both ways. Classic: the
// tallest block that fits, with the block width whose shape comes nearest
// to 1 : 1.2 (a tie goes to the wider block, the larger picture).
ViewLayout integerLayout(Size output, Aspect aspect) {
    const int fitWidth = std::max(1, output.width / kScreenWidth);
    const int fitHeight = std::max(1, output.height / kScreenHeight);
    int blockWidth = 1;
    int blockHeight = 1;
    if (aspect == Aspect::Square) {
        blockWidth = blockHeight = std::min(fitWidth, fitHeight);
    } else {
        blockHeight = fitHeight;
        // Block shape error |h / w - 6/5|, compared as |5h - 6w| / w without division.
        auto worse = [&](int a, int b) {
            const long long errorA = std::llabs(5LL * blockHeight - 6LL * a) * b;
            const long long errorB = std::llabs(5LL * blockHeight - 6LL * b) * a;
            return errorA > errorB || (errorA == errorB && a < b);
        };
        blockWidth = 1;
        for (int candidate = 1; candidate <= fitWidth; ++candidate) {
            if (worse(blockWidth, candidate)) blockWidth = candidate;
        }
    }
    ViewLayout layout;
    layout.blockWidth = blockWidth;
    layout.blockHeight = blockHeight;
    layout.picture = centred(output, kScreenWidth * blockWidth, kScreenHeight * blockHeight);
    layout.linear = false;
    return layout;
}

}  // namespace

ViewLayout layoutView(Size output, Aspect aspect, bool integerScaling) {
    return integerScaling ? integerLayout(output, aspect) : smoothLayout(output, aspect);
}

Size windowSizeForScale(int scale, Aspect aspect) {
    const int factor = scale > 0 ? scale : 3;
    const Ratio ratio = pictureRatio(aspect);
    return Size{kScreenWidth * factor, kScreenWidth * factor * ratio.height / ratio.width};
}

}  // namespace plix::desktop
