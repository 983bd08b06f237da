// The program: reads the command line, builds the one host it asks for from
// a plain config, runs the program once and finishes the run.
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
#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#ifdef PLIX_HAVE_DESKTOP
#include "hosts/desktop/desktop.hpp"
#endif

namespace {

using namespace plix;

HeadlessConfig headlessConfig(const Options& options) {
    HeadlessConfig config;
    config.pacing = options.pacing;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.startTimeHundredths = options.startTimeHundredths;
    config.keysPath = options.keysPath;
    config.stopAfterPlays = options.stopAfterPlays;
    config.tracePath = options.tracePath;
    config.screenshotPath = options.screenshotPath;
    config.wavPath = options.wavPath;
    return config;
}

#ifdef PLIX_HAVE_DESKTOP
DesktopConfig desktopConfig(const Options& options) {
    DesktopConfig config;
    config.speedPercent = options.speedPercent;
    config.volumePercent = options.volumePercent;
    config.tracePath = options.tracePath;
    config.scale = options.scale;
    config.fullscreen = options.fullscreen;
    config.aspect = options.aspect;
    config.integerScaling = options.integerScaling;
    config.laptopKeys = options.laptopKeys;
    config.bindings = options.bindings;
    return config;
}
#endif

RunReport runOnce(const Options& options, RunMessages& messages) {
    if (options.headless) return runHeadless(headlessConfig(options));
#ifdef PLIX_HAVE_DESKTOP
    return runDesktop(desktopConfig(options),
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
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return kExitEnded;
    }
    if (options.version) {
        std::puts("plix3d " PLIX_VERSION);
        return kExitEnded;
    }
    RunReport report;
    try {
        report = runOnce(options, messages);
    } catch (const std::bad_alloc&) {
        return finishFailedRun("out of memory", messages);
    } catch (const std::exception& error) {
        // Nothing the game does throws this far; a failure of the host itself
        // (out of memory) still ends with a line and a failure status.
        return finishFailedRun(error.what(), messages);
    }
    return finishRun(report, messages);
}
