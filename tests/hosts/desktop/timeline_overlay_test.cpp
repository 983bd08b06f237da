// The replay timeline's layout: where the band and the bar stand over the
// picture at the window's sizes, a tick's column and the tick under a
// column (what the mouse seeks to), the bar's hit area, the text line's
// forms, and the drawing's place (never outside the picture's band).
#include "hosts/desktop/timeline_overlay.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "replay/replay_timeline.hpp"

namespace plix::desktop {
namespace {

// The pictures of the minimum window, the default one, a larger one
// letterboxed, and a full screen of 1920 x 1080 (pillarboxed).
const ViewRect kPictures[] = {
    {0, 0, 320, 240},
    {0, 0, 960, 720},
    {0, 60, 1280, 960},
    {240, 0, 1440, 1080},
};

TEST(TimelineLayout, SitsAlongThePicturesBottomAndGrowsWithIt) {
    int lastUnit = 0;
    for (const ViewRect& picture : kPictures) {
        SCOPED_TRACE(picture.width);
        const TimelineLayout layout = layoutTimeline(picture);
        EXPECT_GE(layout.unit, lastUnit);
        lastUnit = layout.unit;
        EXPECT_EQ(layout.unit, std::max(1, picture.width / 480));
        // The band covers the picture's bottom, its whole width, no more.
        EXPECT_EQ(layout.band.x, picture.x);
        EXPECT_EQ(layout.band.width, picture.width);
        EXPECT_EQ(layout.band.y + layout.band.height, picture.y + picture.height);
        EXPECT_LT(layout.band.height, picture.height / 4);
        // The bar and the text inside it, the bar under the text.
        EXPECT_GT(layout.bar.x, layout.band.x);
        EXPECT_LT(layout.bar.x + layout.bar.width, layout.band.x + layout.band.width);
        EXPECT_GT(layout.bar.y, layout.textY + 8 * layout.unit - 1);
        EXPECT_LT(layout.bar.y + layout.bar.height, layout.band.y + layout.band.height);
        EXPECT_GE(layout.textY, layout.band.y);
        // Room for the whole text line even in the smallest window.
        EXPECT_GE(layout.columns, 36);
    }
}

TEST(TimelineLayout, ATicksColumnAndTheTickUnderAColumnAgree) {
    const TimelineLayout layout = layoutTimeline(ViewRect{0, 0, 960, 720});
    const int first = layout.bar.x;
    const int last = layout.bar.x + layout.bar.width - 1;
    for (const std::uint64_t endTick :
         {std::uint64_t{1000}, std::uint64_t{65536}, std::uint64_t{400'000} * 5}) {
        SCOPED_TRACE(endTick);
        EXPECT_EQ(barX(layout, 0, endTick), first);
        EXPECT_EQ(barX(layout, endTick, endTick), last);
        EXPECT_EQ(barX(layout, endTick * 3, endTick), last);  // past the end
        EXPECT_EQ(tickAtX(layout, first, endTick), 0u);
        EXPECT_EQ(tickAtX(layout, last, endTick), endTick);
        // Off the bar: its nearest end.
        EXPECT_EQ(tickAtX(layout, first - 50, endTick), 0u);
        EXPECT_EQ(tickAtX(layout, last + 50, endTick), endTick);
        for (int x = first; x <= last; x += 37) {
            const std::uint64_t tick = tickAtX(layout, x, endTick);
            EXPECT_EQ(barX(layout, tick, endTick), x) << "column " << x;
            // The first tick the column shows: the one before is left of it.
            if (tick > 0) {
                EXPECT_EQ(barX(layout, tick - 1, endTick), x - 1) << "column " << x;
            }
        }
        // Monotonic along the bar.
        std::uint64_t before = 0;
        for (int x = first; x <= last; ++x) {
            EXPECT_GE(tickAtX(layout, x, endTick), before);
            before = tickAtX(layout, x, endTick);
        }
    }
    // An empty recording: everything at the bar's start.
    EXPECT_EQ(barX(layout, 5, 0), first);
    EXPECT_EQ(tickAtX(layout, last, 0), 0u);
}

TEST(TimelineLayout, ThePressThatHitsTheBar) {
    const TimelineLayout layout = layoutTimeline(ViewRect{0, 0, 960, 720});
    const ViewRect& bar = layout.bar;
    const int slop = 3 * layout.unit;
    struct Case {
        int x;
        int y;
        bool hit;
    };
    const Case cases[] = {
        {bar.x, bar.y, true},
        {bar.x + bar.width / 2, bar.y + bar.height - 1, true},
        {bar.x - slop, bar.y - slop, true},
        {bar.x + bar.width + slop - 1, bar.y + bar.height + slop - 1, true},
        {bar.x - slop - 1, bar.y, false},
        {bar.x, bar.y - slop - 1, false},
        {bar.x, bar.y + bar.height + slop, false},
        {bar.x + bar.width / 2, layout.textY, false},  // the text line
        {bar.x + bar.width / 2, 10, false},            // the game's picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(onBar(layout, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST(TimelineTexts, SayTheTimesTheSpeedTheStateAndTheRound) {
    ReplayTimeline timeline;
    timeline.endTick = 18 * 340;  // 340 s at 18.2 ticks a second, near enough: whatever it says
    const std::string total = gameTimeText(timeline.endTick);
    TheatreView view;
    view.timeline = &timeline;
    view.tick = 0;
    struct Case {
        const char* name;
        int round;
        int level;
        int speed;
        bool paused;
        bool seeking;
        bool atEnd;
        int columns;
        std::string left;
        std::string right;
    };
    const std::string start = gameTimeText(0);
    const Case cases[] = {
        {"title, playing", 0, 0, 100, false, false, false, 80,
         "REPLAY  " + start + " / " + total + "  1x", ""},
        {"round, paused", 3, 2, 100, true, false, false, 80,
         "REPLAY  " + start + " / " + total + "  1x  PAUSED", "ROUND 3  LEVEL 2"},
        {"seeking over paused", 1, 1, 25, true, true, false, 80,
         "REPLAY  " + start + " / " + total + "  1/4x  SEEKING", "ROUND 1  LEVEL 1"},
        {"at the end", 9, 3, 0, false, false, true, 80,
         "REPLAY  " + start + " / " + total + "  max  END", "ROUND 9  LEVEL 3"},
        {"narrow: the short forms", 12, 3, 800, true, false, false, 38,
         "REPLAY " + start + "/" + total + " 8x PAUSED", "R12 L3"},
        {"too narrow for the round", 12, 3, 800, true, false, false, 26,
         "REPLAY " + start + "/" + total + " 8x PAUSED", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.round = c.round;
        view.level = c.level;
        view.speedPercent = c.speed;
        view.paused = c.paused;
        view.seeking = c.seeking;
        view.atEnd = c.atEnd;
        const TimelineTexts texts = timelineTexts(view, c.columns);
        EXPECT_EQ(texts.left, c.left);
        EXPECT_EQ(texts.right, c.right);
    }
}

// Where the drawing goes.
struct Canvas final : OverlayCanvas {
    Size size() const override { return Size{1920, 1080}; }
    ViewRect picture() const override { return ViewRect{240, 0, 1440, 1080}; }
    void fill(ViewRect area, Rgb) override { fills.push_back(area); }
    std::vector<ViewRect> fills;
};

TEST(TimelineOverlay, DrawsInsideItsBandOnlyWhenShown) {
    ReplayTimeline timeline;
    timeline.endTick = 20000;
    timeline.roundStarts = {{10, 100, 1, 1}, {500, 9000, 2, 1}};
    timeline.crashes = {{400, 8000, 1, 1}};
    TheatreView view;
    view.timeline = &timeline;
    view.tick = 9000;
    view.round = 2;
    view.level = 1;
    view.timelineShown = false;
    TimelineOverlay overlay;
    overlay.setView(view);
    Canvas canvas;
    overlay.draw(canvas);
    EXPECT_TRUE(canvas.fills.empty());
    // Laid out all the same, for the mouse.
    EXPECT_EQ(overlay.layout().band, layoutTimeline(canvas.picture()).band);

    view.timelineShown = true;
    overlay.setView(view);
    overlay.draw(canvas);
    const ViewRect band = overlay.layout().band;
    ASSERT_FALSE(canvas.fills.empty());
    EXPECT_EQ(canvas.fills.front(), band);
    for (const ViewRect& fill : canvas.fills) {
        EXPECT_GE(fill.x, band.x);
        EXPECT_LE(fill.x + fill.width, band.x + band.width);
        EXPECT_GE(fill.y, band.y);
        EXPECT_LE(fill.y + fill.height, band.y + band.height);
    }
    // A mark at each round start and crash: fills one unit wide at their columns.
    const TimelineLayout& layout = overlay.layout();
    for (const std::uint64_t tick :
         {std::uint64_t{100}, std::uint64_t{9000}, std::uint64_t{8000}}) {
        const int x = barX(layout, tick, timeline.endTick);
        bool marked = false;
        for (const ViewRect& fill : canvas.fills) {
            marked = marked || (fill.x == x && fill.width == layout.unit);
        }
        EXPECT_TRUE(marked) << "tick " << tick;
    }
}

TEST(TimelineText, EachDotIsAUnitSquareOfTheFont) {
    Canvas canvas;
    drawText(canvas, 100, 50, 3, "I", Rgb{255, 255, 255});
    // Every fill lies in the glyph's 24 x 24 cell, on the unit's grid.
    ASSERT_FALSE(canvas.fills.empty());
    int dots = 0;
    for (const ViewRect& fill : canvas.fills) {
        EXPECT_GE(fill.x, 100);
        EXPECT_LE(fill.x + fill.width, 124);
        EXPECT_GE(fill.y, 50);
        EXPECT_LE(fill.y + fill.height, 74);
        EXPECT_EQ((fill.x - 100) % 3, 0);
        EXPECT_EQ(fill.height, 3);
        dots += fill.width / 3;
    }
    int expected = 0;
    for (const std::uint8_t row : glyph('I')) expected += std::popcount(row);
    EXPECT_EQ(dots, expected);
    // A blank draws nothing.
    canvas.fills.clear();
    drawText(canvas, 0, 0, 2, "  ", Rgb{});
    EXPECT_TRUE(canvas.fills.empty());
}

}  // namespace
}  // namespace plix::desktop
