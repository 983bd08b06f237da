// The real-time host on a virtual steady clock: a fake frontend whose clock
// moves only when the host sleeps or waits (or the test says time passed),
// and a fake note player that starts its next entry when the test says.
#include "hosts/realtime/realtime_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "hosts/realtime/steady_note_player.hpp"
#include "machine/machine.hpp"

namespace plix::realtime {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kRefresh = 1'000'000'000 / 60;
constexpr ThreadRules kWindowRules{};
constexpr ThreadRules kPageRules{2 * kMs, true};

class FakeFrontend final : public Frontend {
  public:
    struct Arrival {
        std::uint64_t at;
        Key key;
    };

    std::uint64_t nanos() const override { return clock; }
    std::int64_t timeOfDayHundredths() const override { return 0; }
    void sleep(std::uint64_t nanos) override {
        sleeps.push_back({clock, nanos});
        clock += nanos;
    }
    void takeInput(KeyInput& keys) override {
        while (!arrivals.empty() && arrivals.front().at <= clock) {
            keys.pressKey(arrivals.front().key);
            arrivals.pop_front();
        }
    }
    // Returns as soon as input arrives, as a window's event wait does.
    void waitForInput(KeyInput& keys, std::uint64_t nanos) override {
        const std::uint64_t until = clock + nanos;
        clock = arrivals.empty() ? until : std::min(until, std::max(clock, arrivals.front().at));
        takeInput(keys);
    }
    void present(const Screen&) override {
        presents.push_back(clock);
        redraw = false;
    }
    std::uint64_t refreshNanos() const override { return kRefresh; }
    bool needsRedraw() const override { return redraw; }
    // A pause asked for lasts `pauseNanos` of the frontend's clock.
    bool pauseRequested() const override { return pauseAsked || clock >= pauseFrom; }
    void waitWhilePaused(const Screen&) override {
        clock += pauseNanos;
        pauseAsked = false;
        pauseFrom = UINT64_MAX;
        ++pauses;
    }
    void keyWaiting(bool waiting) override { waitHints.push_back(waiting); }

    struct Sleep {
        std::uint64_t at;
        std::uint64_t nanos;
    };
    std::uint64_t clock = 0;
    bool redraw = false;
    std::deque<Arrival> arrivals;
    std::vector<Sleep> sleeps;
    std::vector<std::uint64_t> presents;
    bool pauseAsked = false;
    // A pause asked for once the clock reaches it.
    std::uint64_t pauseFrom = UINT64_MAX;
    std::uint64_t pauseNanos = 0;
    int pauses = 0;
    std::vector<bool> waitHints;
};

class FakeSound final : public SoundClock {
  public:
    void runUntil(std::uint64_t nanos) override {
        ++runs;
        ranUntil = std::max(ranUntil, nanos);
    }
    std::uint64_t ticks() const override { return 1234; }
    std::uint64_t nextLookNanos(std::uint64_t nanos) const override {
        return std::max(nanos, nextStart);
    }

    int runs = 0;
    std::uint64_t ranUntil = 0;
    std::uint64_t nextStart = 0;
};

class TypedKeys final : public KeyInput {
  public:
    void pressKey(Key key) override { keys.push_back(key); }
    void pressBreak() override { ++breaks; }

    std::vector<Key> keys;
    int breaks = 0;
};

// A host on the fakes, with the game's side of the calls: the machine time
// the test charges, a keyboard and a screen.
struct HostRun {
    explicit HostRun(ThreadRules rules = kWindowRules, int speedPercent = 100)
        : host(frontend, rules, speedPercent) {
        host.attachSound(sound);
        screen.selectGraphicsMode(1);
    }
    MachinePort port() { return {typed, notes, screen, machineNanos, 0}; }
    void catchUpAt(std::uint64_t nanos) {
        machineNanos = nanos;
        host.catchUp(port());
    }

