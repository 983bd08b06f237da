// The replay viewer's rules, whatever window or page it runs in: a
// recording scanned once, then played at a chosen speed with its sound at
// the game's own pace, paused, stepped frame by frame, and sought to any
// moment by running it from its start on the virtual clock (ReplayRunner)
// to the step wanted, then on from there.
//
// The viewer's frontend (the window, the page) gives it a steady clock, the
// viewer's input, a place to show the screen and the timeline, and the
// sound; it draws the timeline from the view, never into the game's screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/screen.hpp"
#include "machine/synth.hpp"
#include "replay/replay_runner.hpp"
#include "replay/replay_steps.hpp"
#include "replay/replay_timeline.hpp"
#include "replay/run_report.hpp"

namespace plix {

// What the viewer can be asked to do.
enum class TheatreAction : std::uint8_t {
    PlayPause,
    FrameBack,     // one step back (a frame in a round), and pause
    FrameForward,  // one step on, and pause
    Back,          // 5 s back
    Forward,       // 5 s on
    LongBack,      // 30 s back
    LongForward,   // 30 s on
    ToStart,
    ToEnd,
    PreviousRound,  // the start of the round before the one under way
    NextRound,
    NextCrash,
    Slower,
    Faster,
    Leave,  // Esc
    Close,  // the window closed
};

// The speeds, slowest first, in percent of the game's own; 0 is as fast as
// it goes. Sound plays at 100 alone.
inline constexpr std::array<int, 7> kTheatreSpeeds{25, 50, 100, 200, 400, 800, 0};
// "1/4x", "1/2x", "1x", "2x" ... "max".
std::string theatreSpeedText(int speedPercent);

// How long the timeline stays after the viewer's last key, while playing.
inline constexpr std::uint64_t kTimelineLingerNanos = 2'000'000'000;

// What the frontend shows over the picture.
struct TheatreView {
    std::uint64_t step = 0;
    std::uint64_t tick = 0;
    int round = 0;
    int level = 0;
    int speedPercent = 100;  // 0: as fast as it goes
    bool paused = false;
    bool seeking = false;
    bool atEnd = false;
    // The timeline is shown: paused, seeking, at the end, or within
    // kTimelineLingerNanos of a key.
    bool timelineShown = true;
    const ReplayTimeline* timeline = nullptr;
};

class ReplayTheatre;

class TheatreFrontend {
  public:
    // Steady time, in nanoseconds.
    virtual std::uint64_t nanos() const = 0;
    // Takes the viewer's input, waiting up to `waitNanos` for some (0: only
    // what has come), and hands each action to `theatre` (act, seekToTick).
    // A closed window is the action Close.
    virtual void takeInput(ReplayTheatre& theatre, std::uint64_t waitNanos) = 0;
    // Shows the screen, and over it the timeline when the view says so.
    virtual void show(const Screen& screen, const TheatreView& view) = 0;
    // True when the shown picture was lost (a resize, an exposure) and
    // must be shown again even where nothing changed.
    virtual bool stale() const = 0;
    // One refresh of the display: shown at most once a refresh.
    virtual std::uint64_t refreshNanos() const = 0;
    // Where the run's samples go at the game's own pace; null: no sound.
    virtual SampleSink* sound() = 0;
    // What the sound holds queued is no longer what comes next (a seek, a
    // new speed): it is dropped.
    virtual void dropSound() = 0;
    // Paused: the sound holds where it is; then goes on.
    virtual void holdSound(bool held) = 0;

  protected:
    ~TheatreFrontend() = default;
};

class ReplayTheatre final : private ReplayStage {
  public:
    // `speedPercent`: the speed it starts at (the nearest of kTheatreSpeeds).
    ReplayTheatre(ReplayRunner& runner, TheatreFrontend& frontend, int speedPercent = 100);

    // Scans the recording, then shows it from its start until the viewer
    // leaves or the window closes. The report: how the recording's run
    // ended and whether the viewer saw it agree with its recording to the
    // end; its first difference wherever one was found.
    RunReport run();

    // From the frontend's takeInput.
    void act(TheatreAction action);
    // The mouse on the timeline's bar: the moment at tick `tick`.
    void seekToTick(std::uint64_t tick);

    const TheatreView& view() const { return view_; }
    const ReplayTimeline& timeline() const { return scan_.timeline(); }

    // The step a run has come to last (for tests).
    const ReplayStep& position() const { return position_; }
    // Seeks to step `step` and holds there, paused (for tests and tools: no
    // frontend input needed).
    void seekToStep(std::uint64_t step);

  private:
    StageCue atStep(const ReplayStep& step, const Screen& screen) override;
    void seekTo(std::uint64_t step);
    // Holds the run at the end, or paused, until an action moves it.
    void holdAtEnd(const Screen& screen);
    void restartClock(std::uint64_t tick);
    std::uint64_t dueNanos(std::uint64_t tick) const;
    void updateView();
    void showIfDue(const Screen& screen, bool force);
    int speed() const { return kTheatreSpeeds[speedIndex_]; }

    ReplayRunner& runner_;
    TheatreFrontend& frontend_;
    TimelineScan scan_;
    ReplayStep position_;
    TheatreView view_;
    std::optional<std::uint64_t> target_;
    std::size_t speedIndex_ = 2;
    bool paused_ = false;
    bool atEnd_ = false;
    bool leaving_ = false;
    bool closed_ = false;
    // A run that went to the recording's end with every checkpoint agreeing.
    bool reachedEnd_ = false;
    bool changed_ = true;
    std::uint64_t originNanos_ = 0;
    std::uint64_t originTick_ = 0;
    std::uint64_t lastShowNanos_ = 0;
    std::uint64_t lastShownStep_ = 0;
    std::uint64_t lastInputNanos_ = 0;
    std::uint64_t lastActNanos_ = 0;
    bool shownOnce_ = false;
    bool lastTimelineShown_ = false;
    std::uint64_t lastShownSecond_ = 0;
    // The run waits for its step's moment; the step before was at previousTick_.
    bool waiting_ = false;
    std::uint64_t previousTick_ = 0;
};

}  // namespace plix
