/*
 * Prepares what a run needs before it starts. Options become an ordered list of output requests;
 * once those are opened, each sink is matched back to its purpose by option name, and the run
 * config takes the sinks it uses along with any loaded recording.
 */
#include "cli/run_setup.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "files/read_file.hpp"
#include "replay/run_recording.hpp"

namespace plix {

namespace {

// These names both label the requests and pick out their sinks again, so the two uses must agree.
constexpr std::string_view kTrace = "--trace";
constexpr std::string_view kScreenshot = "--screenshot";
constexpr std::string_view kWav = "--wav";
constexpr std::string_view kGif = "--gif";
constexpr std::string_view kRecord = "--record";

}  // namespace

std::vector<OutputRequest> outputRequests(const Options& options, const std::string& historyFile) {
    std::vector<OutputRequest> requests{
        {.option = kTrace, .path = options.tracePath},
        {.option = kScreenshot, .path = options.screenshotPath},
        {.option = kWav, .path = options.wavPath},
        {.option = kGif, .path = options.gifPath},
        {.option = kRecord, .path = options.recordPath, .log = true},
    };
    // An explicit record path wins over the history file. The record request has to stay last in
    // the list, since back() is what gets changed.
    if (options.recordPath.empty() && !historyFile.empty()) {
        requests.back().path = historyFile;
        requests.back().createNew = true;
        requests.back().sideFile = true;
    }
    return requests;
}

RunOutputs namedOutputs(OutputFiles& files, std::span<const OutputRequest> requests) {
    RunOutputs outputs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // Sinks are found by position, so the files must have been opened from these same requests
        // in the same order.
        ByteSink* const sink = files.sink(i);
        const std::string_view option = requests[i].option;
        if (option == kTrace) outputs.trace = sink;
        if (option == kScreenshot) outputs.screenshot = sink;
        if (option == kWav) outputs.wav = sink;
        if (option == kGif) outputs.gif = sink;
        if (option == kRecord) outputs.record = sink;
    }
    return outputs;
}

std::variant<Replay, std::string> loadReplay(const std::string& path) {
    std::string text;
    // Reads one byte beyond the limit, so a file that is too long can be told from one that just
    // fits.
    if (auto failure = readFileHead(path, ReplayLimits{}.fileBytes + 1, text)) {
        return "recording: " + *failure;
    }
    return parseRecording(text, path);
}

RunConfig runConfig(const Options& options, const RunOutputs& outputs, const Replay* replay) {
    RunConfig config;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.speaker = options.speaker;
    config.trace = outputs.trace;
    config.screenshot = outputs.screenshot;
    config.record = outputs.record;
    config.programVersion = PLIX_VERSION;
    // Only the pointer is kept, so the recording must outlive the config's use.
    config.replay = replay;
    return config;
}

}  // namespace plix
