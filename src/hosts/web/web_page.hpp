// What the game's WebAssembly build asks of its page (web_library.js hands
// each call to the page's script): the clock, the time of day, the sound
// output, the picture, the keys and the trace.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Milliseconds on the page's game clock: its steady clock (performance.now())
// less the time the page spent paused.
double plix_page_now_ms();
// Hands the thread to the browser for about `millis` (under Asyncify: the
// game's stack is put aside until the page wakes it); while the page is
// paused, until it resumes.
void plix_page_sleep(int millis);
// The game waits for a key (the end-of-round and match-end waits).
void plix_page_key_wait();
// Hundredths of a second since local midnight.
double plix_page_time_of_day();
// Samples per second of the page's sound output: 48000 once it plays, 0 without one.
int plix_page_audio_rate();
// The next `count` samples of the sound, mono 16-bit.
void plix_page_audio_push(const std::int16_t* samples, int count);
// Shows the 320 x 200 screen, four bytes (red, green, blue, alpha) per pixel.
void plix_page_present(const std::uint8_t* rgba);
// The oldest key press the page holds (as encodeKeyDown made it), or -1.
int plix_page_next_key();
// Where the game is: 0 at a start-up (the title screen and its level
// choice follow), 1 when a round is set up (a match is on).
void plix_page_stage(int stage);
// One line of the run's trace.
void plix_page_trace(const char* line, int length);
// Why the run stopped (a fatal error stop): the page shows it over the screen.
void plix_page_stopped(const char* message);
// A line of the program's own about the run (what was wrong with a replay
// file, where a replay differed from its recording): the page shows it on
// its end page.
void plix_page_note(const char* line);
// The next bytes of the run's recording, as they are written: the page
// keeps them all for its "Download replay" link.
void plix_page_record(const std::uint8_t* bytes, int count);

// The replay viewer's calls (page_viewer.hpp).
// The oldest of the viewer's inputs the page holds (decodeViewerInput), or -1.
int plix_page_viewer_next();
// The recording's timeline, once before the first view: its length in
// ticks, the tick of each round start and of each crash.
void plix_page_viewer_marks(double endTick, const std::uint32_t* roundTicks, int rounds,
                            const std::uint32_t* crashTicks, int crashes);
// What the timeline shows now: the step and the tick played, the round and level (0
// before the first round), the speed in percent (0: as fast as it goes),
// `flags` (1 paused, 2 seeking, 4 at the end, 8 the timeline shown), and
// the time played, the total and the speed as the viewer says them.
void plix_page_viewer_view(double step, double tick, int round, int level, int speedPercent,
                           int flags, const char* played, const char* total, const char* speed);
// Drops the samples the sound output holds and has not yet played.
void plix_page_audio_drop();
// The viewer's clip (plix_web_clip): the `count` bytes of its animated GIF.
void plix_page_clip(const std::uint8_t* bytes, int count);
}
