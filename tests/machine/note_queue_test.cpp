// The note player: entries back to back on the tick clock, idle and restart,
// the ring's capacity, and Play's wait for room in a full queue.
#include "machine/note_queue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/music.hpp"
#include "machine/recording_sink.hpp"

namespace plix {
namespace {

// What the note player is doing, as one comparable value.
struct PlayerState {
    bool idle;
    int waiting;
    std::uint32_t ticksLeft;
    std::uint16_t period;
    bool operator==(const PlayerState&) const = default;
};

PlayerState stateOf(const NoteQueue& queue) {
    return {queue.idle(), queue.waiting(), queue.ticksUntilNextStart(), queue.soundingPeriod()};
}

void PrintTo(const PlayerState& s, std::ostream* os) {
    *os << "{idle " << s.idle << ", waiting " << s.waiting << ", left " << s.ticksLeft
        << ", period " << s.period << "}";
}

TEST(NotePlayer, StartsAtOnceAndPlaysEntriesBackToBack) {
    NoteQueue queue;
    EXPECT_EQ(stateOf(queue), (PlayerState{true, 0, 0, 0}));

    queue.append({6, 1075});
    EXPECT_EQ(stateOf(queue), (PlayerState{false, 0, 6, 1075}));
    queue.append({2, 0});
    queue.append({3, 2711});
    EXPECT_EQ(stateOf(queue), (PlayerState{false, 2, 6, 1075}));

    // Expected state after each tick: the next entry takes over on the very
    // tick the one before it ends.
    const PlayerState afterTick[] = {{false, 2, 5, 1075}, {false, 2, 4, 1075}, {false, 2, 3, 1075},
                                     {false, 2, 2, 1075}, {false, 2, 1, 1075}, {false, 1, 2, 0},
                                     {false, 1, 1, 0},    {false, 0, 3, 2711}, {false, 0, 2, 2711},
                                     {false, 0, 1, 2711}, {true, 0, 0, 0},     {true, 0, 0, 0}};
    for (const PlayerState& expected : afterTick) {
        queue.tick();
        EXPECT_EQ(stateOf(queue), expected);
    }

    // Idle, it starts again with the next entry appended.
    queue.append({8, 0});
    EXPECT_EQ(stateOf(queue), (PlayerState{false, 0, 8, 0}));
}

TEST(NotePlayer, StopSilencesAndDropsEverything) {
    NoteQueue queue;
    for (int i = 0; i < 10; ++i) queue.append({6, 1075});
    queue.stop();
    EXPECT_EQ(stateOf(queue), (PlayerState{true, 0, 0, 0}));
    queue.tick();
    EXPECT_EQ(stateOf(queue), (PlayerState{true, 0, 0, 0}));
    queue.append({2, 537});
    EXPECT_EQ(stateOf(queue), (PlayerState{false, 0, 2, 537}));
}

TEST(NotePlayer, AdvanceMatchesTickingOneByOne) {
    const std::vector<NoteEntry> entries = {{6, 1075}, {2, 0}, {411, 8116},  {137, 0},
                                            {1, 269},  {8, 0}, {65535, 150}, {3, 760}};
    // Stretches that end inside an entry, exactly on a boundary, and past the end.
    const std::uint64_t stretches[] = {0, 1, 5, 6, 7, 8, 419, 548, 549, 65535, 65540, 70000};
    for (const std::uint64_t stretch : stretches) {
        NoteQueue ticked;
        NoteQueue advanced;
        for (const NoteEntry& e : entries) {
            ticked.append(e);
            advanced.append(e);
        }
        for (std::uint64_t t = 0; t < stretch; ++t) ticked.tick();
        advanced.advance(stretch);
        EXPECT_EQ(stateOf(advanced), stateOf(ticked)) << "after " << stretch << " ticks";
        // The rest of the queue must line up too, not just the sounding entry.
        for (int t = 0; t < 70000 && !ticked.idle(); ++t) {
            ticked.tick();
            advanced.tick();
            ASSERT_EQ(stateOf(advanced), stateOf(ticked)) << "after " << stretch << "+" << t;
        }
    }
}

// A queue its host has declared to one thread takes no lock; what it does
// must not change with that.
TEST(NotePlayer, OneThreadQueueBehavesAsTheSharedOne) {
    enum class Op { Append, Tick, Advance, Stop };
    struct Step {
        Op op;
        NoteEntry entry;
        std::uint64_t ticks;
    };
    const Step steps[] = {
        {Op::Append, {6, 1075}, 0}, {Op::Append, {2, 0}, 0}, {Op::Tick, {}, 0},
        {Op::Append, {0, 269}, 0},  {Op::Advance, {}, 6},    {Op::Tick, {}, 0},
        {Op::Advance, {}, 1},       {Op::Advance, {}, 50},   {Op::Append, {9, 537}, 0},
        {Op::Append, {3, 0}, 0},    {Op::Stop, {}, 0},       {Op::Tick, {}, 0},
        {Op::Append, {4, 760}, 0},  {Op::Advance, {}, 3},    {Op::Advance, {}, 2},
    };
    NoteQueue shared;
    NoteQueue oneThread;
    oneThread.setOneThread();
    int at = 0;
    for (const Step& step : steps) {
        for (NoteQueue* queue : {&shared, &oneThread}) {
            switch (step.op) {
                case Op::Append:
                    queue->append(step.entry);
                    break;
                case Op::Tick:
                    queue->tick();
                    break;
                case Op::Advance:
                    queue->advance(step.ticks);
                    break;
                case Op::Stop:
                    queue->stop();
                    break;
            }
        }
        EXPECT_EQ(stateOf(oneThread), stateOf(shared)) << "after step " << at;
        ++at;
    }
    // A full ring drops the entry either way.
    for (int i = 0; i <= NoteQueue::kCapacity + 1; ++i) {
        shared.append({1, 100});
        oneThread.append({1, 100});
    }
    EXPECT_EQ(stateOf(oneThread), stateOf(shared));
}

// Ending the sounding entry at once is advancing to the next start, for a
// shared queue and a one-thread one, idle, with nothing waiting, and with
// the ring wrapped around its end.
TEST(NotePlayer, EndingTheSoundingEntryIsAdvancingToTheNextStart) {
    for (const bool oneThread : {false, true}) {
        NoteQueue ended;
        NoteQueue advanced;
        if (oneThread) {
            ended.setOneThread();
            advanced.setOneThread();
        }
        const auto both = [&](auto step) {
            step(ended);
            step(advanced);
        };
        const auto compare = [&](const char* when) {
            ended.endSoundingEntry();
            advanced.advance(advanced.ticksUntilNextStart());
            EXPECT_EQ(stateOf(ended), stateOf(advanced)) << when << ", one thread " << oneThread;
        };
        compare("idle");
        both([](NoteQueue& q) { q.append({6, 1075}); });
        compare("one entry");
        for (int i = 0; i < NoteQueue::kCapacity + 1; ++i) {
            both([i](NoteQueue& q) { q.append({static_cast<std::uint16_t>(1 + i % 7), 269}); });
        }
        both([](NoteQueue& q) { q.advance(3); });
        for (int i = 0; i < 300; ++i) {
            both([i](NoteQueue& q) { q.append({static_cast<std::uint16_t>(2 + i % 5), 537}); });
            compare("full ring, wrapped");
        }
        while (!advanced.idle()) compare("emptying");
        compare("idle again");
    }
}

TEST(NotePlayer, HoldsOneSoundingAndTwoHundredFiftySixWaiting) {
    NoteQueue queue;
    for (int i = 0; i <= NoteQueue::kCapacity; ++i) {
        queue.append({1, static_cast<std::uint16_t>(100 + i)});
    }
    EXPECT_EQ(queue.waiting(), NoteQueue::kCapacity);
    // A caller that ignores the wait must not overwrite entries still to sound.
    queue.append({1, 9999});
    EXPECT_EQ(queue.waiting(), NoteQueue::kCapacity);
    for (int i = 0; i <= NoteQueue::kCapacity; ++i) {
        ASSERT_EQ(queue.soundingPeriod(), 100 + i);
        queue.tick();
    }
    EXPECT_TRUE(queue.idle());
}

TEST(NotePlayer, ZeroTickEntryStillEnds) {
    NoteQueue queue;
    queue.append({0, 1075});
    queue.tick();
    EXPECT_TRUE(queue.idle());
}

// Play's background wait as the machine does it on a virtual clock: while
// 256 entries wait, time jumps to the start of the player's next entry.
struct WaitingSink final : EntrySink {
    explicit WaitingSink(NoteQueue& q) : queue(q) {}
    void addEntry(NoteEntry entry) override {
        while (queue.waiting() >= NoteQueue::kCapacity) {
            const std::uint32_t jump = queue.ticksUntilNextStart();
            queue.advance(jump);
            now += jump;
        }
        appendedAt.push_back(now);
        queue.append(entry);
    }
    NoteQueue& queue;
    std::uint64_t now = 0;
    std::vector<std::uint64_t> appendedAt;
};

TEST(PlayWait, SecondEntryWaitsUntilThePlayerStartsItsNextEntry) {
    NoteQueue queue;
    queue.append({8, 0});  // sounding
    for (int i = 0; i < NoteQueue::kCapacity - 1; ++i) queue.append({6, 1075});
    ASSERT_EQ(queue.waiting(), 255);

    WaitingSink sink(queue);
    MusicSettings settings = test::gameSettings();
    interpretMusic("N50", settings, sink);

    // The tone goes in at once; the silence only when the sounding rest ends,
    // 8 ticks later, and the queue is full again.
    EXPECT_EQ(sink.appendedAt, (std::vector<std::uint64_t>{0, 8}));
    EXPECT_EQ(stateOf(queue), (PlayerState{false, NoteQueue::kCapacity, 6, 1075}));
}

TEST(PlayWait, FullQueuePacesOneFrameToneEveryEightTicks) {
    NoteQueue queue;
    WaitingSink sink(queue);
    MusicSettings settings = test::gameSettings();
    for (int frame = 0; frame < 400; ++frame) interpretMusic("N17", settings, sink);
    // 1 sounding + 256 waiting fill without waiting; from then on every
    // two-entry frame tone costs exactly the 8 ticks the player needs for one.
    const std::vector<std::uint64_t>& at = sink.appendedAt;
    ASSERT_EQ(at.size(), 800u);
    EXPECT_EQ(at[256], 0u);
    EXPECT_GT(at[257], 0u);
    for (std::size_t i = 300; i + 2 < at.size(); i += 2) {
        EXPECT_EQ(at[i + 2] - at[i], 8u) << "entry " << i;
    }
}

}  // namespace
}  // namespace plix
