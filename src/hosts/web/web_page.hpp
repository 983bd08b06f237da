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
}
