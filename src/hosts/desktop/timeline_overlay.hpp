// The replay viewer's timeline: a band over the bottom of the game's
// picture, drawn by the window alone (never into the game's screen), that
// says REPLAY, the game time played and the total, the speed, the round and
// level, whether the viewer is paused, seeking or at the end, and shows a
// bar of the whole recording with a mark at each round start and each crash.
//
// Its text is the PC's own 8 x 8 font, each dot a filled square. Everything
// is sized from the picture, so that it grows with the window: one unit is
// two thirds of a pixel of the game's screen, whole, at least one pixel.
//
// The layout (the band, the bar, a tick's place on the bar and the tick
// under a point) is plain arithmetic, kept apart from the drawing so it can
// be checked without a display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/desktop/overlay.hpp"
#include "hosts/desktop/view_layout.hpp"
#include "replay/replay_theatre.hpp"

namespace plix::desktop {

struct TimelineLayout {
    int unit = 1;      // physical pixels per unit
    ViewRect band;     // the whole timeline, along the picture's bottom
    ViewRect bar;      // the bar of the whole recording
    int textY = 0;     // the top of the text line
    int textLeft = 0;  // where the left text starts and the right text ends
    int textRight = 0;
    // Characters the text line holds.
    int columns = 0;
};

// The timeline over `picture` (in the drawable area's physical pixels).
TimelineLayout layoutTimeline(ViewRect picture);

// Where tick `tick` of a recording `endTick` ticks long falls on the bar:
// its first column at tick 0, its last at the end (and past it).
int barX(const TimelineLayout& layout, std::uint64_t tick, std::uint64_t endTick);

// The tick under column `x` of the bar (x outside the bar counts as its
// nearest end): the inverse of barX, to the nearest tick a column shows.
std::uint64_t tickAtX(const TimelineLayout& layout, int x, std::uint64_t endTick);

// Whether a press at (x, y) is on the bar: its height and a little around
// it, so that a thin bar is easy to hit.
bool onBar(const TimelineLayout& layout, int x, int y);

// The text line's two parts: on the left REPLAY, the time played and the
// total, the speed and what the viewer is doing; on the right the round and
// level (none before the first round). Where `columns` cannot hold both
// with room between them, the shorter forms are taken.
struct TimelineTexts {
    std::string left;
    std::string right;
};
TimelineTexts timelineTexts(const TheatreView& view, int columns);

// The timeline as an overlay: shown when the view it was last given says so.
class TimelineOverlay final : public Overlay {
  public:
    void setView(const TheatreView& view) { view_ = view; }
    const TheatreView& view() const { return view_; }
    // Where the bar was last drawn; none (zero width) before the first draw.
    const TimelineLayout& layout() const { return layout_; }

    void draw(OverlayCanvas& canvas) override;
    bool takeKey(const SDL_KeyboardEvent&) override { return false; }

  private:
    TheatreView view_;
    TimelineLayout layout_;
};

// Draws `text` in the PC font with its top-left corner at (x, y), each dot
// `unit` pixels square.
void drawText(OverlayCanvas& canvas, int x, int y, int unit, std::string_view text, Rgb colour);

}  // namespace plix::desktop
