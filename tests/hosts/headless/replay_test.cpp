// Recordings of whole headless runs, replayed: the same outputs byte for
// byte, a changed recording caught at its next checkpoint, a recording cut
// short replayed to its last event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "media/replay_file.hpp"
#include "support/memory_sink.hpp"
#include "support/parsed_replay.hpp"

namespace plix {
namespace {

namespace fs = std::filesystem;
using testing::MemorySink;

// Owned copies of what a run wrote, which outlive the sinks they were taken from.
struct Outputs {
    RunReport report;
    std::string trace, screenshot, wav;
};

// The config is taken by value, so the pointers to these local sinks never reach the caller's
// copy. Trace, screenshot and wav set by the caller are replaced; its record and replay pointers
// are kept.
Outputs run(HeadlessConfig config) {
    MemorySink trace, screenshot, wav;
    config.trace = &trace;
    config.screenshot = &screenshot;
    config.wav = &wav;
    Outputs out;
    out.report = runHeadless(config);
    out.trace = trace.text();
    out.screenshot = screenshot.text();
    out.wav = wav.text();
    return out;
}

// The recording of a run of `config`, and the run's own outputs.
std::string record(HeadlessConfig config, Outputs* outputs = nullptr) {
    // The sink is hooked in before run, which leaves the record pointer alone, so one run yields
    // both the recording and its outputs. The fixed version string keeps the text independent of
    // the build.
    MemorySink recording;
    config.record = &recording;
    config.programVersion = "test";
    Outputs out = run(config);
    if (outputs != nullptr) *outputs = std::move(out);
    return recording.text();
}

Replay parsed(const std::string& text) {
    return testing::parsedReplay(text);
}

// The config holds a pointer to the recording, which must stay alive until the run returns.
Outputs replay(const Replay& recording, Pacing pacing) {
    HeadlessConfig config;
    config.pacing = pacing;
    config.replay = &recording;
    return run(config);
}

// `text` with its line that holds `part` for the `skip`+1-th time replaced
// by what `edit` makes of it.
template <typename Edit>
std::string editLine(const std::string& text, const std::string& part, int skip, Edit edit) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        // skip goes down only on lines that match, so 2 edits the third match; after that it is
        // negative and no further line is touched. Without a match the lines come back unchanged,
        // which callers have to check for themselves.
        if (line.find(part) != std::string::npos && skip-- == 0) line = edit(line);
        out += line;
        out += '\n';
    }
    return out;
}

// The parameter is the name of a case folder under PLIX_GOLDEN_DIR.
class ReplayGolden : public ::testing::TestWithParam<const char*> {};

// A golden case's key script, recorded and replayed with the same pacing:
// the trace, the screen and the sound come out byte for byte the same, and
// so do how the run ended and what it reported.
TEST_P(ReplayGolden, ReplaysItsKeyScriptRunToTheSameOutputs) {
    const fs::path dir = fs::path(PLIX_GOLDEN_DIR) / GetParam();
    std::ifstream argsFile(dir / "args");
    std::stringstream args;
    args << argsFile.rdbuf();
    HeadlessConfig config;
    std::istringstream words(args.str());
    for (std::string word; words >> word;) {
        std::string value;
        words >> value;
        if (word == "--pacing") config.pacing = value == "queue" ? Pacing::Queue : Pacing::Machine;
        if (word == "--stop-after-plays") config.stopAfterPlays = std::stoull(value);
        if (word == "--start-time") {
            config.startTimeHundredths =
                ((std::stoi(value.substr(0, 2)) * 60 + std::stoi(value.substr(3, 2))) * 60 +
                 std::stoi(value.substr(6, 2))) *
                100;
        }
    }
    if (fs::exists(dir / "keys")) config.keysPath = (dir / "keys").string();
    config.wav = nullptr;

    Outputs recorded;
    const std::string text = record(config, &recorded);
    const Replay recording = parsed(text);
    ASSERT_TRUE(recording.end.has_value()) << text;
    const Outputs replayed = replay(recording, config.pacing);

    EXPECT_FALSE(replayed.report.replayDifference.has_value()) << *replayed.report.replayDifference;
    EXPECT_TRUE(replayed.report.notes.empty());
    ASSERT_TRUE(replayed.report.program.has_value());
    EXPECT_EQ(replayed.report.program->outcome, recorded.report.program->outcome);
    EXPECT_EQ(replayed.trace, recorded.trace);
    EXPECT_EQ(replayed.screenshot, recorded.screenshot);
    EXPECT_EQ(replayed.wav, recorded.wav);
    EXPECT_FALSE(recorded.trace.empty());

    // A recording once loaded runs again from its start, as often as asked
    // (a viewer seeking in it does): nothing of it is used up.
    const Outputs again = replay(recording, config.pacing);
    EXPECT_FALSE(again.report.replayDifference.has_value());
    EXPECT_EQ(again.trace, recorded.trace);
    EXPECT_EQ(again.screenshot, recorded.screenshot);
}

