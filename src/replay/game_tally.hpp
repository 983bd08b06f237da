// The player's games of a run, as the records count them (shared/records.hpp):
// an observer in front of whatever else watches the run (the recorder), which
// hears everything the run emits from it, unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/run_observer.hpp"
#include "shared/records.hpp"

namespace plix {

class GameTally final : public RunObserver {
  public:
    // Everything the run emits goes on to `next`, if any.
    void forwardTo(RunObserver* next) { next_ = next; }

    // The player's games that have ended, in the order they were played.
    const std::vector<PlayedGame>& games() const { return games_; }

    void keyArrived(Key key, std::uint64_t tick) override;
    void breakArrived(std::uint64_t tick) override;
    void readKeyStarts(std::uint64_t call, std::uint64_t tick) override;
    void keyRead(std::uint64_t call, Key key, std::uint64_t tick) override;
    void breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) override;
    void timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) override;
    void roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) override;
    void runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) override;
    void frameEnded(std::uint64_t tick) override;
    void keyWaitFoundNothing(std::uint64_t tick) override;
    void gameStarted(bool demo, std::uint64_t tick) override;
    void roundEnded(bool won, std::uint64_t tick) override;

  private:
    void endGame();

    RunObserver* next_ = nullptr;
    // A game of the player's is on; it counts once its first round is set up.
    bool playing_ = false;
    std::optional<PlayedGame> game_;
    std::vector<PlayedGame> games_;
};

}  // namespace plix
