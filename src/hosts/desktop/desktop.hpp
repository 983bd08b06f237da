// The game in a window, with sound and keyboard: what plix3d runs without --headless.
#pragma once

#include "cli/options.hpp"

namespace plix {

// Runs the program in a window until it ends; returns the exit status:
// 0 when the program ends or the window is closed, 1 after a fatal error
// stop, 2 when no window can be opened or an option cannot be honoured.
int runDesktop(const Options& options);

}  // namespace plix
