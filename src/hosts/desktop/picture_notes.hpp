// The window's short notes over the game's picture: what the game is doing
// ("PAUSED", the wait between rounds) for as long as it does it, and brief
// notes that lapse (the volume, where a screenshot went, no sound device).
// The title bar says much the same, but full screen hides it.
//
// The notes are drawn by the window alone, after the game's screen and any
// layer over it (never into the game's screen), so traces, screenshots and
// recordings stay the game's. They sit in a small box at the top of the
// picture, where they hide little (the replay viewer's timeline owns the
// bottom), in the PC's 8 x 8 font and the game's colours, sized as the
// timeline is: one unit is two thirds of a pixel of the game's screen,
// whole, at least one pixel.
//
// The layout and the texts are plain arithmetic and strings, kept apart
// from the drawing so they can be checked without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/desktop/overlay.hpp"
#include "hosts/desktop/screenshots.hpp"
#include "hosts/desktop/view_layout.hpp"

namespace plix::desktop {

// The state notes, shown while the state lasts.
inline constexpr std::string_view kPausedNote = "PAUSED";
inline constexpr std::string_view kWaitNote = "SPACE next round · ESC end";
// Shown once the sound is found to play on no device.
inline constexpr std::string_view kNoSoundNote = "no sound device";

// The volume note: "volume 40 %", at 0 how to bring the sound back, and
// "sound on" when Ctrl+M has brought it back.
std::string volumeNote(int percent, bool broughtBack);

// Where a screenshot went, over the picture: its folder, then each file
// saved (both when a larger one was saved too), or why there is none.
std::vector<std::string> screenshotNote(const SavedShot& shot);
// The same in the title bar's one line: the files' names alone.
std::string screenshotTitle(const SavedShot& shot);

// `text` (UTF-8) in the characters the PC font draws, one byte each: ASCII
// as it is, the middle dot as its code (250), an accented letter as its
// plain one, any other character (and a control character) as "?".
std::string pcText(std::string_view text);

// `text` (one byte a character) in rows of at most `columns` characters,
// broken after a space (which is dropped) or a slash where one falls in
// the row, otherwise within a word. None where `columns` holds nothing.
std::vector<std::string> wrapNote(std::string_view text, int columns);

struct NotesLayout {
    int unit = 1;  // physical pixels per dot of the font
    // The box behind the rows, framed; zero size when there is nothing to show.
    ViewRect box;
    int textX = 0;  // where every row's text starts
    int textY = 0;  // the top of the first row
    int rowHeight = 0;
    // The rows shown, in the PC's characters, each within the box.
    std::vector<std::string> rows;
};

// The box for `notes` (UTF-8, one note a line, wrapped to the picture's
// width) over `picture`, centred at its top. Rows past a third of the
// picture's height are left out.
NotesLayout layoutNotes(ViewRect picture, const std::vector<std::string>& notes);

// Draws the box and its rows.
void drawNotes(OverlayCanvas& canvas, const NotesLayout& layout);

// What the notes say now: the state, and the brief notes, each until it lapses.
class PictureNotes {
  public:
    // How long a brief note stays.
    static constexpr std::uint64_t kLapseNanos = 2'000'000'000;
    // A brief note takes the place of the one of its kind.
    enum class Kind { Volume, Screenshot, Sound, Other };

    // The state note (empty: none). True when it changed.
    bool setState(std::string_view state);
    const std::string& state() const { return state_; }
    // Shows `lines` from `nowNanos` for kLapseNanos.
    void show(Kind kind, std::vector<std::string> lines, std::uint64_t nowNanos);
    // Drops the notes lapsed by `nowNanos`: true when one was.
    bool lapse(std::uint64_t nowNanos);
    // What the picture shows, top to bottom: the state, then the brief
    // notes, oldest first.
    std::vector<std::string> lines() const;
    bool empty() const { return state_.empty() && notes_.empty(); }

  private:
    struct Note {
        Kind kind;
        std::vector<std::string> lines;
        std::uint64_t endsNanos;
    };
    std::string state_;
    std::vector<Note> notes_;
};

// A layer that draws `under` (null: none), then the notes over it: the
// window's one layer while notes show. It takes no keys: `under` has its
// keys through the event pump as before.
class NotesOver final : public Overlay {
  public:
    NotesOver(Overlay* under, const std::vector<std::string>& notes)
        : under_(under), notes_(notes) {}
    void draw(OverlayCanvas& canvas) override;
    bool takeKey(const SDL_KeyboardEvent&) override { return false; }

  private:
    Overlay* under_;
    const std::vector<std::string>& notes_;
};

// How many pictures a second the window draws: counted over each whole
// second of the program's clock, "60 fps"; empty before the first second.
class FrameRate {
  public:
    void presented(std::uint64_t nowNanos);
    const std::string& text() const { return text_; }

  private:
    std::uint64_t secondStartNanos_ = 0;
    int count_ = 0;
    bool started_ = false;
    std::string text_;
};

// A short text in the picture's top right corner, over the layer beneath,
// in the notes' look; it takes no keys.
class CornerText final : public Overlay {
  public:
    CornerText(Overlay* under, const std::string& text) : under_(under), text_(text) {}
    void draw(OverlayCanvas& canvas) override;
    bool takeKey(const SDL_KeyboardEvent&) override { return false; }

  private:
    Overlay* under_;
    const std::string& text_;
};

}  // namespace plix::desktop
