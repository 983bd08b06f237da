#include "hosts/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/clock.hpp"
#include "machine/machine.hpp"
#include "replay/replay_player.hpp"
#include "support/memory_sink.hpp"

namespace plix {
namespace {

// A machine on a headless host, driven by hand the way the game drives it.
struct HeadlessRun {
    explicit HeadlessRun(HeadlessConfig options, std::string_view script = "")
        : host(options, std::get<KeyScript>(parseKeyScript(script))), machine(host) {
        host.start(machine);
    }
    HeadlessHost host;
    Machine machine;
};

HeadlessConfig withPacing(Pacing pacing) {
    HeadlessConfig options;
    options.pacing = pacing;
    return options;
}

// What the machine hands its host at a call, as it stands now.
MachinePort portOf(Machine& machine) {
    return {machine, machine.notes, machine.screen, machine.machineNanos(), machine.plays()};
}

// Every key now waiting, read out: one character, or "^" and the scan code.
std::string keysWaiting(Machine& machine) {
    std::string keys;
    while (machine.keyboard.waiting() > 0 || machine.keyboard.breakPending()) {
        const std::string key = machine.readKey();
        keys += key.size() == 2
                    ? std::string("^").append(std::to_string(static_cast<unsigned char>(key[1])))
                    : key;
    }
    return keys;
}

// First an entry of 34 ticks starts sounding, then the queue fills with 256
// entries of 8 ticks: the next entry has to wait.
constexpr int kFirstEntryTicks = 34;
void fillQueue(Machine& machine) {
    machine.play("T255L16MBN0");
    machine.play("L64");
    for (int i = 0; i < NoteQueue::kCapacity; ++i) machine.play("N0");
    ASSERT_EQ(machine.notes.waiting(), NoteQueue::kCapacity);
    ASSERT_EQ(machine.notes.ticksUntilNextStart(), static_cast<std::uint32_t>(kFirstEntryTicks));
}

std::string breakMessage(Machine& machine, std::string_view music) {
    try {
        machine.play(music);
    } catch (const FatalError& error) {
        return error.message;
    }
    return "no fatal stop";
}

TEST(QueuePacing, TimePassesOnlyWhilePlayWaitsForRoom) {
    HeadlessRun run(withPacing(Pacing::Queue));
    for (int i = 0; i < 5000; ++i) run.machine.readKey();
    fillQueue(run.machine);
    EXPECT_EQ(run.host.now(), 0u);

    // The wait ends exactly when the sounding entry ends and the next starts.
    run.machine.play("N0");
    EXPECT_EQ(run.host.now(), static_cast<std::uint64_t>(kFirstEntryTicks));
    EXPECT_EQ(run.machine.notes.waiting(), NoteQueue::kCapacity);
    run.machine.play("N0");
    EXPECT_EQ(run.host.now(), kFirstEntryTicks + 8u);
}

TEST(QueuePacing, AKeyDueDuringTheWaitEntersAtItsTick) {
    HeadlessRun run(withPacing(Pacing::Queue), "20 a\n20 Ins\n");
    fillQueue(run.machine);
    run.machine.play("N0");
    EXPECT_EQ(run.host.now(), static_cast<std::uint64_t>(kFirstEntryTicks));
    EXPECT_EQ(keysWaiting(run.machine), "a^82");
}

// A key line just before, at and just after the tick where the wait ends:
// it enters at its own tick, not before, and never makes the wait longer.
TEST(QueuePacing, AKeyLineNearTheEndOfTheWaitEntersAtItsTick) {
    const std::uint64_t first = kFirstEntryTicks;
    for (const std::uint64_t tick : {first - 1, first, first + 1, first + 8, first + 9}) {
        HeadlessRun run(withPacing(Pacing::Queue), std::to_string(tick) + " a\n");
        fillQueue(run.machine);
        run.machine.play("N0");
        EXPECT_EQ(run.host.now(), first) << tick;
        EXPECT_EQ(keysWaiting(run.machine), tick <= first ? "a" : "") << tick;
        run.machine.play("N0");
        EXPECT_EQ(run.host.now(), first + 8) << tick;
        EXPECT_EQ(keysWaiting(run.machine), tick > first && tick <= first + 8 ? "a" : "") << tick;
    }
}

TEST(QueuePacing, ABreakDuringTheWaitEndsTheWaitingPlay) {
    HeadlessRun run(withPacing(Pacing::Queue), "20 Break\n");
    fillQueue(run.machine);
    EXPECT_EQ(breakMessage(run.machine, "N0"), "*Break*");
    EXPECT_EQ(run.host.now(), 20u);
    EXPECT_TRUE(run.machine.notes.idle());
}

TEST(QueuePacing, ABreakDueAtTheTickTheEntryWouldStoreComesFirst) {
    HeadlessRun run(withPacing(Pacing::Queue), "34 Break\n");
    fillQueue(run.machine);
    EXPECT_EQ(breakMessage(run.machine, "N0"), "*Break*");
    EXPECT_EQ(run.host.now(), static_cast<std::uint64_t>(kFirstEntryTicks));
}

TEST(MachinePacing, ChargedTimeBecomesTicksWithoutDrift) {
    // 4000 key reads of 0.3 ms: 1.2 s of machine time, caught up in pieces of
    // about a millisecond (under a tick each at most speeds); the clock must
    // land on the whole tick that 1.2 s x 100 / speed begins, 582.6 ticks a second.
    struct Case {
        int speed;
        std::uint64_t ticks;
    };
    const Case cases[] = {{1, 69'913}, {37, 1'889}, {100, 699}, {250, 279}, {1000, 69}};
    for (const Case& c : cases) {
        HeadlessConfig options = withPacing(Pacing::Machine);
        options.speedPercent = c.speed;
        HeadlessRun run(options);
        for (int i = 0; i < 4000; ++i) run.machine.readKey();
        ASSERT_EQ(run.machine.machineNanos(), 1'200'000'000u);
        run.host.catchUp(portOf(run.machine));
        EXPECT_EQ(run.host.now(), c.ticks) << "speed " << c.speed;
    }
}

// Trace events counted.
struct TraceCount final : TraceSink {
    void trace(const TraceEvent&) override { ++events; }
    int events = 0;
};

// A replay looks at every call of its host, the catch-ups of Read key and
// Play included, under either pacing: a recording with no events and no end
// stops the run at the first look, which is Play's catch-up, before Play
// writes its trace event or counts itself.
TEST(CatchUp, AReplayLooksAtEveryCatchUp) {
    for (const Pacing pacing : {Pacing::Queue, Pacing::Machine}) {
        SCOPED_TRACE(pacing == Pacing::Queue ? "queue pacing" : "machine pacing");
        const Replay cut;
        HeadlessHost host(withPacing(pacing), KeyScript{});
        TraceCount trace;
        Machine machine(host, &trace);
        ReplayPlayer player(cut, machine, &host, true);
        host.attachReplay(player, machine);
        machine.attachInput(&player);
        machine.attachObserver(&player);
        EXPECT_THROW(machine.play(""), RunStop);
        EXPECT_EQ(trace.events, 0);
        EXPECT_EQ(machine.plays(), 0u);
    }
}

TEST(MachinePacing, PlayStillWaitsForTheNotePlayer) {
    HeadlessRun run(withPacing(Pacing::Machine));
    run.machine.play("MBL1N0");  // one silence of 1164 ticks, sounding from tick 0
    run.machine.play("L64");
    for (int i = 0; i < NoteQueue::kCapacity; ++i) run.machine.play("N0");
    ASSERT_EQ(run.machine.notes.waiting(), NoteQueue::kCapacity);
    EXPECT_GT(run.host.now(), 0u);  // the Play calls themselves took time
    EXPECT_LT(run.host.now(), 1164u);
    run.machine.play("N0");
    EXPECT_EQ(run.host.now(), 1164u);
}

TEST(MachinePacing, ABreakCutsTheRecordedSoundAtItsTick) {
    HeadlessConfig options = withPacing(Pacing::Machine);
    testing::MemorySink wav;
    options.wav = &wav;
    HeadlessRun run(options, "100 Break\n");
    ASSERT_TRUE(run.host.recordsSound());
    run.machine.play("MBL1N50");  // a tone far longer than the run
    // Empty Plays cost machine time and leave the break pending.
    for (int i = 0; i < 100000 && run.host.now() < 300; ++i) run.machine.play("");
    ASSERT_GE(run.host.now(), 300u);

    run.host.finishSound();
    ASSERT_GE(wav.bytes.size(), WavWriter::kHeaderBytes);
    std::vector<std::int16_t> samples((wav.bytes.size() - WavWriter::kHeaderBytes) / 2);
    std::memcpy(samples.data(), wav.bytes.data() + WavWriter::kHeaderBytes, samples.size() * 2);
    ASSERT_EQ(samples.size(), Synth::tickStartSample(run.host.now()));
    const auto breakSample =
        samples.begin() + static_cast<std::ptrdiff_t>(Synth::tickStartSample(100));
    EXPECT_TRUE(std::any_of(samples.begin(), breakSample, [](std::int16_t s) { return s != 0; }));
    // From the break on the tone is gone: what the output stage still holds
    // fades without a new edge, and then the sound is silent.
    const int sign = *breakSample < 0 ? -1 : 1;
    for (auto sample = breakSample; sample != samples.end(); ++sample) {
        ASSERT_GE(*sample * sign, 0) << sample - samples.begin();
        if (sample != breakSample) {
            ASSERT_LE(std::abs(*sample), std::abs(*(sample - 1)));
        }
    }
    EXPECT_EQ(samples.back(), 0);
    EXPECT_EQ(keysWaiting(run.machine), "\x03");
}

TEST(KeyScriptDelivery, PlayCountsIncludeEmptyStringsAndLinesWaitForThoseAbove) {
    HeadlessRun run(withPacing(Pacing::Queue), "@0 a\n@2 b\n0 c\n@2 d\n@3 e\n");
    EXPECT_EQ(run.machine.keyboard.waiting(), 1u);  // due before the first read
    run.machine.play("");
    EXPECT_EQ(run.machine.keyboard.waiting(), 1u);
    run.machine.play("");
    // The tick-0 line was due long ago but waited for the @2 line above it.
    EXPECT_EQ(keysWaiting(run.machine), "abcd");
    run.machine.play("");
    EXPECT_EQ(keysWaiting(run.machine), "e");
}

TEST(KeyScriptDelivery, AKeyWaitThatFindsNothingMakesTheNextLineDue) {
    HeadlessRun run(withPacing(Pacing::Queue), "100 a\n@50 b\n100 c\n");
    run.machine.keyWaitFoundNothing();
    EXPECT_EQ(run.host.now(), 100u);
    EXPECT_EQ(keysWaiting(run.machine), "a");
    // An @N line comes at once and the clock stays; the tick line after it is
    // due then as well.
    run.machine.keyWaitFoundNothing();
    EXPECT_EQ(run.host.now(), 100u);
    EXPECT_EQ(keysWaiting(run.machine), "bc");
    try {
        run.machine.keyWaitFoundNothing();
        ADD_FAILURE() << "the run went on with no key left";
    } catch (const RunStop& stop) {
        EXPECT_TRUE(stop.idle);
    }
}

TEST(KeyScriptDelivery, StopAfterPlaysStopsRightAfterThatPlayWithItsKeysIn) {
    HeadlessConfig options = withPacing(Pacing::Queue);
    options.stopAfterPlays = 3;
    HeadlessRun run(options, "@3 x\n");
    run.machine.play("");
    run.machine.play("");
    try {
        run.machine.play("");
        ADD_FAILURE() << "no stop after the third Play";
    } catch (const RunStop& stop) {
        EXPECT_FALSE(stop.idle);
    }
    EXPECT_EQ(run.machine.plays(), 3u);
    EXPECT_EQ(keysWaiting(run.machine), "x");
}

TEST(TimeOfDay, RoundsToTheSecondAndWrapsAtMidnight) {
    HeadlessConfig options = withPacing(Pacing::Queue);
    options.startTimeHundredths = 8639900;  // 23:59:59.00
    // Tick 291 is 49 hundredths after the start, tick 292 is 50.
    HeadlessRun run(options, "291 a\n292 b\n");
    EXPECT_EQ(run.machine.timeOfDay(), "23:59:59");
    run.machine.keyWaitFoundNothing();
    EXPECT_EQ(run.host.now(), 291u);
    EXPECT_EQ(run.host.timeOfDayHundredths(), 8639949);
    EXPECT_EQ(run.machine.timeOfDay(), "23:59:59");
    run.machine.keyWaitFoundNothing();
    EXPECT_EQ(run.host.timeOfDayHundredths(), 8639950);
    EXPECT_EQ(run.machine.timeOfDay(), "00:00:00");

    options.startTimeHundredths = 8639990;  // 23:59:59.90
    HeadlessRun wrapping(options, "292 a\n");
    wrapping.machine.keyWaitFoundNothing();
    EXPECT_EQ(wrapping.host.timeOfDayHundredths(), 40);
    EXPECT_EQ(wrapping.machine.timeOfDay(), "00:00:00");
}

TEST(TimeOfDay, TheClockGoesOnExactlyFromTheLatestScriptTick) {
    // At 2^53 ticks, T x 204800 is a multiple of 2^64: arithmetic that
    // wrapped would read 12:00:00 again instead of 03:25:08.80.
    constexpr std::int64_t kAtLatestTick = 1230880;
    for (const Pacing pacing : {Pacing::Queue, Pacing::Machine}) {
        HeadlessRun run(withPacing(pacing), "0 1\n9007199254740992 Space\n@200 Space\n");
        EXPECT_EQ(keysWaiting(run.machine), "1");
        run.machine.keyWaitFoundNothing();
        ASSERT_EQ(run.host.now(), kLatestScriptTick);
        EXPECT_EQ(keysWaiting(run.machine), " ");
        EXPECT_EQ(run.host.timeOfDayHundredths(), kAtLatestTick);

        // From there the note player keeps the clock going as ever.
        run.machine.play("MBL1N0");
        run.machine.play("L64");
        for (int i = 0; i < NoteQueue::kCapacity + 1; ++i) run.machine.play("N0");
        EXPECT_GE(run.host.now(), kLatestScriptTick + 1164);
        EXPECT_LT(run.host.now(), kLatestScriptTick + 1164 + 100);
        EXPECT_GE(run.host.timeOfDayHundredths(), kAtLatestTick + 199);
    }
}

}  // namespace
}  // namespace plix