INSTANTIATE_TEST_SUITE_P(GoldenCases, ReplayGolden,
                         ::testing::Values("average-no-sound-wall-keys", "break-during-play-wait",
                                           "countdown-keys-ignored", "demo-congratulation",
                                           "esc-in-countdown", "keys-ignored-in-round-and-wait",
                                           "machine-pacing-demo", "suicidal-sound-wall-keys",
                                           "title-screen"));

class ReplayScratch : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "plix_replay_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call overwrites the same keys file, so a config must be run before the next one is
    // made. The stream closes at the end of its statement, and the script is on disk by then.
    HeadlessConfig withKeys(std::string_view script, Pacing pacing) {
        std::ofstream(dir_ / "keys") << script;
        HeadlessConfig config;
        config.pacing = pacing;
        config.keysPath = (dir_ / "keys").string();
        return config;
    }
    fs::path dir_;
};

// Breaks taken either way, under either pacing, with the sound recorded:
// the sound stops where it did, the program ends where it did.
TEST_F(ReplayScratch, BreaksReplayWhereTheyWereTaken) {
    // takenBy is the word the recording must hold for the way the Break was taken: by a key read
    // or by a queue entry.
    struct Case {
        const char* script;
        Pacing pacing;
        const char* takenBy;
    };
    const Case cases[] = {
        // In the end-of-round wait: the next Read key takes it.
        {"@1 1\n4000 Break\n4100 Space\n9000 Esc\n", Pacing::Queue, " read "},
        // In the demo's Play wait: the next queue entry takes it.
        {"@1 1\n4000 Break\n4100 Space\n9000 Esc\n", Pacing::Machine, " read "},
        {"3000 Break\n", Pacing::Queue, " entry "},
        {"@1 2\n1200 Ins\n1500 Break\n", Pacing::Machine, " entry "},
    };
    for (const Case& c : cases) {
        HeadlessConfig config = withKeys(c.script, c.pacing);
        // Caps the run, so that a Break which is missed cannot keep the test going without end.
        config.stopAfterPlays = 5000;
        Outputs recorded;
        const std::string text = record(config, &recorded);
        // Without a recorded break the comparisons below could pass on a run that had none. The
        // leading '\n' ties the word to the start of a line.
        EXPECT_NE(text.find(std::string("\nbreak ")), std::string::npos) << text;
        EXPECT_NE(text.find(c.takenBy), std::string::npos) << text;
        const Replay recording = parsed(text);
        const Outputs replayed = replay(recording, c.pacing);
        EXPECT_FALSE(replayed.report.replayDifference.has_value()) << c.script;
        EXPECT_EQ(replayed.trace, recorded.trace) << c.script;
        EXPECT_EQ(replayed.screenshot, recorded.screenshot) << c.script;
        EXPECT_EQ(replayed.wav, recorded.wav) << c.script;
    }
}

