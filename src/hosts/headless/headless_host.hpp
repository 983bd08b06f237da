// The headless backend's Host: a virtual clock in ticks of the note player
// that moves only where the rules of the pacing let time pass, the key
// script delivered on that clock, and (when sound is recorded) the square
// wave rendered tick by tick as the clock moves, straight into its WAV file.
//
// Nothing here reads the OS clock or sleeps: a run is a pure function of its
// options and its key script.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "hosts/headless/key_script.hpp"
#include "machine/host.hpp"
#include "machine/machine.hpp"
#include "machine/synth.hpp"
#include "media/gif.hpp"
#include "media/wav.hpp"
#include "replay/replay_player.hpp"
#include "replay/replay_steps.hpp"

namespace plix {

// A replay's key script: its recorded arrivals, each at its tick, at which
// the clock wakes.
KeyScript replayArrivalScript(const Replay& replay);
// Whether a replay under `config` runs on the clock `replay` was recorded
// on (a headless recording at the same pacing and speed): then its ticks
// are part of what the replay proves.
bool ticksAreTheRecordings(const HeadlessConfig& config, const Replay& replay);

class HeadlessHost final : public Host, public ReplayClock, public ReplaySoundSwitch {
  public:
    // Uses the pacing, speed, start time, stop-after-plays and volume of
    // `options`; records sound when it has a sink for the WAV file.
    HeadlessHost(const HeadlessConfig& options, KeyScript script);

    // Enters the keys due before the program's first read (tick 0 and @0).
    void start(KeyInput& keys);

    std::uint64_t now() override { return now_; }
    std::int64_t timeOfDayHundredths() override;
    void waitForNotePlayer(MachinePort machine) override;
    void keyWaitFoundNothing(MachinePort machine) override;
    void playReturned(MachinePort machine) override;
    void catchUp(MachinePort machine) override;

    // A replay: the script holds its recorded arrivals, the ticks at which
    // the clock wakes (each told to `player`, which enters the keys itself
    // and stops the run where the recording stopped).
    void attachReplay(ReplayPlayer& player, Machine& machine) {
        replay_ = &player;
        machine_ = &machine;
        updateNeedsCatchUp();
    }
    // The player's break taken by a queue entry arrived during its wait.
    void advanceTo(std::uint64_t tick) override;

    // A replay watched as it goes: its sound from now on into `sink` (null:
    // none), rendered at the volume and speaker of the host's options. Not
    // for a run that records its sound into a WAV file.
    void soundInto(SampleSink* sink) override;

    // One end of the span the outputs cover: a tick, or (`event` from 1) the
    // event-th round setup as a start, the event-th frame's end as an end.
    struct SpanEdge {
        std::uint64_t tick = 0;
        std::uint64_t event = 0;
    };
    // Before start: the trace, sound, GIF and screenshot cover only the
    // span from `from` to `to` (none: the run's end). The GIF samples
    // `screen` every 2 hundredths of game time from the span's start.
    void setSpan(SpanEdge from, std::optional<SpanEdge> to, GifWriter* gif, ByteSink* screenshot,
                 const Screen& screen);
    bool spanOpen() const { return span_ == SpanPhase::Open; }
    // A round set up, a frame ended: the span may open or close there.
    void roundSeen();
    void frameSeen();
    // The run is over: the span closes if it has not. True when the run
    // ended before the span's end (or start) came.
    bool endSpan();

    // The run ends right after the next Play returns or at the next key
    // wait that finds no key, as --stop-after-plays and an idle end do.
    void stopSoon() { stopSoon_ = true; }

    bool recordsSound() const { return wav_.has_value(); }
    // Ends the WAV file of the sound from tick 0 to now: its header gets its sizes.
    void finishSound();

  private:
    // The replay's machine as it stands now, for a call the replay player
    // made the machine's time and counts move in (a break's arrival, a key
    // wait passed over).
    MachinePort replayPort();
    // catchUp does something only for a replay or under machine pacing.
    void updateNeedsCatchUp() { setNeedsCatchUp(replay_ != nullptr || pacing_ == Pacing::Machine); }
    // Play's wait with everything that may happen during it.
    [[gnu::noinline]] void waitInFull(MachinePort machine);
    // Turns the machine time charged since the last catch-up into ticks;
    // true when the clock moved.
    bool catchUpMachineTime(MachinePort machine);
    // Moves the clock forward to `target`, stopping at each due tick line to
    // enter its key. With `returnOnKey`, returns right after the first key
    // entered. True when a key entered.
    bool advanceTo(MachinePort machine, std::uint64_t target, bool returnOnKey);
    void advanceNotePlayer(NoteQueue& notes, std::uint64_t ticks);
    // Enters every line that is due now (at `plays` Plays so far), in file
    // order; true when any did.
    bool enterDueKeys(KeyInput& keys, std::uint64_t plays);
    // The same once the first line may be due: every line due, in file order.
    [[gnu::noinline]] bool enterDueLines(KeyInput& keys, std::uint64_t plays);
    // Enters the next line's key and drops the line.
    void enterNext(KeyInput& keys);
    // Copies where the first line falls due into dueTick_ and duePlays_.
    void noteFirstLine();

    enum class SpanPhase { None, Before, Open, Closed };
    void openSpan();
    void closeSpan();
    // The screen samples due before tick `before`, of the screen as it stands.
    void sampleUntil(std::uint64_t before);
    // The tick the clock stops at for the span (UINT64_MAX: none).
    std::uint64_t spanStop() const;
    void makeSynth();

    SpanPhase span_ = SpanPhase::None;
    SpanEdge from_;
    std::optional<SpanEdge> to_;
    GifWriter* gif_ = nullptr;
    ByteSink* spanScreenshot_ = nullptr;
    const Screen* screen_ = nullptr;
    std::uint64_t spanStart_ = 0;
    std::uint64_t samples_ = 0;  // GIF samples taken
    std::uint64_t roundsSeen_ = 0;
    std::uint64_t framesSeen_ = 0;

    Pacing pacing_;
    std::uint64_t speedPercent_;
    std::int64_t startHundredths_;
    std::uint64_t stopAfterPlays_;
    // The lines not yet due, the next one first: a line is dropped as soon
    // as its key is in, so a long script's memory goes as the run goes.
    std::deque<KeyLine> lines_;
    std::uint64_t keysEntered_ = 0;
    // Where the first line falls due, so that the clock and each Play look
    // with one compare: the tick of a tick line, the Play count of a line
    // after Plays, UINT64_MAX in the other field and in both once every line
    // is in. Only the first line can be due (lines fall due in file order),
    // and noteFirstLine runs whenever the first line changes.
    std::uint64_t dueTick_ = UINT64_MAX;
    std::uint64_t duePlays_ = UINT64_MAX;

    std::uint64_t now_ = 0;
    // Machine time already turned into ticks, and what was left over below
    // one tick, in units of 1 / (speed x 2048 x 10^9) of a tick, so that
    // rounding never accumulates.
    std::uint64_t caughtUpNanos_ = 0;
    std::uint64_t tickRemainder_ = 0;

    // The sound goes to the file a piece at a time, so memory stays the same
    // however far the clock moves at once. Once the file is full, the note
    // player goes on without the synthesiser.
    std::optional<WavWriter> wav_;
    std::optional<Synth> synth_;
    SampleSink* live_ = nullptr;
    int volumePercent_;
    Speaker speaker_;
    std::vector<std::int16_t> piece_;

    ReplayPlayer* replay_ = nullptr;
    Machine* machine_ = nullptr;
    bool stopSoon_ = false;
};

}  // namespace plix
