// The machine model: what each service call would have cost on the original
// machine, in nanoseconds of machine time. Every cost in the program comes
// from here.
//
// Why there is a model. The game has no clock of its own. With sound on,
// Play waits while 256 entries are queued, and that is its only brake; with
// sound off, and with sound on until the queue has filled, nothing holds it
// back. The original machine was slow enough that this did not matter: a
// frame of round 1 took longer to draw than its frame tone takes to sound.
// A modern CPU draws a frame in microseconds, so the platform charges every
// call the time it took there, and the game thread runs only as fast as that
// time allows.
//
// The model. A screen call costs kScreenCallNanos, the statement overhead of
// the original program; a drawing call adds kPixelWriteNanos for every pixel
// it writes (lines, boxes, set pixel, character cells, put block); Read pixel
// adds kReadPixelNanos and is the dearest single-pixel call, as it was.
// Clearing, scrolling, mode switches and copy block cost the call alone (the
// comments in screen.cpp say why). Read key and Play cost kReadKeyNanos and
// kPlayCallNanos. The occlusion scans and the slow-wall delays are runs of
// pixel reads, so the delays cost time in proportion to their reads: F10
// (fast walls) drops them, and the player's step becomes faster as well as
// a whole cell long.
//
// Who applies it. The screen and the machine add the costs up as machine
// time, and the clocks meet only at Read key, at Play and at the waits: Read
// key and Play call their host's catch-up once kCatchUpNanos or more has
// passed since the last one, and each wait (a full note queue, a key wait)
// lets the real or virtual clock run. Screen calls never catch up, so a
// stretch of pure screen work is caught up in one piece at the next Read key
// or Play: at --speed 100 one frame of a round is a few tens of milliseconds
// of machine time between two catch-ups, start-up with the title screen about
// 0.15 s, and the drawing of a round's arena up to half a second. (Catching
// up inside them would move the keys of headless machine-pacing runs.) The
// window sleeps until the steady clock reaches the machine time, scaled by
// --speed, taking its events and presenting meanwhile; after a real wait it
// starts counting again from the moment the wait ended.
// `--headless --pacing machine` advances its virtual clock by the same
// machine time instead, so its traces show the windowed game's timing. The
// note queue's capacity and blocking rule are untouched: where the model runs
// faster than the sound (a high --speed, level 3), the sound paces the game,
// as on a fast machine of the period.
//
// Calibration. The values below put the game at a pace a person can play,
// measured with tools/measure_pacing.py on headless machine pacing at
// --speed 100 (sound on, no keys, medians over 12 start times):
//   the attract countdown, from the finished title screen to the first demo
//   frame, 14.6 s (2100 silent passes of one key read and two 64 x 8 puts,
//   then 400 passes that fill the note queue and wait on it);
//   round 1, normal wall speed: Beginners 19.2 frames/s, 9.6 cells/s;
//   Average 29.5 frames/s, 14.7 cells/s; Suicidal (fast walls from the
//   start) 81.5 frames/s and cells/s; Average after F10 39.6 cells/s.
// The countdown rests mostly on kPixelWriteNanos and kScreenCallNanos, the
// frames mostly on kScreenCallNanos + kReadPixelNanos (a round-1 frame at
// Average makes about 84 pixel reads). Re-run the tool after changing any
// value.
#pragma once

#include <cstdint>

namespace plix::pacing {

// Fixed cost of any screen call (statement overhead of the original program).
inline constexpr std::uint64_t kScreenCallNanos = 300'000;
// Read pixel: the dearest single-pixel operation, charged on top of the call.
inline constexpr std::uint64_t kReadPixelNanos = 70'000;
// Each pixel a drawing operation writes (lines, boxes, put block, text).
inline constexpr std::uint64_t kPixelWriteNanos = 4'000;
// Read key and Play: the keyboard poll and the music call themselves.
inline constexpr std::uint64_t kReadKeyNanos = 300'000;
inline constexpr std::uint64_t kPlayCallNanos = 300'000;
// Read key and Play catch up with the real or virtual clock once this much
// machine time has passed since the last catch-up.
inline constexpr std::uint64_t kCatchUpNanos = 1'000'000;

}  // namespace plix::pacing