// The game state depends on the recorded inputs alone: a recording made
// under one pacing replays under the other to the same checkpoints.
TEST_F(ReplayScratch, ARecordingReplaysUnderTheOtherPacing) {
    // @900 may follow tick 4000 because play counts and ticks are ordered separately. The Esc
    // after the 900th Play is what lets the program reach its own end.
    const char* script = "@1 1\n1000 Ins\n1400 Del\n1800 Ins\n2600 F10\n4000 Space\n@900 Esc\n";
    for (const Pacing pacing : {Pacing::Queue, Pacing::Machine}) {
        const std::string text = record(withKeys(script, pacing));
        const Replay recording = parsed(text);
        const Pacing other = pacing == Pacing::Queue ? Pacing::Machine : Pacing::Queue;
        const Outputs replayed = replay(recording, other);
        // Only the checkpoints and the ending are compared here; the outputs are left out, as the
        // two runs are paced differently.
        EXPECT_FALSE(replayed.report.replayDifference.has_value())
            << *replayed.report.replayDifference << "\n"
            << text;
        ASSERT_TRUE(replayed.report.program.has_value());
        EXPECT_EQ(replayed.report.program->outcome, RunOutcome::Ended);
    }
}

TEST_F(ReplayScratch, AChangedRecordingIsCaughtAtTheNextCheckpoint) {
    const fs::path dir = fs::path(PLIX_GOLDEN_DIR) / "suicidal-sound-wall-keys";
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.keysPath = (dir / "keys").string();
    const std::string text = record(config);

    struct Case {
        const char* what;
        std::string edited;
        std::string_view says;
    };
    const auto swapTurn = [](std::string line) {
        return line.replace(line.find(" Ins "), 5, " Del ");
    };
    const auto laterMinute = [](std::string line) {
        // time CALL HUNDREDTHS TICK: one minute more.
        const std::size_t first = line.find(' ', 5) + 1;
        const std::size_t end = line.find(' ', first);
        const long value = std::stol(line.substr(first, end - first)) + 6000;
        return line.replace(first, end - first, std::to_string(value));
    };
    const auto laterSecond = [](std::string line) {
        const std::size_t first = line.find(' ', 5) + 1;
        const std::size_t end = line.find(' ', first);
        const long value = std::stol(line.substr(first, end - first)) + 100;
        return line.replace(first, end - first, std::to_string(value));
    };
    const Case cases[] = {
        // The next key is then read at another tick, before any checkpoint.
        {"a turn key of a round", editLine(text, " Ins ", 0, swapTurn), "at the key of line"},
        {"the minutes before round setup", editLine(text, "time ", 2, laterMinute),
         "round checkpoint of line"},
        {"the seconds before round setup", editLine(text, "time ", 3, laterSecond),
         "round checkpoint of line"},
        {"the end's scores",
         editLine(text, "end ", 0,
                  [](std::string line) {
                      // end ENDING YOU COMPUTER ...: one more for YOU.
                      const std::size_t you = line.find(' ', 4) + 1;
                      return line.insert(you, "1");
                  }),
         "end checkpoint of line"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.edited, text) << c.what;
        const Replay recording = parsed(c.edited);
        const Outputs replayed = replay(recording, Pacing::Queue);
        ASSERT_TRUE(replayed.report.replayDifference.has_value()) << c.what;
        const std::string& line = *replayed.report.replayDifference;
        EXPECT_NE(line.find(c.says), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find("recorded "), std::string::npos) << line;
        EXPECT_NE(line.find(", replayed "), std::string::npos) << line;
        // The outputs go up to the difference, no further.
        EXPECT_FALSE(replayed.trace.empty());
        EXPECT_FALSE(replayed.screenshot.empty());
    }
}

