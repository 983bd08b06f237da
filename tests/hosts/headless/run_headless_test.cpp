#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/headless/headless.hpp"
#include "machine/fatal.hpp"
#include "machine/synth.hpp"
#include "media/png.hpp"
#include "media/wav.hpp"
#include "support/memory_sink.hpp"

namespace plix {
namespace {

namespace fs = std::filesystem;
using testing::MemorySink;

// Whole runs of the game, their outputs into memory, their key script in a
// scratch folder of its own.
class HeadlessRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "plix_headless_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
        config_.pacing = Pacing::Queue;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    void writeKeys(std::string_view script) {
        std::ofstream(path("keys")) << script;
        config_.keysPath = path("keys");
    }
    void askForEveryOutput() {
        config_.trace = &trace_;
        config_.screenshot = &screenshot_;
        config_.wav = &wav_;
    }
    // What the run reports. It says nothing itself: its problems and its
    // fatal stop's message are for the one finishing step to write.
    RunReport run() {
        trace_ = MemorySink{};
        screenshot_ = MemorySink{};
        wav_ = MemorySink{};
        ::testing::internal::CaptureStderr();
        RunReport report = runHeadless(config_);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        return report;
    }
    static RunOutcome outcomeOf(const RunReport& report) {
        EXPECT_TRUE(report.program.has_value());
        return report.program ? report.program->outcome : RunOutcome::Ended;
    }
    static std::string lastLine(const std::string& text) {
        const std::size_t end = text.find_last_not_of('\n');
        return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
    }
    static std::uint64_t tickOf(const std::string& line) {
        const std::size_t at = line.find("\"tick\":");
        EXPECT_NE(at, std::string::npos) << line;
        return std::stoull(line.substr(at + 7));
    }
    static std::uint32_t le32(const MemorySink& sink, std::size_t offset) {
        std::uint32_t value = 0;
        for (int byte = 3; byte >= 0; --byte) value = value << 8 | sink.bytes.at(offset + byte);
        return value;
    }

    fs::path dir_;
    HeadlessConfig config_;
    MemorySink trace_, screenshot_, wav_;
};

TEST_F(HeadlessRunTest, ABadKeyScriptStopsTheRunBeforeAnythingIsWritten) {
    askForEveryOutput();
    writeKeys("0 2\n# fine so far\n@5 Frob\n");
    RunReport report = run();
    EXPECT_FALSE(report.program.has_value());
    EXPECT_EQ(report.problems,
              std::vector<std::string>{"'" + path("keys") + "':3: 'Frob' is not a key name"});
    EXPECT_EQ(trace_.writes + screenshot_.writes + wav_.writes, 0u);

    config_.keysPath = path("missing");
    report = run();
    EXPECT_FALSE(report.program.has_value());
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].rfind("key script: cannot read '" + path("missing") + "': ", 0),
              0u)
        << report.problems[0];
    EXPECT_EQ(trace_.writes + screenshot_.writes + wav_.writes, 0u);
}

TEST_F(HeadlessRunTest, EscInTheCountdownEndsWithTheGraphicsScreenShown) {
    askForEveryOutput();
    writeKeys("@5 Esc\n");
    const RunReport report = run();
    EXPECT_EQ(outcomeOf(report), RunOutcome::Ended);
    EXPECT_TRUE(report.problems.empty());

    const std::string trace = trace_.text();
    EXPECT_EQ(trace.substr(0, trace.find('\n')), R"({"ev":"start","tick":0})");
    EXPECT_EQ(lastLine(trace), R"({"ev":"end","tick":0})");

    // Taken before the switch back to text mode: the title is on the screen.
    int width = 0, height = 0;
    const auto pixels = decodePng(screenshot_.bytes, width, height);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(std::any_of(pixels->begin(), pixels->end(), [](const Rgb& rgb) {
        return rgb.r == 0 && rgb.g == 170 && rgb.b == 170;
    }));
    EXPECT_EQ(wav_.bytes.size(), WavWriter::kHeaderBytes);
}

TEST_F(HeadlessRunTest, TheBreakEndingIsAFatalStopWithTheBreakMessage) {
    config_.trace = &trace_;
    writeKeys("3000 Break\n");  // during the demo, while a frame tone waits for room
    const RunReport report = run();
    ASSERT_EQ(outcomeOf(report), RunOutcome::Fatal);
    EXPECT_EQ(fatalStopText(report.program->fatal), "*Break*");
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(lastLine(trace_.text()), R"({"ev":"fatal","tick":3000,"msg":"*Break*"})");
}

