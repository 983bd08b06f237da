// The replay viewer's rules on the headless clock: a seek lands on the very
// screen a plain run shows at that step, backwards and forwards, in a
// recording cut short or stopped mid-round as in a whole one; a difference
// is found whether the viewer plays or seeks through it; the speeds pace
// the whole recording; the end says what the viewer saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_replay_runner.hpp"
#include "machine/clock.hpp"
#include "machine/run_observer.hpp"
#include "media/png.hpp"
#include "media/replay_file.hpp"
#include "replay/replay_theatre.hpp"
#include "support/memory_sink.hpp"
#include "support/parsed_replay.hpp"

namespace plix {
namespace {

using testing::MemorySink;

constexpr const char* kLevelUpKeys = PLIX_GOLDEN_DIR "/beginners-level-up/keys";

std::string record(HeadlessConfig config) {
    MemorySink recording;
    config.record = &recording;
    config.programVersion = "test";
    runHeadless(config);
    return recording.text();
}

HeadlessConfig levelUpRun() {
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.keysPath = kLevelUpKeys;
    return config;
}

Replay parsed(const std::string& text) {
    return testing::parsedReplay(text);
}

// What a step shows: where it is and the screen there.
struct Seen {
    std::uint64_t step = 0, tick = 0, reads = 0, plays = 0;
    int round = 0, level = 0;
    std::uint64_t checksum = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const ReplayStep& step, const Screen& screen) {
    return {step.index,
            step.tick,
            step.reads,
            step.plays,
            step.round,
            step.level,
            screenChecksum(screen.pixels())};
}

// A plain run of the recording from its start to step `target`, with no
// viewer: what the step is.
class StopAt final : public ReplayStage {
  public:
    explicit StopAt(std::uint64_t target) : target_(target) {}
    StageCue atStep(const ReplayStep& step, const Screen& screen) override {
        last = seen(step, screen);
        return {step.index >= target_, nullptr};
    }
    Seen last;

  private:
    std::uint64_t target_;
};

Seen plainRunTo(const Replay& replay, std::uint64_t step) {
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    StopAt stage(step);
    runner.run(stage);
    return stage.last;
}

// The viewer's frontend on a virtual clock: waiting lets the clock run,
// and each time the viewer looks at its input it takes the next action of
// the script (once a seek is over); with the script done, it leaves.
class ScriptedFrontend final : public TheatreFrontend {
  public:
    using Action = std::function<void(ReplayTheatre&, ScriptedFrontend&)>;
    std::deque<Action> script;
    std::uint64_t clock = 0;
    Seen shown;
    TheatreView view;
    std::vector<Seen> captured;
    // With the script done, leave only once the end is reached.
    bool leaveAtEndOnly = false;

