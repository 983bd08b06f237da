// Runs of one recording from its start, on a virtual clock, with no
// drawing and no sound unless the watcher asks for it: what the replay
// viewer seeks with. A host that keeps a virtual clock implements it; the
// viewer, whatever its window, only drives it.
#pragma once

#include "machine/screen.hpp"
#include "replay/replay_steps.hpp"
#include "replay/run_report.hpp"

namespace plix {

// How one run of the recording ended.
struct ReplayRunEnd {
    // The run's report: how the program ended, the replay's first
    // difference, its notes. Not the recording's when the stage stopped it.
    RunReport report;
    bool stoppedByStage = false;
    // The last step the run came to, and the screen as it ended.
    ReplayStep last;
};

class ReplayRunner {
  public:
    // Runs the recording from its start, handing every step to `stage`,
    // until the run ends or the stage stops it; then `finish` sees the
    // screen as the run left it (the viewer holds it at the end), before
    // the run's machine goes away.
    virtual ReplayRunEnd run(ReplayStage& stage) = 0;
    // The screen at the end of the last run.
    virtual const Screen& lastScreen() const = 0;

  protected:
    ~ReplayRunner() = default;
};

}  // namespace plix