TEST_F(ReplayScratch, ARecordingWithoutItsEndStopsAtItsLastEvent) {
    const std::string text =
        record(withKeys("@1 1\n1000 Ins\n4000 Space\n4800 Del\n9000 Esc\n", Pacing::Queue));
    // Cut right after the second round setup, as a killed run leaves it.
    std::size_t cut = text.find("\nround ");
    // If the first search finds nothing, cut + 1 wraps round to 0 and this one fails in the same
    // way, so a single check afterwards covers both.
    cut = text.find("\nround ", cut + 1);
    ASSERT_NE(cut, std::string::npos) << text;
    // cut is at the '\n' in front of the round line, so the search starts one past it. The final +
    // 1 keeps that line's own '\n', and the text ends on a complete line.
    cut = text.find('\n', cut + 1) + 1;
    const Replay recording = parsed(text.substr(0, cut));
    ASSERT_FALSE(recording.end.has_value());
    const Outputs replayed = replay(recording, Pacing::Queue);
    EXPECT_FALSE(replayed.report.replayDifference.has_value());
    // Must hold before notes[0] is read.
    ASSERT_EQ(replayed.report.notes.size(), 1U);
    EXPECT_NE(replayed.report.notes[0].find("no end line"), std::string::npos);
    ASSERT_TRUE(replayed.report.program.has_value());
    EXPECT_EQ(replayed.report.program->outcome, RunOutcome::Stopped);
    // The trace ends with the second round's setup: nothing of the demo after it.
    const std::size_t lastRound = replayed.trace.rfind("\"ev\":\"round\"");
    ASSERT_NE(lastRound, std::string::npos);
    EXPECT_EQ(replayed.trace.find("\"ev\":\"round\"", lastRound + 1), std::string::npos);
    // Line ends in the whole trace less those before the last round event leave exactly one, its
    // own, so no event follows it.
    EXPECT_EQ(std::count(replayed.trace.begin(), replayed.trace.end(), '\n') -
                  std::count(replayed.trace.begin(), replayed.trace.begin() + lastRound, '\n'),
              1);
}

// The lines of a recording, each without its line end.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

// The words of a line, and the line made of them again.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string lineOf(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

// A recording cut after any of its lines, as a killed run or a full disk
// leaves it, replays to its last event and says so: never a difference.
TEST_F(ReplayScratch, ARecordingCutAfterAnyLineReplaysToItsLastEvent) {
    for (const Pacing pacing : {Pacing::Queue, Pacing::Machine}) {
        const std::string text = record(
            withKeys("@1 1\n1000 Ins\n3000 Break\n4000 Space\n4800 Del\n9000 Esc\n", pacing));
        const std::vector<std::string> lines = linesOf(text);
        ASSERT_GT(lines.size(), 10U) << text;
        ASSERT_TRUE(lines.back().starts_with("end ")) << text;
        // From the start line alone to every line but the end line.
        for (std::size_t kept = 3; kept < lines.size(); ++kept) {
            const Replay recording = parsed(joined(lines, kept));
            const Outputs replayed = replay(recording, pacing);
            const std::string where =
                "cut after line " + std::to_string(kept) + ": " + lines[kept - 1];
            EXPECT_FALSE(replayed.report.replayDifference.has_value())
                << where << "\n"
                << *replayed.report.replayDifference;
            ASSERT_EQ(replayed.report.notes.size(), 1U) << where;
            EXPECT_NE(replayed.report.notes[0].find("no end line"), std::string::npos) << where;
        }
    }
}