    FakeFrontend frontend;
    FakeSound sound;
    TypedKeys typed;
    NoteQueue notes;
    Screen screen;
    std::uint64_t machineNanos = 0;
    RealTimeHost host;
};

TEST(RealTimePacing, SleepsUntilTheMachineTimeIsDue) {
    struct Case {
        const char* what;
        ThreadRules rules;
        int speed;
        std::uint64_t machineNanos;
        std::uint64_t sleptUntil;
    };
    const Case cases[] = {
        {"window", kWindowRules, 100, 30 * kMs, 30 * kMs},
        {"window at double speed", kWindowRules, 200, 30 * kMs, 15 * kMs},
        {"window at half speed", kWindowRules, 50, 30 * kMs, 60 * kMs},
        {"window, a short lead", kWindowRules, 100, kMs / 2, kMs / 2},
        {"page", kPageRules, 100, 30 * kMs, 30 * kMs},
        {"page, a lead too short to sleep", kPageRules, 100, 3 * kMs / 2, 0},
    };
    for (const Case& c : cases) {
        HostRun run(c.rules, c.speed);
        run.catchUpAt(c.machineNanos);
        EXPECT_EQ(run.frontend.clock, c.sleptUntil) << c.what;
        // Slept in slices, each followed by a service that ran the note
        // player to the moment it woke.
        for (const FakeFrontend::Sleep& sleep : run.frontend.sleeps) {
            EXPECT_LE(sleep.nanos, RealTimeHost::kServiceSliceNanos) << c.what;
        }
        EXPECT_EQ(run.sound.ranUntil, c.sleptUntil) << c.what;
        // Caught up: the same machine time needs no further sleep.
        const std::size_t sleeps = run.frontend.sleeps.size();
        run.host.catchUp(run.port());
        EXPECT_EQ(run.frontend.sleeps.size(), sleeps) << c.what;
    }
}

TEST(RealTimePacing, ARealWaitIsNotMadeUpAfterwards) {
    // The end-of-round wait: no key for half a second.
    HostRun keyWait;
    keyWait.catchUpAt(10 * kMs);
    while (keyWait.frontend.clock < 500 * kMs) keyWait.host.keyWaitFoundNothing(keyWait.port());
    const std::uint64_t keyWaitEnded = keyWait.frontend.clock;
    // The next 30 ms of machine time are due 30 ms after the wait, not at once.
    keyWait.catchUpAt(40 * kMs);
    EXPECT_EQ(keyWait.frontend.clock, keyWaitEnded + 30 * kMs);

    // Play's wait for room: the note player starts its next entry at 200 ms.
    HostRun playWait;
    playWait.catchUpAt(10 * kMs);
    playWait.sound.nextStart = 200 * kMs;
    const int runsBefore = playWait.sound.runs;
    EXPECT_EQ(playWait.host.now(), 1234u);  // reading the time runs no sound
    EXPECT_EQ(playWait.sound.runs, runsBefore);
    playWait.host.waitForNotePlayer(playWait.port());
    EXPECT_EQ(playWait.frontend.clock, 200 * kMs);
    EXPECT_EQ(playWait.sound.ranUntil, 200 * kMs);
    playWait.catchUpAt(40 * kMs);
    EXPECT_EQ(playWait.frontend.clock, 230 * kMs);
}

TEST(RealTimePresent, AtMostOncePerRefreshAndOnlyWhenTheScreenChanged) {
    HostRun run;
    // A changing screen, caught up every millisecond for 200 ms.
    for (int ms = 1; ms <= 200; ++ms) {
        run.screen.setPixel(ms % kScreenWidth, 0, 1 + ms % 3);
        run.catchUpAt(static_cast<std::uint64_t>(ms) * kMs);
    }
    const std::vector<std::uint64_t>& presents = run.frontend.presents;
    ASSERT_GE(presents.size(), 12u);  // 200 ms hold twelve refreshes and more
    for (std::size_t i = 1; i < presents.size(); ++i) {
        EXPECT_GE(presents[i] - presents[i - 1], kRefresh) << "present " << i;
    }
    // Presented no later than the refresh it was due at: the sleeps woke for it.
    EXPECT_LE(presents.back(), 200 * kMs);
    EXPECT_GT(presents.back() + kRefresh, 200 * kMs);

    // An unchanged screen is not presented again, however many refreshes pass ...
    const std::size_t shown = presents.size();
    for (int ms = 201; ms <= 400; ++ms) run.catchUpAt(static_cast<std::uint64_t>(ms) * kMs);
    EXPECT_EQ(presents.size(), shown);
    // ... unless the frontend lost its picture; and a change shows at the next refresh.
    run.frontend.redraw = true;
    run.catchUpAt(410 * kMs);
    EXPECT_EQ(presents.size(), shown + 1);
    run.screen.setPixel(0, 1, 2);
    run.catchUpAt(411 * kMs);
    EXPECT_EQ(presents.size(), shown + 1);
    run.catchUpAt(430 * kMs);
    EXPECT_EQ(presents.size(), shown + 2);
}

TEST(RealTimeKeyWait, EndsWhenAKeyArrivesAndNeverOutlastsARefresh) {
    HostRun run;
    run.frontend.arrivals.push_back({3 * kMs, Key::character('a')});
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.clock, 3 * kMs);
    ASSERT_EQ(run.typed.keys.size(), 1u);
    EXPECT_EQ(run.typed.keys[0], Key::character('a'));

