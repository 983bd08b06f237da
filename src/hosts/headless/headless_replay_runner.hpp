// The recording's runs for the replay viewer, on the headless host's
// virtual clock at the machine model's pace (the window's), at the
// recorded speed.
#pragma once

#include <memory>

#include "hosts/headless/headless.hpp"
#include "media/replay_file.hpp"
#include "replay/replay_runner.hpp"

namespace plix {

// The clock a viewer runs `replay` on: `base`'s sound and outputs, machine
// pacing at the recording's speed.
HeadlessConfig viewerClock(const RunConfig& base, const Replay& replay);

class HeadlessReplayRunner final : public ReplayRunner {
  public:
    // `config`'s trace and screenshot, if any, are the first run's (the
    // viewer's scan, which runs the recording to its end): the same bytes
    // as a headless replay's on the same clock. `replay` must outlive the
    // runner.
    HeadlessReplayRunner(const HeadlessConfig& config, const Replay& replay);
    ~HeadlessReplayRunner();
    HeadlessReplayRunner(const HeadlessReplayRunner&) = delete;
    HeadlessReplayRunner& operator=(const HeadlessReplayRunner&) = delete;

    ReplayRunEnd run(ReplayStage& stage) override;
    const Screen& lastScreen() const override;

  private:
    struct Run;
    HeadlessConfig config_;
    const Replay& replay_;
    bool outputsMade_ = false;
    // The last run, kept until the next, so that its screen stays shown.
    std::unique_ptr<Run> last_;
};

}  // namespace plix
