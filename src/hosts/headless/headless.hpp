// The headless run: the whole game on a virtual clock, with no window, no
// audio device and no waiting, writing only the outputs its options ask for.
#pragma once

#include "cli/options.hpp"

namespace plix {

// Runs the program as `options` say and returns the exit status: 0 when it
// ended or a stop fired, 1 after a fatal error stop or the break ending,
// 2 for a key script or output file that is no good (one line on stderr).
int runHeadless(const Options& options);

}  // namespace plix