    // No key: the game looks at the buffer again after the longest key wait,
    // and sooner when the next refresh comes first (the first present was at 0).
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.clock, 3 * kMs + RealTimeHost::kKeyWaitNanos);
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.clock, kRefresh);
    EXPECT_EQ(run.typed.keys.size(), 1u);
}

TEST(RealTimeKeyWait, AnIdleWindowWaitsLongWhereInputEndsTheWait) {
    HostRun run(ThreadRules{0, false, true});
    // The first wait presents the screen; nothing is left to show after it.
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.clock, RealTimeHost::kIdleKeyWaitNanos);
    // A change on the screen not yet shown brings back the short wait, so
    // that it is shown at the next refresh.
    run.host.presentNow(run.screen);
    const std::uint64_t presented = run.frontend.clock;
    run.screen.setPixel(0, 1, 2);
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.clock, presented + RealTimeHost::kKeyWaitNanos);
    // A key still ends the wait at once.
    run.frontend.arrivals.push_back({run.frontend.clock + 3 * kMs, Key::character('a')});
    const std::uint64_t before = run.frontend.clock;
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.clock, before + 3 * kMs);
    EXPECT_EQ(run.typed.keys.size(), 1u);
}

TEST(RealTimeThread, ThePageGetsItsThreadBackWhileTheGameRunsBehind) {
    for (const bool page : {false, true}) {
        HostRun run(page ? kPageRules : kWindowRules);
        // Each half millisecond of machine time takes a whole one to compute.
        for (int step = 1; step <= 100; ++step) {
            run.frontend.clock += kMs;
            run.catchUpAt(static_cast<std::uint64_t>(step) * kMs / 2);
        }
        // A wait for the note player that finds the next entry already due.
        run.host.waitForNotePlayer(run.port());
        const std::vector<FakeFrontend::Sleep>& sleeps = run.frontend.sleeps;
        if (!page) {
            // The window's events wait in its queue: no need to give the thread away.
            EXPECT_TRUE(sleeps.empty());
            continue;
        }
        ASSERT_FALSE(sleeps.empty());
        std::uint64_t lastYield = 0;
        for (const FakeFrontend::Sleep& sleep : sleeps) {
            EXPECT_EQ(sleep.nanos, 0u);
            EXPECT_LE(sleep.at - lastYield, RealTimeHost::kServiceSliceNanos + kMs);
            lastYield = sleep.at;
        }
        EXPECT_EQ(sleeps.back().at, run.frontend.clock);  // the wait yielded too
    }
}

