// The note queue shared between the game thread and the audio thread: one
// thread appends and stops as the game does, the other ticks the note player
// and renders as the audio callback does. Meant to run under ThreadSanitizer,
// which reports any access to the queue's state outside its lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "machine/note_queue.hpp"
#include "machine/synth.hpp"

namespace plix {
namespace {

TEST(NoteQueueThreads, GameThreadAppendsWhileAudioThreadPlays) {
    NoteQueue queue;
    std::atomic<bool> done = false;
    std::atomic<std::uint64_t> renderedBuffers = 0;

    std::thread audio([&] {
        Synth synth;
        std::vector<std::int16_t> buffer(97);  // crosses tick boundaries at odd places
        int round = 0;
        while (!done.load()) {
            synth.render(queue, buffer);
            // The headless clock's ways of moving the player, mixed in.
            if (++round % 5 == 0) queue.advance(queue.ticksUntilNextStart());
            if (round % 7 == 0) queue.tick();
            renderedBuffers.fetch_add(1);
        }
    });

    int appended = 0;
    int maxWaiting = 0;
    for (int i = 0; i < 40000; ++i) {
        // Play's background rule: append only while fewer than 256 wait.
        const int waiting = queue.waiting();
        maxWaiting = std::max(maxWaiting, waiting);
        if (waiting < NoteQueue::kCapacity) {
            queue.append({static_cast<std::uint16_t>(1 + i % 7),
                          static_cast<std::uint16_t>(i % 3 == 0 ? 0 : 150 + i % 1000)});
            ++appended;
        }
        if (i % 4999 == 0) queue.stop();  // the break key, a restart
        if (i % 97 == 0) {
            (void)queue.idle();
            (void)queue.soundingPeriod();
        }
        if (i % 1000 == 0) std::this_thread::yield();
    }
    // Let the audio thread catch up with a few buffers before stopping it.
    const std::uint64_t seen = renderedBuffers.load();
    while (renderedBuffers.load() < seen + 3) std::this_thread::yield();
    done = true;
    audio.join();

    EXPECT_GT(appended, 0);
    EXPECT_LE(maxWaiting, NoteQueue::kCapacity);
    queue.stop();
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(queue.waiting(), 0);
}

}  // namespace
}  // namespace plix