TEST_F(HeadlessRunTest, TheSoundCoversTheRunToItsLastTickAndRunsRepeatExactly) {
    askForEveryOutput();
    config_.pacing = Pacing::Machine;
    writeKeys("2000 Esc\n");
    ASSERT_EQ(outcomeOf(run()), RunOutcome::Ended);
    const std::string trace = trace_.text();
    const std::vector<std::uint8_t> wav = wav_.bytes;
    const std::vector<std::uint8_t> png = screenshot_.bytes;

    const std::string end = lastLine(trace);
    ASSERT_EQ(end.rfind(R"({"ev":"end","tick":)", 0), 0u) << end;
    const std::uint64_t endTick = tickOf(end);
    EXPECT_GE(endTick, 2000u);
    EXPECT_EQ(wav.size(), 44 + 2 * Synth::tickStartSample(endTick));
    EXPECT_EQ(le32(wav_, 40), wav.size() - 44);  // the header's sizes were filled in
    EXPECT_EQ(le32(wav_, 4), wav.size() - 8);

    ASSERT_EQ(outcomeOf(run()), RunOutcome::Ended);
    EXPECT_EQ(trace_.text(), trace);
    EXPECT_EQ(wav_.bytes, wav);
    EXPECT_EQ(screenshot_.bytes, png);
}

TEST_F(HeadlessRunTest, TheClassicSpeakerColoursOnlyTheSound) {
    askForEveryOutput();
    config_.stopAfterPlays = 400;
    ASSERT_EQ(outcomeOf(run()), RunOutcome::Stopped);
    const std::string trace = trace_.text();
    const std::vector<std::uint8_t> wav = wav_.bytes;
    const std::vector<std::uint8_t> png = screenshot_.bytes;

    config_.speaker = Speaker::Classic;
    ASSERT_EQ(outcomeOf(run()), RunOutcome::Stopped);
    EXPECT_EQ(trace_.text(), trace);
    EXPECT_EQ(screenshot_.bytes, png);
    ASSERT_EQ(wav_.bytes.size(), wav.size());
    EXPECT_TRUE(std::equal(wav.begin(), wav.begin() + 44, wav_.bytes.begin()));  // the header
    EXPECT_NE(wav_.bytes, wav);
}

// The trace and the sound go to their sinks as the run goes, a line or a
// few thousand samples at a time, however long the run: a wait of 10^8
// ticks (two days of game time) needs no more memory than a short one.
// The WAV file fills to its largest size (lowered here from 4 GiB), stays
// valid and says so once; the run itself goes on to its end.
TEST_F(HeadlessRunTest, OutputsStreamAndTheSoundStopsAtTheLargestWavFile) {
    askForEveryOutput();
    constexpr std::uint64_t kLargest = 1'000'000;
    config_.largestWavDataBytes = kLargest;
    writeKeys("@1 2\n100000000 Esc\n");  // the end-of-round wait finds its key at tick 10^8
    ASSERT_EQ(outcomeOf(run()), RunOutcome::Ended);

    const std::string trace = trace_.text();
    EXPECT_EQ(lastLine(trace), R"({"ev":"end","tick":100000000})");
    // One line at a time: a write for each line, none of them long.
    EXPECT_GT(trace_.writes, 50u);
    EXPECT_EQ(trace_.writes,
              static_cast<std::size_t>(std::count(trace.begin(), trace.end(), '\n')));
    EXPECT_LE(trace_.largestWrite, 200u);

    ASSERT_EQ(wav_.bytes.size(), WavWriter::kHeaderBytes + kLargest);
    EXPECT_EQ(le32(wav_, 40), kLargest);
    EXPECT_EQ(le32(wav_, 4), kLargest + 36);
    EXPECT_LE(wav_.largestWrite, 64 * 2 * 83u);  // a piece of 64 ticks at most
    ASSERT_EQ(wav_.endedShort.size(), 1u);
    EXPECT_EQ(
        wav_.endedShort[0],
        "the sound reached the most a WAV file can hold; the file keeps its first 0:00:10.41");

    // Up to the limit the sound is the one an unlimited run makes.
    const std::vector<std::uint8_t> capped = wav_.bytes;
    config_.largestWavDataBytes = WavWriter::kLargestDataBytes;
    writeKeys("@1 2\n20000 Esc\n");
    ASSERT_EQ(outcomeOf(run()), RunOutcome::Ended);
    ASSERT_GT(wav_.bytes.size(), capped.size());
    EXPECT_TRUE(std::equal(capped.begin() + 44, capped.end(), wav_.bytes.begin() + 44));
}

}  // namespace
}  // namespace plix