// The silent note player on the host's steady time, as the window runs it
// without an audio device.
class SteadySound final : public SoundClock {
  public:
    explicit SteadySound(NoteQueue& queue) : player(queue) {}
    void runUntil(std::uint64_t nanos) override { player.runUntil(nanos); }
    std::uint64_t ticks() const override { return player.ticks(); }
    std::uint64_t nextLookNanos(std::uint64_t nanos) const override {
        return player.nextStartNanos(nanos);
    }
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }

    SteadyNotePlayer player;
    int pauses = 0;
    int resumes = 0;
};

// What the game saw at each millisecond of machine time: the note player's
// ticks, its queue, and how far the frontend's clock had to go.
struct Moment {
    std::uint64_t ticks;
    std::uint32_t untilNextStart;
    int waiting;
    std::uint64_t clock;
    friend bool operator==(const Moment&, const Moment&) = default;
};

// 400 ms of a game that queues a 3-tick tone every 20 ms and catches up every
// millisecond, with a pause of `pauseNanos` asked for at 150 ms.
struct PauseRun {
    std::vector<Moment> play(std::uint64_t pauseNanos) {
        frontend.pauseNanos = pauseNanos;
        std::vector<Moment> moments;
        for (std::uint64_t ms = 1; ms <= 400; ++ms) {
            if (ms % 20 == 0) notes.append({3, 1000});
            if (ms == 150) frontend.pauseAsked = true;
            host.catchUp({typed, notes, screen, ms * kMs, 0});
            moments.push_back(
                {sound.ticks(), notes.ticksUntilNextStart(), notes.waiting(), frontend.clock});
        }
        return moments;
    }

    FakeFrontend frontend;
    NoteQueue notes;
    SteadySound sound{notes};
    TypedKeys typed;
    Screen screen;
    RealTimeHost host{frontend, kWindowRules, 100};
    PauseRun() { host.attachSound(sound); }
};

TEST(RealTimePause, ResumesWhereItWasAsIfNoTimeHadPassed) {
    PauseRun plainRun;
    const std::vector<Moment> plain = plainRun.play(0);
    PauseRun pausedRun;
    constexpr std::uint64_t kPause = 5'000'000'000;
    std::vector<Moment> paused = pausedRun.play(kPause);
    EXPECT_EQ(pausedRun.frontend.pauses, 1);
    EXPECT_EQ(pausedRun.sound.pauses, 1);
    EXPECT_EQ(pausedRun.sound.resumes, 1);
    // Before the pause, the same; after it the frontend's clock is 5 s on,
    // and nothing else differs: the note player's ticks, its queue and the
    // pacing (no catch-up burst, no extra sleep) go on from where they were.
    ASSERT_EQ(paused.size(), plain.size());
    for (std::size_t i = 0; i < paused.size(); ++i) {
        if (i >= 149) paused[i].clock -= kPause;
        EXPECT_EQ(paused[i], plain[i]) << "at " << i + 1 << " ms";
    }
    EXPECT_GT(plain.back().ticks, 0u);
}

TEST(RealTimeKeyWait, TheFrontendHearsWhenAWaitStartsAndEnds) {
    HostRun run;
    run.catchUpAt(kMs);
    EXPECT_TRUE(run.frontend.waitHints.empty());
    run.host.keyWaitFoundNothing(run.port());
    // The wait's key reads catch up now and then: still the same wait.
    run.catchUpAt(run.machineNanos + kMs);
    run.host.keyWaitFoundNothing(run.port());
    EXPECT_EQ(run.frontend.waitHints, std::vector<bool>{true});
    // The key came: the game goes on and plays.
    run.host.playReturned(run.port());
    run.catchUpAt(run.machineNanos + kMs);
    EXPECT_EQ(run.frontend.waitHints, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace plix::realtime
