// The program: reads the command line, opens the run's output files, builds
// the one host it asks for from a plain config, runs the program once and
// finishes the run: its exit status, its lines and its outputs.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "cli/options.hpp"
#include "cli/output_files.hpp"
#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#ifdef PLIX_HAVE_DESKTOP
#include "hosts/desktop/desktop.hpp"
#endif

namespace {

using namespace plix;

// The outputs a command line may ask for, in the order their sinks are numbered.
enum OutputIndex : std::size_t { kTraceOutput, kScreenshotOutput, kWavOutput };

std::vector<OutputRequest> outputRequests(const Options& options) {
    return {{"--trace", options.tracePath},
            {"--screenshot", options.screenshotPath},
            {"--wav", options.wavPath}};
}

HeadlessConfig headlessConfig(const Options& options, OutputFiles& outputs) {
    HeadlessConfig config;
    config.pacing = options.pacing;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.startTimeHundredths = options.startTimeHundredths;
    config.keysPath = options.keysPath;
    config.stopAfterPlays = options.stopAfterPlays;
    config.trace = outputs.sink(kTraceOutput);
    config.screenshot = outputs.sink(kScreenshotOutput);
    config.wav = outputs.sink(kWavOutput);
    return config;
}

#ifdef PLIX_HAVE_DESKTOP
DesktopConfig desktopConfig(const Options& options, OutputFiles& outputs) {
    DesktopConfig config;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.trace = outputs.sink(kTraceOutput);
    config.scale = options.scale;
    config.fullscreen = options.fullscreen;
    config.aspect = options.aspect;
    config.integerScaling = options.integerScaling;
    config.laptopKeys = options.laptopKeys;
    config.bindings = options.bindings;
    return config;
}
#endif

RunReport runOnce(const Options& options, OutputFiles& outputs, RunMessages& messages) {
    if (options.headless) return runHeadless(headlessConfig(options, outputs));
#ifdef PLIX_HAVE_DESKTOP
    return runDesktop(desktopConfig(options, outputs),
                      [&messages](std::string_view line) { messages.note(line); });
#else
    (void)messages;
    return RunReport{std::nullopt,
                     {"this build has no window; run it with --headless (see --help)"}};
#endif
}

}  // namespace

int main(int argc, char** argv) {
    ConsoleMessages messages;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        return finishRun(RunReport{std::nullopt, {*problem}}, messages);
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help || options.version) {
        errno = 0;
        if (options.help) {
            std::fputs(usageText().c_str(), stdout);
        } else {
            std::puts("plix3d " PLIX_VERSION);
        }
        return finishPrinted(stdout, "standard output", messages);
    }

    // A headless run ended by a signal leaves no output behind; a window's
    // run ends normally when SIGINT or SIGTERM closes its window.
    if (options.headless) endRunOnSignals();
    const std::vector<OutputRequest> requests = outputRequests(options);
    auto opened = OutputFiles::open(requests, options.keysPath,
                                    options.headless ? OutputMode::Whole : OutputMode::InPlace);
    if (const auto* failure = std::get_if<OutputsNotOpened>(&opened)) {
        if (failure->clash) return finishRun(RunReport{std::nullopt, {failure->line}}, messages);
        return finishRun(RunReport{}, messages, {failure->line});
    }
    OutputFiles& outputs = std::get<OutputFiles>(opened);

    RunReport report;
    try {
        report = runOnce(options, outputs, messages);
    } catch (const std::bad_alloc&) {
        outputs.discard();
        return finishFailedRun("out of memory", messages);
    } catch (const std::exception& error) {
        // Nothing the game does throws this far; a failure of the host itself
        // still ends with a line and a failure status.
        outputs.discard();
        return finishFailedRun(error.what(), messages);
    }
    if (!report.program) {
        outputs.discard();
        return finishRun(report, messages);
    }
    return finishRun(report, messages, outputs.commit());
}
