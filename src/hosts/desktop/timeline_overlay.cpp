/*
 * Places, words and paints the replay timeline. Everything is measured from the picture:
 * layoutTimeline turns it into a band, a text line and a bar, and barX and tickAtX convert between
 * ticks and columns of that bar. On each draw the overlay first stores a fresh layout, then, if
 * the view asks for the timeline, paints band, text, bar, marks and head in that order, later
 * fills covering earlier ones. Views reach it through setView, and draw uses the last one given.
 */
#include "hosts/desktop/timeline_overlay.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "machine/screen.hpp"
#include "replay/replay_timeline.hpp"

namespace plix::desktop {

namespace {

// The band in units, top to bottom: a margin, the text line, a gap, the
// bar, a margin.
constexpr int kMargin = 3;
constexpr int kTextHeight = 8;
// The playing head sticks out two units above the bar, so a gap of three leaves one clear unit
// below the text. A gap under two would let the head cut into the letters.
constexpr int kGap = 3;
constexpr int kBarHeight = 6;
// Adds up to 23 units, which is 46 pixels when a unit is 2.
constexpr int kBandHeight = kMargin + kTextHeight + kGap + kBarHeight + kMargin;
// The bar and the text keep this far from the band's sides.
constexpr int kSide = 6;
// A press this far above or below the bar still hits it.
constexpr int kBarSlop = kMargin;

constexpr Rgb kBandColour{16, 16, 24};
constexpr Rgb kBarColour{72, 72, 80};
constexpr Rgb kPlayedColour{0, 170, 170};
constexpr Rgb kHeadColour{255, 255, 255};
constexpr Rgb kRoundColour{255, 255, 85};
constexpr Rgb kCrashColour{255, 85, 85};
constexpr Rgb kTextColour{255, 255, 255};
constexpr Rgb kStateColour{255, 255, 85};

std::string roundText(const TheatreView& view, bool shortForm) {
    // Before the first round there is nothing to name, and the empty string also tells
    // timelineTexts to reserve no space between the two parts.
    if (view.round <= 0) return {};
    const std::string round = std::to_string(view.round);
    const std::string level = std::to_string(view.level);
    return shortForm ? "R" + round + " L" + level : "ROUND " + round + "  LEVEL " + level;
}

// At most one word is shown, so the order of the tests is the priority: a viewer that is both
// seeking and paused reads SEEKING, and one paused at the end reads END.
std::string stateText(const TheatreView& view) {
    if (view.seeking) return "SEEKING";
    if (view.atEnd) return "END";
    if (view.paused) return "PAUSED";
    return {};
}

}  // namespace

TimelineLayout layoutTimeline(ViewRect picture) {
    TimelineLayout layout;
    // A 960-pixel picture gives 960 / 480 = 2. Narrower than 480 the division yields 0, and the
    // maximum keeps the unit at 1 so that nothing is divided by zero or drawn with no size.
    layout.unit = std::max(1, picture.width / (3 * kScreenWidth / 2));
    const int unit = layout.unit;
    const int height = std::min(kBandHeight * unit, picture.height);
    layout.band = ViewRect{picture.x, picture.y + picture.height - height, picture.width, height};
    layout.textY = layout.band.y + kMargin * unit;
    layout.textLeft = picture.x + kSide * unit;
    layout.textRight = picture.x + picture.width - kSide * unit;
    // A character is 8 units wide. At 960 pixels the line runs 936 pixels between its sides, and
    // 936 / 16 holds 58 whole characters.
    layout.columns = std::max(0, (layout.textRight - layout.textLeft) / (8 * unit));
    layout.bar = ViewRect{layout.textLeft, layout.textY + (kTextHeight + kGap) * unit,
                          std::max(1, layout.textRight - layout.textLeft), kBarHeight * unit};
    return layout;
}

int barX(const TimelineLayout& layout, std::uint64_t tick, std::uint64_t endTick) {
    // Needs a bar at least one pixel wide, as layoutTimeline makes it; a width of 0 would wrap
    // round to a huge unsigned span.
    const auto span = static_cast<std::uint64_t>(layout.bar.width - 1);
    if (endTick == 0 || span == 0) return layout.bar.x;
    // Ticks past the end are held to the last column. With a span of 4 and 10 ticks, tick 3 lands
    // on column 12 / 10 = 1.
    const std::uint64_t column = std::min(tick, endTick) * span / endTick;
    return layout.bar.x + static_cast<int>(column);
}

std::uint64_t tickAtX(const TimelineLayout& layout, int x, std::uint64_t endTick) {
    const int span = layout.bar.width - 1;
    if (span <= 0) return 0;
    const auto column = static_cast<std::uint64_t>(std::clamp(x - layout.bar.x, 0, span));
    // The first tick the column shows (barX rounds down), so that barX of
    // the result is the column again.
    const auto columns = static_cast<std::uint64_t>(span);
    // Adding columns - 1 rounds the division up. With a span of 4 and 10 ticks, column 1 gives 13
    // / 4 = 3; tick 2 would still fall on column 0.
    return (column * endTick + columns - 1) / columns;
}

bool onBar(const TimelineLayout& layout, int x, int y) {
    // The slop widens the target at the left and right ends too, so a press just past an end
    // counts, and tickAtX then clamps it to that end.
    const int slop = kBarSlop * layout.unit;
    return x >= layout.bar.x - slop && x < layout.bar.x + layout.bar.width + slop &&
           y >= layout.bar.y - slop && y < layout.bar.y + layout.bar.height + slop;
}

TimelineTexts timelineTexts(const TheatreView& view, int columns) {
    const std::uint64_t total = view.timeline != nullptr ? view.timeline->endTick : 0;
    const std::string time = gameTimeText(view.tick) + " / " + gameTimeText(total);
    const std::string speed = theatreSpeedText(view.speedPercent);
    const std::string state = stateText(view);
    TimelineTexts texts;
    texts.left = "REPLAY  " + time + "  " + speed;
    if (!state.empty()) texts.left += "  " + state;
    texts.right = roundText(view, false);
    // Two blank columns must remain between the parts, but only when there is a right part. It
    // reads texts by reference, so each call measures the current wording.
    const auto fits = [&] {
        return static_cast<int>(texts.left.size() + texts.right.size()) +
                   (texts.right.empty() ? 0 : 2) <=
               columns;
    };
    if (fits()) return texts;
    // The short form saves the double spaces and the blanks round the slash. If that is still too
    // wide, the round and level are dropped and the left part stays.
    texts.left = "REPLAY " + gameTimeText(view.tick) + "/" + gameTimeText(total) + " " + speed;
    if (!state.empty()) texts.left += " " + state;
    texts.right = roundText(view, true);
    if (!fits()) texts.right.clear();
    return texts;
}

void drawText(OverlayCanvas& canvas, int x, int y, int unit, std::string_view text, Rgb colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::span<const std::uint8_t, 8> rows = glyph(static_cast<std::uint8_t>(text[i]));
        const int left = x + static_cast<int>(i) * 8 * unit;
        for (int row = 0; row < 8; ++row) {
            const unsigned bits = rows[static_cast<std::size_t>(row)];
            // Each run of dots in a row is one rectangle.
            int column = 0;
            while (column < 8) {
                // The highest bit is the leftmost dot. A row of 01101100 becomes two rectangles,
                // one from column 1 and one from column 4, each two dots wide.
                if ((bits & (0x80u >> column)) == 0) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < 8 && (bits & (0x80u >> column)) != 0) ++column;
                canvas.fill(
                    ViewRect{left + start * unit, y + row * unit, (column - start) * unit, unit},
                    colour);
            }
        }
    }
}

