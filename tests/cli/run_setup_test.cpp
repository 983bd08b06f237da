#include "cli/run_setup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"

namespace plix {
namespace {

Options optionsOf(std::vector<std::string_view> args) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    EXPECT_TRUE(std::holds_alternative<Options>(parsed));
    return std::holds_alternative<Options>(parsed) ? std::get<Options>(parsed) : Options{};
}

// Each output reaches the config by what it is, whatever order the requests
// come in: each file holds its own option's name.
TEST(RunSetup, OutputsAreFoundByName) {
    testing::ScratchFolder scratch;
    const Options options = optionsOf({"--headless", "--trace", "t", "--screenshot", "s", "--wav",
                                       "w", "--gif", "g", "--record", "r"});
    std::vector<OutputRequest> requests = outputRequests(options, "");
    ASSERT_EQ(requests.size(), 5u);
    std::reverse(requests.begin(), requests.end());
    for (OutputRequest& request : requests) request.path = scratch / request.path;
    auto opened = OutputFiles::open(requests, std::string_view(), OutputMode::Whole);
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    OutputFiles& files = std::get<OutputFiles>(opened);
    const RunOutputs outputs = namedOutputs(files, requests);
    const auto say = [](ByteSink* sink, std::string_view what) {
        ASSERT_NE(sink, nullptr) << what;
        sink->write({reinterpret_cast<const std::uint8_t*>(what.data()), what.size()});
    };
    say(outputs.trace, "--trace");
    say(outputs.screenshot, "--screenshot");
    say(outputs.wav, "--wav");
    say(outputs.gif, "--gif");
    say(outputs.record, "--record");
    EXPECT_TRUE(files.commit().empty());
    for (const auto& [file, option] : {std::pair{"t", "--trace"},
                                       {"s", "--screenshot"},
                                       {"w", "--wav"},
                                       {"g", "--gif"},
                                       {"r", "--record"}}) {
        EXPECT_EQ(scratch.read(file), option);
    }
}

TEST(RunSetup, AWindowRunWithoutRecordKeepsItsRecordingInTheHistory) {
    const std::vector<OutputRequest> history = outputRequests(optionsOf({}), "/h/1.replay");
    const auto record = std::find_if(history.begin(), history.end(),
                                     [](const OutputRequest& r) { return r.option == "--record"; });
    ASSERT_NE(record, history.end());
    EXPECT_EQ(record->path, "/h/1.replay");
    EXPECT_TRUE(record->createNew);
    EXPECT_TRUE(record->log);
    EXPECT_TRUE(record->sideFile);  // its loss is a warning, not the run's failure
    // --record names the file itself, which is replaced as ever.
    const std::vector<OutputRequest> named =
        outputRequests(optionsOf({"--record", "mine.replay"}), "/h/1.replay");
    const auto mine = std::find_if(named.begin(), named.end(),
                                   [](const OutputRequest& r) { return r.option == "--record"; });
    EXPECT_EQ(mine->path, "mine.replay");
    EXPECT_FALSE(mine->createNew);
    EXPECT_FALSE(mine->sideFile);
}

TEST(RunSetup, TheRunConfigCarriesTheSoundAndTheVersionButNoSettings) {
    const RunConfig config = runConfig(
        optionsOf({"--speaker", "classic", "--volume", "30", "--scale", "2"}), {}, nullptr);
    EXPECT_EQ(config.speaker, Speaker::Classic);
    EXPECT_EQ(config.volumePercent, 30);
    EXPECT_FALSE(config.programVersion.empty());
    // The settings are the window's menu's, which the window's config adds:
    // a headless run and the page's game carry none of the option table.
    EXPECT_TRUE(config.settings.empty());
    EXPECT_TRUE(config.settingDefaults.empty());
}

}  // namespace
}  // namespace plix