// A stopped run's recording (--stop-after-plays) has its final screen
// compared: one of the last turn keys before the stop edited is caught,
// even where the scores and the counts stay as they were.
TEST_F(ReplayScratch, AStoppedRecordingHasItsScreenCompared) {
    struct Case {
        const char* name;
        Pacing pacing;
    };
    // The scripts were made for queue pacing's rounds; under the machine's,
    // the run goes other ways.
    const Case cases[] = {{"average-no-sound-wall-keys", Pacing::Queue},
                          {"beginners-autopilot", Pacing::Queue},
                          {"suicidal-sound-wall-keys", Pacing::Queue},
                          {"suicidal-sound-wall-keys", Pacing::Machine}};
    for (const auto& [name, pacing] : cases) {
        {
            HeadlessConfig config;
            config.pacing = pacing;
            config.keysPath = (fs::path(PLIX_GOLDEN_DIR) / name / "keys").string();
            config.stopAfterPlays = 30000;
            const std::vector<std::string> whole = linesOf(record(config));
            const std::uint64_t plays = std::stoull(wordsOf(whole.back()).at(6));
            config.stopAfterPlays = plays * 7 / 10;
            const std::string text = record(config);
            const std::vector<std::string> lines = linesOf(text);
            ASSERT_TRUE(lines.back().starts_with("end stopped ")) << name;
            EXPECT_FALSE(replay(parsed(text), pacing).report.replayDifference.has_value());

            std::vector<std::size_t> turns;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::vector<std::string> w = wordsOf(lines[i]);
                if (w[0] == "key" && (w[2] == "Ins" || w[2] == "Del")) turns.push_back(i);
            }
            ASSERT_GE(turns.size(), 3U) << name;
            for (std::size_t t = turns.size() - 3; t < turns.size(); ++t) {
                std::vector<std::string> edited = lines;
                std::vector<std::string> w = wordsOf(edited[turns[t]]);
                w[2] = w[2] == "Ins" ? "Del" : "Ins";
                edited[turns[t]] = lineOf(w);
                const Outputs replayed = replay(parsed(joined(edited, edited.size())), pacing);
                EXPECT_TRUE(replayed.report.replayDifference.has_value())
                    << name << ", " << (pacing == Pacing::Queue ? "queue" : "machine") << ": line "
                    << turns[t] + 1 << " edited to " << edited[turns[t]];
            }
        }
    }
}

// Under machine pacing a key wait's clock moves with its calls' machine
// time: a replay's wait keeps to its recorded key's call and lets no later
// arrival move the clock first, so the trace is the same, ticks and all.
TEST_F(ReplayScratch, KeyScriptRunsReplayUnderMachinePacingToTheSameTrace) {
    for (const char* name : {"average-no-sound-wall-keys", "suicidal-sound-wall-keys"}) {
        HeadlessConfig config;
        config.pacing = Pacing::Machine;
        config.keysPath = (fs::path(PLIX_GOLDEN_DIR) / name / "keys").string();
        config.stopAfterPlays = 3000;
        config.wav = nullptr;
        Outputs recorded;
        const Replay recording = parsed(record(config, &recorded));
        const Outputs replayed = replay(recording, Pacing::Machine);
        EXPECT_FALSE(replayed.report.replayDifference.has_value())
            << name << ": " << *replayed.report.replayDifference;
        EXPECT_EQ(replayed.trace, recorded.trace) << name;
        EXPECT_EQ(replayed.screenshot, recorded.screenshot) << name;
    }
}