void TimelineOverlay::draw(OverlayCanvas& canvas) {
    // Computed even while the timeline is hidden, so layout() follows the picture's current size
    // at every draw.
    layout_ = layoutTimeline(canvas.picture());
    if (!view_.timelineShown) return;
    const TimelineLayout& layout = layout_;
    const int unit = layout.unit;
    canvas.fill(layout.band, kBandColour);

    const TimelineTexts texts = timelineTexts(view_, layout.columns);
    const std::string_view left = texts.left;
    // The state word after the time and speed stands out in its own colour.
    const std::string state = stateText(view_);
    // Relies on timelineTexts putting the state word last in both its long and short forms:
    // cutting the word's length off the end leaves the part in plain colour.
    const std::size_t plain = state.empty() ? left.size() : left.size() - state.size();
    drawText(canvas, layout.textLeft, layout.textY, unit, left.substr(0, plain), kTextColour);
    if (plain < left.size()) {
        drawText(canvas, layout.textLeft + static_cast<int>(plain) * 8 * unit, layout.textY, unit,
                 left.substr(plain), kStateColour);
    }
    // Counts back from the right edge, so the round and level end there whatever their length.
    const int rightX = layout.textRight - static_cast<int>(texts.right.size()) * 8 * unit;
    drawText(canvas, rightX, layout.textY, unit, texts.right, kTextColour);

    const ViewRect& bar = layout.bar;
    canvas.fill(bar, kBarColour);
    const std::uint64_t endTick = view_.timeline != nullptr ? view_.timeline->endTick : 0;
    const int head = barX(layout, view_.tick, endTick);
    // Stops just before the head's column, and at tick 0 has no width at all.
    canvas.fill(ViewRect{bar.x, bar.y, head - bar.x, bar.height}, kPlayedColour);
    if (view_.timeline != nullptr) {
        // Round starts across the whole bar and a little past it; crashes
        // across the bar alone.
        for (const TimelineMark& mark : view_.timeline->roundStarts) {
            canvas.fill(ViewRect{barX(layout, mark.tick, endTick), bar.y - unit, unit,
                                 bar.height + 2 * unit},
                        kRoundColour);
        }
        for (const TimelineMark& mark : view_.timeline->crashes) {
            canvas.fill(ViewRect{barX(layout, mark.tick, endTick), bar.y, unit, bar.height},
                        kCrashColour);
        }
    }
    // Painted last so that no mark hides it; two units wide, centred on the current column.
    canvas.fill(ViewRect{head - unit, bar.y - 2 * unit, 2 * unit, bar.height + 4 * unit},
                kHeadColour);
}

}  // namespace plix::desktop
