// The recorder of a run: what decides it, written down line by line as it
// happens, into a byte sink, so that a killed run leaves a recording that
// replays up to its last flush. The lines are the recording format's
// (media/replay_file.hpp); when they go to the sink is this recorder's.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "machine/keyboard.hpp"
#include "machine/run_observer.hpp"
#include "media/byte_sink.hpp"
#include "media/replay_file.hpp"

namespace plix {

// A recorder: the run's observer, writing each event as it happens. It flushes at
// every round setup, at the end, and once kFlushTicks have passed since the
// last flush (looked at with every event and every Read key), so that a
// killed run leaves a valid recording up to its last flush.
//
// A recording holds at most `largestBytes` (what a replay reads): where the
// next line would leave no room for it, a comment line saying so ends the
// file instead, and nothing more is written. Such a recording replays as one
// cut short there, to its last event.
class ReplayWriter final : public RunObserver {
  public:
    // About 3 seconds of the note player's ticks.
    static constexpr std::uint64_t kFlushTicks = 1748;

    ReplayWriter(ByteSink& sink, const ReplayHeader& header,
                 std::uint64_t largestBytes = kLargestRecordingBytes);

    // The recording reached its size limit: the line it ends at (the
    // comment), from 1; nothing while it has not.
    std::optional<std::uint64_t> fullAtLine() const { return fullAtLine_; }
    std::uint64_t largestBytes() const { return largestBytes_; }

    void keyArrived(Key key, std::uint64_t tick) override;
    void breakArrived(std::uint64_t tick) override;
    // Hands what is held back on to the file once kFlushTicks have passed.
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override;
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override;
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override;
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override;
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override;
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override;

  private:
    void line(const std::string& text, std::uint64_t tick, bool flushNow);

    ByteSink& sink_;
    std::uint64_t largestBytes_;
    std::uint64_t written_ = 0;
    std::uint64_t lines_ = 0;
    std::optional<std::uint64_t> fullAtLine_;
    // The comment line that ends a recording at its size limit.
    std::string closing_;
    // The arrival ticks of the keys in the keyboard buffer, oldest first.
    std::deque<std::uint64_t> pressTicks_;
    std::optional<std::uint64_t> breakTick_;
    std::uint64_t lastFlushTick_ = 0;
    bool heldBack_ = false;  // lines written since the last flush
};

}  // namespace plix
