#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosts/headless/headless.hpp"
#include "machine/fatal.hpp"
#include "machine/synth.hpp"
#include "media/png.hpp"

namespace plix {
namespace {

namespace fs = std::filesystem;

// Whole runs of the game in a scratch folder of their own.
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
        config_.tracePath = path("trace.jsonl");
        config_.screenshotPath = path("screen.png");
        config_.wavPath = path("sound.wav");
    }
    // What the run reports. It says nothing itself: its problems and its
    // fatal stop's message are for the one finishing step to write.
    RunReport run() {
        ::testing::internal::CaptureStderr();
        RunReport report = runHeadless(config_);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        return report;
    }
    static RunOutcome outcomeOf(const RunReport& report) {
        EXPECT_TRUE(report.program.has_value());
        return report.program ? report.program->outcome : RunOutcome::Ended;
    }
    std::vector<std::string> filesMade() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename() != "keys") names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string lastLine(const std::string& text) {
        const std::size_t end = text.find_last_not_of('\n');
        return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
    }

    fs::path dir_;
    HeadlessConfig config_;
};

TEST_F(HeadlessRunTest, ABadKeyScriptStopsTheRunBeforeAnyOutputIsMade) {
    askForEveryOutput();
    writeKeys("0 2\n# fine so far\n@5 Frob\n");
    RunReport report = run();
    EXPECT_FALSE(report.program.has_value());
    EXPECT_EQ(report.problems,
              std::vector<std::string>{path("keys") + ":3: 'Frob' is not a key name"});
    EXPECT_TRUE(filesMade().empty());

    config_.keysPath = path("missing");
    report = run();
    EXPECT_FALSE(report.program.has_value());
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].rfind("key script: cannot read '" + path("missing") + "': ", 0),
              0u)
        << report.problems[0];
    EXPECT_TRUE(filesMade().empty());
}

TEST_F(HeadlessRunTest, EscInTheCountdownEndsWithTheGraphicsScreenShown) {
    askForEveryOutput();
    writeKeys("@5 Esc\n");
    const RunReport report = run();
    EXPECT_EQ(outcomeOf(report), RunOutcome::Ended);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(filesMade(), (std::vector<std::string>{"screen.png", "sound.wav", "trace.jsonl"}));

    const std::string trace = contents(path("trace.jsonl"));
    EXPECT_EQ(trace.substr(0, trace.find('\n')), R"({"ev":"start","tick":0})");
    EXPECT_EQ(lastLine(trace), R"({"ev":"end","tick":0})");

    // Taken before the switch back to text mode: the title is on the screen.
    const std::string png = contents(path("screen.png"));
    int width = 0, height = 0;
    const auto pixels = decodePng(
        std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), width, height);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(std::any_of(pixels->begin(), pixels->end(), [](const Rgb& rgb) {
        return rgb.r == 0 && rgb.g == 170 && rgb.b == 170;
    }));
}

TEST_F(HeadlessRunTest, TheBreakEndingIsAFatalStopWithTheBreakMessage) {
    config_.tracePath = path("trace.jsonl");
    writeKeys("3000 Break\n");  // during the demo, while a frame tone waits for room
    const RunReport report = run();
    ASSERT_EQ(outcomeOf(report), RunOutcome::Fatal);
    EXPECT_EQ(fatalStopText(report.program->fatal), "*Break*");
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(lastLine(contents(path("trace.jsonl"))),
              R"({"ev":"fatal","tick":3000,"msg":"*Break*"})");
}

TEST_F(HeadlessRunTest, AnOutputThatCannotBeWrittenIsAnErrorAndLeavesNothingBehind) {
    config_.tracePath = path("trace.jsonl");
    config_.screenshotPath = dir_.string();  // a folder: the rename over it fails
    config_.stopAfterPlays = 10;
    const RunReport report = run();
    EXPECT_EQ(outcomeOf(report), RunOutcome::Stopped);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].rfind("cannot write '" + dir_.string() + "': ", 0), 0u)
        << report.problems[0];
    EXPECT_EQ(report.problems[0].find('\n'), std::string::npos) << report.problems[0];
    // The trace was still written whole; no temporary file is left over.
    EXPECT_EQ(filesMade(), std::vector<std::string>{"trace.jsonl"});
}

TEST_F(HeadlessRunTest, TheSoundCoversTheRunToItsLastTickAndRunsRepeatExactly) {
    askForEveryOutput();
    config_.pacing = Pacing::Machine;
    writeKeys("2000 Esc\n");
    ASSERT_EQ(outcomeOf(run()), RunOutcome::Ended);
    const std::string trace = contents(path("trace.jsonl"));
    const std::string wav = contents(path("sound.wav"));
    const std::string png = contents(path("screen.png"));

    const std::string end = lastLine(trace);
    ASSERT_EQ(end.rfind(R"({"ev":"end","tick":)", 0), 0u) << end;
    const std::uint64_t endTick = std::stoull(end.substr(end.find(':', 8) + 1));
    EXPECT_GE(endTick, 2000u);
    EXPECT_EQ(wav.size(), 44 + 2 * Synth::tickStartSample(endTick));

    ASSERT_EQ(outcomeOf(run()), RunOutcome::Ended);
    EXPECT_EQ(contents(path("trace.jsonl")), trace);
    EXPECT_EQ(contents(path("sound.wav")), wav);
    EXPECT_EQ(contents(path("screen.png")), png);
}

}  // namespace
}  // namespace plix
