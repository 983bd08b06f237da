// What keeps the game's pace in a run.
#pragma once

namespace plix {

// Machine: the cost model of the original machine (pacing.hpp) sets the pace,
// and where it is faster than the sound, the note queue does. Queue: time
// passes only while the note queue is full or a key wait finds no key, so a
// run is as short as the sound allows (headless runs only).
enum class Pacing { Machine, Queue };

}  // namespace plix
