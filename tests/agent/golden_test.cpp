// The golden cases driven through the step interface: each case's key
// script run headless and recorded, then every Read key call it made played
// as a decision (everyRead) with the key the recording says it found, gives
// the golden trace, and where the case ends by itself or waits in vain, its
// screen.
//
// Left out, each for a reason the test checks: a case under the machine's
// pacing (the interface's clock is a queue-paced run's), and a case whose
// break arrives during a Play's wait, where no Read key call is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "agent/agent.hpp"
#include "hosts/headless/headless.hpp"
#include "machine/run_observer.hpp"
#include "media/replay_file.hpp"
#include "support/memory_sink.hpp"
#include "support/parsed_replay.hpp"

namespace plix::agent {
namespace {

namespace fs = std::filesystem;
using plix::testing::MemorySink;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A case's headless run as its args file says.
HeadlessConfig caseConfig(const fs::path& dir) {
    HeadlessConfig config;
    std::istringstream words(readText(dir / "args"));
    for (std::string word; words >> word;) {
        std::string value;
        words >> value;
        if (word == "--pacing") config.pacing = value == "queue" ? Pacing::Queue : Pacing::Machine;
        if (word == "--stop-after-plays") config.stopAfterPlays = std::stoull(value);
        if (word == "--start-time") {
            config.startTimeHundredths =
                ((std::stoi(value.substr(0, 2)) * 60 + std::stoi(value.substr(3, 2))) * 60 +
                 std::stoi(value.substr(6, 2))) *
                    100 +
                std::stoi(value.substr(9, 2));
        }
    }
    if (fs::exists(dir / "keys")) config.keysPath = (dir / "keys").string();
    return config;
}

// Why a case cannot be driven through the interface; empty when it can.
std::string whyLeftOut(const HeadlessConfig& config, const Replay& recording) {
    if (config.pacing != Pacing::Queue) return "machine pacing";
    for (const ReplayEvent& event : recording.events) {
        if (event.kind == ReplayEvent::Kind::Break && event.consumer == BreakConsumer::QueueEntry) {
            return "a break taken by a queue entry";
        }
    }
    return {};
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PLIX_GOLDEN_DIR)) {
        if (fs::exists(entry.path() / "args")) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GoldenCasesThroughTheInterface, GiveTheGoldenTraces) {
    std::set<std::string> leftOut;
    int driven = 0;
    for (const std::string& name : caseNames()) {
        SCOPED_TRACE(name);
        const fs::path dir = fs::path(PLIX_GOLDEN_DIR) / name;
        HeadlessConfig config = caseConfig(dir);
        MemorySink recorded;
        config.record = &recorded;
        config.programVersion = "test";
        runHeadless(config);
        const Replay recording = plix::testing::parsedReplay(recorded.text());
        ASSERT_TRUE(recording.end.has_value());
        if (const std::string why = whyLeftOut(config, recording); !why.empty()) {
            leftOut.insert(name + ": " + why);
            continue;
        }
        ++driven;

        // The key of every Read key call that found one, in call order.
        std::vector<const ReplayEvent*> keys;
        for (const ReplayEvent& event : recording.events) {
            if (event.kind == ReplayEvent::Kind::Key) keys.push_back(&event);
        }
        const EndCheckpoint& end = *recording.end;
        const std::string golden = readText(dir / "expected.jsonl");
        // A run that waited in vain ends with its idle line, which the
        // interface, whose program decides, has no cause to write.
        const std::string idleLine = golden.substr(golden.rfind('\n', golden.size() - 2) + 1);
        const bool idle = end.ending == RunEnding::Idle;
        const std::string wanted =
            idle ? golden.substr(0, golden.size() - idleLine.size()) : golden;

        MemorySink trace;
        Game game(GameOptions{.everyRead = true});
        game.reset(0, static_cast<std::uint64_t>(config.startTimeHundredths),
                   RunOutputs{.trace = &trace});
        std::size_t next = 0;
        while (!game.ended() && game.readCall() <= end.reads) {
            const std::uint64_t call = game.readCall();
            const bool inWait = game.place() == Place::RoundEnd || game.place() == Place::MatchEnd;
            if (idle && call == end.reads) break;  // where the case waited for a key in vain
            Action action = Action::none();
            if (next < keys.size() && keys[next]->index == call) {
                action = Action::press(keys[next++]->key);
            } else if (inWait && next < keys.size() && keys[next]->index == call + 1) {
                // This read found nothing; the key came when the clock had
                // run to its tick, and the next read found it.
                action = Action::at(keys[next]->pressTick, Action::press(keys[next]->key));
                ++next;
            }
            game.step(action);
        }
        EXPECT_EQ(next, keys.size());
        const std::string made = trace.text();
        ASSERT_GE(made.size(), wanted.size());
        EXPECT_EQ(made.substr(0, wanted.size()), wanted);
        if (idle || end.ending == RunEnding::Ended) {
            EXPECT_EQ(made.size(), wanted.size());
            EXPECT_EQ(screenChecksum(game.screen()), end.screenChecksum);
            EXPECT_EQ(game.readCall(), end.reads);
        }
    }
    EXPECT_EQ(leftOut,
              (std::set<std::string>{"break-during-play-wait: a break taken by a queue entry",
                                     "machine-pacing-demo: machine pacing"}));
    EXPECT_GE(driven, 14);
}

}  // namespace
}  // namespace plix::agent