// A headless recording replayed on the same clock (headless, same pacing
// and speed) has every tick it holds compared; one from another host has
// none compared, its ticks being that host's.
TEST_F(ReplayScratch, TicksAreComparedWhereTheClockIsTheRecordings) {
    const std::string text =
        record(withKeys("@1 1\n1000 Ins\n4000 Space\n4800 Del\n9000 Esc\n", Pacing::Queue));
    const std::vector<std::string> lines = linesOf(text);
    // The recording with the tick of its last `kind` line moved by one, up
    // or down, where the ticks stay in order.
    const auto movedTick = [&lines](std::string_view kind) {
        std::vector<std::string> edited = lines;
        const auto tickOf = [&edited](std::size_t i) {
            return std::stoull(wordsOf(edited[i]).back());
        };
        for (std::size_t i = edited.size() - 1; i >= 3; --i) {
            std::vector<std::string> w = wordsOf(edited[i]);
            if (w[0] != kind) continue;
            const std::uint64_t tick = tickOf(i);
            if (i + 1 == edited.size() || tickOf(i + 1) > tick) {
                w.back() = std::to_string(tick + 1);
            } else if (tickOf(i - 1) < tick && (kind != "key" || std::stoull(w[3]) < tick)) {
                w.back() = std::to_string(tick - 1);
            } else {
                continue;
            }
            edited[i] = lineOf(w);
            return joined(edited, edited.size());
        }
        ADD_FAILURE() << "no " << kind << " line to edit";
        return joined(lines, lines.size());
    };
    // A round setup's time of day lines share their tick with the round line:
    // the second round's three lines, one tick later.
    const auto timesLater = [&lines]() {
        std::vector<std::string> edited = lines;
        for (std::size_t i = 0; i < edited.size(); ++i) {
            if (!edited[i].starts_with("time 3 ")) continue;
            for (std::size_t j = i; j < i + 3; ++j) {
                std::vector<std::string> w = wordsOf(edited[j]);
                w.back() = std::to_string(std::stoull(w.back()) + 1);
                edited[j] = lineOf(w);
            }
        }
        return joined(edited, edited.size());
    };
    struct Case {
        const char* what;
        std::string edited;
        std::string_view says;
    };
    const Case cases[] = {
        {"the end tick", movedTick("end"), "end checkpoint of line"},
        {"a round's tick", movedTick("round"), "round checkpoint of line"},
        {"a key's tick", movedTick("key"), "key of line"},
        {"a time of day's tick", timesLater(), "time of day of line"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.edited, text) << c.what;
        const Outputs replayed = replay(parsed(c.edited), Pacing::Queue);
        ASSERT_TRUE(replayed.report.replayDifference.has_value()) << c.what;
        const std::string& line = *replayed.report.replayDifference;
        EXPECT_NE(line.find(c.says), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find("recorded tick "), std::string::npos) << c.what << ": " << line;

        // From a window, or at the other pacing, the ticks are not the
        // replay's to compare.
        std::string windowed = c.edited;
        windowed.replace(windowed.find("host=headless"), 13, "host=desktop");
        EXPECT_FALSE(replay(parsed(windowed), Pacing::Queue).report.replayDifference.has_value())
            << c.what;
        EXPECT_FALSE(replay(parsed(c.edited), Pacing::Machine).report.replayDifference.has_value())
            << c.what;
    }
}

// A key wait whose recorded key comes a million million Read key calls
// later (as a window left waiting could record) passes over the calls
// between at once, and replays to the same end, screen and ticks included.
TEST_F(ReplayScratch, AKeyWaitPassesOverTheCallsBeforeItsKey) {
    const std::string text = record(withKeys("@1 1\n1000 Ins\n4000 Esc\n", Pacing::Queue));
    std::vector<std::string> lines = linesOf(text);
    constexpr std::uint64_t kLater = 1'000'000'000'000;
    std::vector<std::string> esc = wordsOf(lines[lines.size() - 2]);
    ASSERT_EQ(esc[2], "Esc") << text;
    esc[1] = std::to_string(std::stoull(esc[1]) + kLater);
    lines[lines.size() - 2] = lineOf(esc);
    std::vector<std::string> end = wordsOf(lines.back());
    end[5] = std::to_string(std::stoull(end[5]) + kLater);
    lines.back() = lineOf(end);
    const Outputs replayed = replay(parsed(joined(lines, lines.size())), Pacing::Queue);
    EXPECT_FALSE(replayed.report.replayDifference.has_value()) << *replayed.report.replayDifference;
    ASSERT_TRUE(replayed.report.program.has_value());
    EXPECT_EQ(replayed.report.program->outcome, RunOutcome::Ended);
}

TEST_F(ReplayScratch, StopAfterPlaysStillStopsAReplay) {
    const std::string text = record(withKeys("@1 1\n9000 Esc\n", Pacing::Queue));
    const Replay recording = parsed(text);
    // Built by hand because the replay helper has no way to pass a play limit along with the
    // recording.
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.replay = &recording;
    config.stopAfterPlays = 20;
    const Outputs replayed = run(config);
    ASSERT_TRUE(replayed.report.program.has_value());
    // The recorded script runs on to an Esc at tick 9000, so Stopped rather than Ended shows that
    // the limit of 20 plays came first. Stopping early must not count as a difference from the
    // recording.
    EXPECT_EQ(replayed.report.program->outcome, RunOutcome::Stopped);
    EXPECT_FALSE(replayed.report.replayDifference.has_value());
}

}  // namespace
}  // namespace plix
