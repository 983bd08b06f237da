#include "replay/replay_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "media/replay_file.hpp"
#include "support/memory_sink.hpp"

namespace plix {
namespace {

using testing::MemorySink;

constexpr std::string_view kHead =
    "plix3d-replay 1\nversion 1.0.0\nstart host=headless pacing=queue speed=100\n";

// A writer's lines for a short run: keys with their arrival, a break each
// way, the clock, a round and the end.
std::string writtenRun(MemorySink& sink) {
    ReplayWriter writer(sink, {"1.0.0", "host=headless pacing=queue speed=100"});
    writer.keyArrived(Key::character('1'), 5);
    writer.keyArrived(Key::extended(82), 9);
    writer.keyRead(3, Key::character('1'), 10);
    writer.timeOfDayRead(1, 4320000, 11);
    writer.roundSetUp({1, 49, 22, 537}, 11);
    writer.keyRead(7, Key::extended(82), 20);
    writer.breakArrived(30);
    writer.breakArrived(31);  // a second break before the first is taken
    writer.breakTaken(BreakConsumer::ReadKey, 9, 35);
    writer.keyArrived(Key{3, 0}, 36);
    writer.keyRead(10, Key{3, 0}, 37);
    writer.breakArrived(40);
    writer.breakTaken(BreakConsumer::QueueEntry, 77, 44);
    writer.runEnded({RunEnding::Fatal, 2, 3, 0x0123456789abcdefULL, 12, 40}, 44);
    return sink.text();
}

TEST(ReplayWriter, WritesOneLineAnEventAndFlushesAtRoundsAndTheEnd) {
    MemorySink sink;
    const std::string text = writtenRun(sink);
    EXPECT_EQ(text, std::string(kHead) +
                        "key 3 1 5 10\n"
                        "time 1 4320000 11\n"
                        "round 1 49 22 537 11\n"
                        "key 7 Ins 9 20\n"
                        "break 30 read 9 35\n"
                        "key 10 3/0 36 37\n"
                        "break 40 entry 77 44\n"
                        "end fatal 2 3 0123456789abcdef 12 40 44\n");
    // The header, the round and the end line each reach the file at once.
    ASSERT_EQ(sink.flushedAt.size(), 3U);
    EXPECT_EQ(sink.flushedAt[0], kHead.size());
    EXPECT_EQ(sink.flushedAt[1], text.find("key 7"));
    EXPECT_EQ(sink.flushedAt[2], text.size());
}

// However many events come, a recording stays within its size limit: where
// the next line would leave no room, a comment says so and ends the file,
// which then parses at that limit as a recording cut short, every line
// before the comment kept.
TEST(ReplayWriter, StopsAtItsSizeLimitWithACommentThatSaysSo) {
    for (const std::uint64_t limit : {300U, 301U, 333U, 400U, 1000U}) {
        MemorySink sink;
        ReplayWriter writer(sink, {"1.0.0", "host=headless pacing=queue speed=100"}, limit);
        std::uint64_t call = 0;
        for (std::uint64_t tick = 10; tick < 210; ++tick) {
            writer.keyRead(++call, Key::character('a'), tick);
            if (tick % 50 == 0) writer.roundSetUp({1, 49, 22, 537}, tick);
        }
        writer.runEnded({RunEnding::Ended, 2, 3, 0x0123456789abcdefULL, call, 40}, 210);
        const std::string text = sink.text();
        const std::string closing = "# the recording stops here: it reached the " +
                                    std::to_string(limit) + " bytes a recording may hold\n";
        EXPECT_LE(text.size(), limit);
        EXPECT_TRUE(text.ends_with(closing)) << text;
        EXPECT_EQ(text.find("\nend "), std::string::npos);
        ASSERT_TRUE(writer.fullAtLine().has_value());
        EXPECT_EQ(*writer.fullAtLine(),
                  static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')));
        // Not a byte of room wasted: one more line would not have fitted.
        EXPECT_GT(text.size() + std::string("key 100 a 100 100\n").size(), limit);
        const auto parsed = parseReplay(text, {limit, 1024});
        ASSERT_TRUE(std::holds_alternative<Replay>(parsed)) << text;
        EXPECT_FALSE(std::get<Replay>(parsed).end.has_value());
        EXPECT_EQ(std::get<Replay>(parsed).events.size(), *writer.fullAtLine() - 4);
        EXPECT_EQ(sink.flushedAt.back(), text.size());
    }
    // At the reader's limit the comment names it as the reader does.
    MemorySink sink;
    ReplayWriter writer(sink, {"1.0.0", "start"});
    EXPECT_EQ(writer.largestBytes(), ReplayLimits{}.fileBytes);
    EXPECT_EQ(recordingSizeText(writer.largestBytes()), "64 MiB");
}

TEST(ReplayWriter, FlushesOnceSomeSecondsHavePassed) {
    MemorySink sink;
    ReplayWriter writer(sink, {"1", "x"});
    writer.keyRead(1, Key::character('a'), 10);
    writer.keyRead(2, Key::character('a'), ReplayWriter::kFlushTicks - 1);
    EXPECT_EQ(sink.flushedAt.size(), 1U);
    writer.keyRead(3, Key::character('a'), ReplayWriter::kFlushTicks + 5);
    EXPECT_EQ(sink.flushedAt.size(), 2U);
    EXPECT_EQ(sink.flushedAt.back(), sink.bytes.size());
    // A line held back goes on once the time has passed, events or not.
    writer.keyRead(4, Key::character('a'), ReplayWriter::kFlushTicks + 6);
    writer.readKeyStarts(5, 2 * ReplayWriter::kFlushTicks);
    EXPECT_EQ(sink.flushedAt.size(), 2U);
    writer.readKeyStarts(6, 2 * ReplayWriter::kFlushTicks + 5);
    EXPECT_EQ(sink.flushedAt.size(), 3U);
    EXPECT_EQ(sink.flushedAt.back(), sink.bytes.size());
    // Nothing held back: no flush.
    writer.readKeyStarts(7, 9 * ReplayWriter::kFlushTicks);
    EXPECT_EQ(sink.flushedAt.size(), 3U);
}

TEST(ReplayWriter, WhatItWritesParsesBackEventForEvent) {
    MemorySink sink;
    const auto parsed = parseReplay(writtenRun(sink));
    ASSERT_TRUE(std::holds_alternative<Replay>(parsed)) << std::get<ReplayError>(parsed).message;
    const Replay& replay = std::get<Replay>(parsed);
    EXPECT_EQ(replay.version, "1.0.0");
    EXPECT_EQ(replay.start, "host=headless pacing=queue speed=100");
    ASSERT_EQ(replay.events.size(), 7U);
    for (std::size_t i = 0; i < replay.events.size(); ++i) {
        // Each event writes back to the very line it came from.
        const std::string text = sink.text();
        std::size_t at = 0;
        for (std::uint64_t line = 1; line < replay.events[i].line; ++line) {
            at = text.find('\n', at) + 1;
        }
        EXPECT_EQ(replayLine(replay.events[i]), text.substr(at, text.find('\n', at) - at));
    }
    EXPECT_EQ(replay.events[5].key, (Key{3, 0}));
    ASSERT_TRUE(replay.end.has_value());
    EXPECT_EQ(replay.end->ending, RunEnding::Fatal);
    EXPECT_EQ(replay.end->screenChecksum, 0x0123456789abcdefULL);
    EXPECT_EQ(replay.end->reads, 12U);
    EXPECT_EQ(replay.end->plays, 40U);
}

TEST(ReplayWriter, ARecorderThatKnowsNoVersionStillWritesARecording) {
    MemorySink sink;
    { ReplayWriter writer(sink, {"", ""}); }
    const auto parsed = parseReplay(sink.text());
    ASSERT_TRUE(std::holds_alternative<Replay>(parsed)) << std::get<ReplayError>(parsed).message;
    EXPECT_EQ(std::get<Replay>(parsed).version, "unknown");
}

}  // namespace
}  // namespace plix