    std::uint64_t nanos() const override { return clock; }
    void takeInput(ReplayTheatre& theatre, std::uint64_t waitNanos) override {
        // Input may come in any wait: a long one is looked at every 100 ms.
        clock += std::min<std::uint64_t>(waitNanos, 100'000'000) + 1;
        if (theatre.view().seeking) return;
        if (script.empty() && leaveAtEndOnly && !theatre.view().atEnd) return;
        if (script.empty()) {
            theatre.act(TheatreAction::Leave);
            return;
        }
        Action next = std::move(script.front());
        script.pop_front();
        next(theatre, *this);
    }
    void show(const Screen& screen, const TheatreView& shownView) override {
        view = shownView;
        shown = {shownView.step,
                 shownView.tick,
                 0,
                 0,
                 shownView.round,
                 shownView.level,
                 screenChecksum(screen.pixels())};
        screenPng = encodePng(screen);
    }
    bool stale() const override { return false; }
    std::uint64_t refreshNanos() const override { return 16'000'000; }
    SampleSink* sound() override { return nullptr; }
    void dropSound() override {}
    void holdSound(bool) override {}
    std::vector<std::uint8_t> screenPng;
};

// Script steps.
ScriptedFrontend::Action seekTo(std::uint64_t step) {
    return [step](ReplayTheatre& theatre, ScriptedFrontend&) { theatre.seekToStep(step); };
}
ScriptedFrontend::Action act(TheatreAction action) {
    return [action](ReplayTheatre& theatre, ScriptedFrontend&) { theatre.act(action); };
}
// Writes down where the viewer stands and what it shows.
ScriptedFrontend::Action capture() {
    return [](ReplayTheatre& theatre, ScriptedFrontend& frontend) {
        Seen here = frontend.shown;
        here.reads = theatre.position().reads;
        here.plays = theatre.position().plays;
        frontend.captured.push_back(here);
    };
}

struct Viewing {
    RunReport report;
    std::vector<Seen> captured;
    ReplayTimeline timeline;
    std::uint64_t nanos = 0;
};

Viewing view(const Replay& replay, std::deque<ScriptedFrontend::Action> script,
             int speedPercent = 100) {
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    ScriptedFrontend frontend;
    frontend.script = std::move(script);
    ReplayTheatre theatre(runner, frontend, speedPercent);
    Viewing out;
    out.report = theatre.run();
    out.captured = frontend.captured;
    out.timeline = theatre.timeline();
    out.nanos = frontend.clock;
    return out;
}

ReplayTimeline scan(const Replay& replay) {
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    TimelineScan stage;
    runner.run(stage);
    return stage.timeline();
}

bool hasNote(const RunReport& report, const std::string& start) {
    for (const std::string& note : report.notes) {
        if (note.rfind(start, 0) == 0) return true;
    }
    return false;
}

TEST(Viewer, TheScanFindsTheRecordingsRoundsCrashesAndLength) {
    const Replay replay = parsed(record(levelUpRun()));
    const ReplayTimeline line = scan(replay);
    std::size_t rounds = 0;
    for (const ReplayEvent& event : replay.events) rounds += event.kind == ReplayEvent::Kind::Round;
    EXPECT_EQ(line.roundStarts.size(), rounds);
    EXPECT_GE(line.crashes.size(), rounds);
    // On the machine model's clock the run is longer than its queue-paced
    // recording's, and no key comes before its recorded tick.
    std::uint64_t lastKeyTick = 0;
    for (const ReplayEvent& event : replay.events) {
        if (event.kind == ReplayEvent::Kind::Key) lastKeyTick = event.tick;
    }
    EXPECT_GE(line.endTick, lastKeyTick);
    ASSERT_FALSE(line.slots.empty());
    // Every round start is a step of its round, at or after its setup's tick.
    std::size_t at = 0;
    for (const ReplayEvent& event : replay.events) {
        if (event.kind != ReplayEvent::Kind::Round) continue;
        EXPECT_EQ(line.roundStarts[at].round, event.round.round);
        EXPECT_EQ(line.roundStarts[at].level, event.round.level - '0');
        EXPECT_GE(line.roundStarts[at].tick, event.tick);
        ++at;
    }
    // Moments of game time name steps in order.
    EXPECT_EQ(line.firstStepFrom(0), 1u);
    EXPECT_EQ(line.firstStepFrom(line.endTick + 1), line.steps);
    EXPECT_LE(line.lastStepUntil(line.endTick / 2), line.firstStepFrom(line.endTick / 2));
}

// The moments of the table: the start, a frame in the middle of a round, a
// crash, the wait between rounds, the end and past it.
struct Target {
    const char* name;
    std::function<std::uint64_t(const ReplayTimeline&)> step;
};

std::vector<Target> targets() {
    return {
        {"start", [](const ReplayTimeline&) { return std::uint64_t{1}; }},
        {"mid-round", [](const ReplayTimeline& l) { return l.roundStarts.at(2).step + 25; }},
        {"crash", [](const ReplayTimeline& l) { return l.crashes.at(3).step; }},
        {"wait between rounds", [](const ReplayTimeline& l) { return l.crashes.at(3).step + 2; }},
        {"end", [](const ReplayTimeline& l) { return l.steps; }},
        {"past the end", [](const ReplayTimeline& l) { return l.steps + 1000; }},
    };
}

// The recordings the table runs on: whole, cut after a round's keys (no
// end line), stopped mid-round.
std::vector<std::pair<const char*, std::string>> recordings() {
    const std::string whole = record(levelUpRun());
    std::string cut = whole.substr(0, whole.find("\nround 6 ") + 1);
    cut += whole.substr(whole.find("\nround 6 ") + 1, 400);
    cut = cut.substr(0, cut.rfind('\n') + 1);
    HeadlessConfig stopped = levelUpRun();
    stopped.stopAfterPlays = 1500;
    return {{"whole", whole}, {"cut", cut}, {"stopped mid-round", record(stopped)}};
}

TEST(Viewer, ASeekShowsWhatAPlainRunShowsAtThatStep) {
    for (const auto& [kind, text] : recordings()) {
        const Replay replay = parsed(text);
        const ReplayTimeline line = scan(replay);
        std::deque<ScriptedFrontend::Action> script;
        std::vector<std::uint64_t> wanted;
        // Each target sought from wherever the last one left the viewer:
        // forwards and backwards.
        for (const Target& target : targets()) {
            if (std::string(target.name) != "start" && line.roundStarts.size() < 3) continue;
            const std::uint64_t step = target.step(line);
            wanted.push_back(std::min(step, line.steps));
            script.push_back(seekTo(step));
            script.push_back(capture());
        }
        script.push_back(seekTo(line.steps / 3));
        script.push_back(capture());
        wanted.push_back(line.steps / 3);
        const Viewing viewing = view(replay, std::move(script));
        ASSERT_EQ(viewing.captured.size(), wanted.size()) << kind;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const Seen plain = plainRunTo(replay, wanted[i]);
            EXPECT_EQ(viewing.captured[i], plain) << kind << ", target " << i;
        }
    }
}

TEST(Viewer, AFrameSoughtIsTheHeadlessRunStoppedAfterItsFrameTone) {
    const Replay replay = parsed(record(levelUpRun()));
    const ReplayTimeline line = scan(replay);
    const std::uint64_t step = line.roundStarts.at(4).step + 40;
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    ScriptedFrontend frontend;
    frontend.script = {seekTo(step), capture()};
    ReplayTheatre theatre(runner, frontend);
    theatre.run();
    ASSERT_EQ(frontend.captured.size(), 1u);
    const Seen& at = frontend.captured[0];
    ASSERT_EQ(at.step, step);

    HeadlessConfig plain = levelUpRun();
    plain.stopAfterPlays = at.plays;
    MemorySink screenshot;
    plain.screenshot = &screenshot;
    runHeadless(plain);
    const std::string png = screenshot.text();
    EXPECT_EQ(frontend.screenPng, std::vector<std::uint8_t>(png.begin(), png.end()));
}

TEST(Viewer, AFrameBackThenForwardIsWhereItWas) {
    const Replay replay = parsed(record(levelUpRun()));
    const ReplayTimeline line = scan(replay);
    const std::uint64_t step = line.roundStarts.at(1).step + 30;
    const Viewing viewing = view(replay, {seekTo(step), capture(), act(TheatreAction::FrameBack),
                                          capture(), act(TheatreAction::FrameForward), capture()});
    ASSERT_EQ(viewing.captured.size(), 3u);
    EXPECT_EQ(viewing.captured[0], viewing.captured[2]);
    EXPECT_EQ(viewing.captured[1], plainRunTo(replay, step - 1));
    EXPECT_EQ(viewing.captured[0].step, step);
}

TEST(Viewer, TheJumpsLandWhereTheySay) {
    const Replay replay = parsed(record(levelUpRun()));
    const ReplayTimeline line = scan(replay);
    const std::uint64_t middle = line.roundStarts.at(5).step + 10;
    const Viewing viewing =
        view(replay, {seekTo(middle), act(TheatreAction::NextRound), capture(),
                      act(TheatreAction::PreviousRound), capture(), act(TheatreAction::NextCrash),
                      capture(), act(TheatreAction::Back), capture(), act(TheatreAction::Forward),
                      capture(), act(TheatreAction::ToStart), capture()});
    ASSERT_EQ(viewing.captured.size(), 6u);
    EXPECT_EQ(viewing.captured[0].step, line.roundStarts.at(6).step);
    EXPECT_EQ(viewing.captured[1].step, line.roundStarts.at(5).step);
    EXPECT_EQ(viewing.captured[2].step, line.crashAfter(line.roundStarts.at(5).step));
    const std::uint64_t fiveSeconds = 5 * kTimerHz / kTimerPeriodsPerTick;
    EXPECT_LE(viewing.captured[3].tick + fiveSeconds, viewing.captured[2].tick + 16);
    EXPECT_GT(viewing.captured[4].tick, viewing.captured[3].tick);
    EXPECT_EQ(viewing.captured[5].step, 1u);
}

TEST(Viewer, ADifferenceIsFoundWhetherPlayedOrSoughtThrough) {
    const std::string whole = record(levelUpRun());
    const std::size_t at = whole.find("\nround 3 ");
    ASSERT_NE(at, std::string::npos);
    // The round's seed changed: the run differs at that checkpoint.
    std::string changed = whole;
    const std::size_t lineEnd = changed.find('\n', at + 1);
    const std::string line = changed.substr(at + 1, lineEnd - at - 1);
    std::istringstream words(line);
    std::string round, number, level, wall, seed, tick;
    words >> round >> number >> level >> wall >> seed >> tick;
    changed.replace(
        at + 1, lineEnd - at - 1,
        "round 3 " + level + " " + wall + " " + std::to_string(std::stoi(seed) + 1) + " " + tick);
    const Replay replay = parsed(changed);
    struct Case {
        const char* how;
        std::deque<ScriptedFrontend::Action> script;
        int speed;
    };
    std::vector<Case> cases;
    cases.push_back({"played at full speed", {act(TheatreAction::Faster)}, 800});
    cases.push_back({"sought to the end", {act(TheatreAction::ToEnd)}, 100});
    cases.push_back({"left at the start", {act(TheatreAction::Leave)}, 100});
    for (Case& c : cases) {
        const Viewing viewing = view(replay, std::move(c.script), c.speed);
        ASSERT_TRUE(viewing.report.replayDifference) << c.how;
        EXPECT_NE(viewing.report.replayDifference->find("round checkpoint"), std::string::npos)
            << c.how << ": " << *viewing.report.replayDifference;
        EXPECT_FALSE(hasNote(viewing.report, "the replay agreed")) << c.how;
    }
}

TEST(Viewer, AgreementIsClaimedOnlyForARunSeenToItsEnd) {
    const Replay replay = parsed(record(levelUpRun()));
    const Viewing left = view(replay, {act(TheatreAction::Forward), act(TheatreAction::Leave)});
    EXPECT_FALSE(hasNote(left.report, "the replay agreed"));
    EXPECT_TRUE(hasNote(left.report, "Esc ended the replay at 00:0"));
    ASSERT_TRUE(left.report.program);
    EXPECT_EQ(left.report.program->outcome, RunOutcome::Stopped);

    // Sought to the end, and left there.
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    ScriptedFrontend frontend;
    frontend.script = {act(TheatreAction::ToEnd)};
    frontend.leaveAtEndOnly = true;
    ReplayTheatre theatre(runner, frontend);
    const RunReport ended = theatre.run();
    EXPECT_TRUE(hasNote(ended, "the replay agreed with the recording"));
    EXPECT_FALSE(ended.replayDifference);
    ASSERT_TRUE(ended.program);
    EXPECT_EQ(ended.program->outcome, RunOutcome::Stopped);  // the recording's own idle end
}

TEST(Viewer, TheSpeedPacesTheWholeRecordingItsWaitsIncluded) {
    // Two rounds lost at once, each end-of-round wait lasting until its
    // key's tick, as a player who waits makes them: most of the recording
    // is waiting.
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    const std::string keys = ::testing::TempDir() + "/viewer-waits.keys";
    {
        std::ofstream out(keys);
        out << "@1 1\n12000 Space\n24000 Esc\n";
    }
    config.keysPath = keys;
    const Replay replay = parsed(record(config));
    ASSERT_TRUE(replay.end);
    const double length = static_cast<double>(replay.endTick) * kTimerPeriodsPerTick / kTimerHz;
    ASSERT_GT(length, 40.0);
    for (const int speed : {100, 800, 25}) {
        HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
        ScriptedFrontend frontend;
        frontend.leaveAtEndOnly = true;
        ReplayTheatre theatre(runner, frontend, speed);
        const RunReport report = theatre.run();
        EXPECT_TRUE(hasNote(report, "the replay agreed with the recording")) << speed;
        const double took = static_cast<double>(frontend.clock) / 1e9;
        EXPECT_NEAR(took, length * 100 / speed, length * 100 / speed * 0.05) << speed;
    }
    // End, pressed while the run waits out its last wait, is there at once.
    HeadlessReplayRunner runner(viewerClock(RunConfig{}, replay), replay);
    ScriptedFrontend frontend;
    frontend.leaveAtEndOnly = true;
    // At the first look in the wait for the last step.
    ScriptedFrontend::Action endOnceUnderWay;
    endOnceUnderWay = [&endOnceUnderWay](ReplayTheatre& theatre, ScriptedFrontend& shown) {
        if (theatre.view().step != theatre.timeline().steps) {
            shown.script.push_front(endOnceUnderWay);
            return;
        }
        theatre.act(TheatreAction::ToEnd);
    };
    frontend.script = {endOnceUnderWay};
    ReplayTheatre theatre(runner, frontend);
    theatre.run();
    EXPECT_LT(static_cast<double>(frontend.clock) / 1e9, length * 0.75);
}

}  // namespace
}  // namespace plix
