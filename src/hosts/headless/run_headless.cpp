#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "hosts/headless/output_file.hpp"
#include "machine/quoted.hpp"
#include "machine/synth.hpp"
#include "media/png.hpp"
#include "media/wav.hpp"

namespace plix {

namespace {

// The trace of the run, kept in memory until the run is over so that the
// file is written whole.
class CollectedTrace final : public TraceSink {
  public:
    void traceLine(std::string_view line) override {
        text_ += line;
        text_ += '\n';
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace

RunReport runHeadless(const HeadlessConfig& config) {
    RunReport report;
    // Everything that can be checked beforehand is, so that a bad script
    // stops the run before anything runs and before any file is made.
    std::variant<KeyScript, std::string> script = loadKeyScript(config.keysPath);
    if (auto* error = std::get_if<std::string>(&script)) {
        report.problems.push_back(std::move(*error));
        return report;
    }

    CollectedTrace trace;
    HeadlessHost host(config, std::get<KeyScript>(std::move(script)));
    Machine machine(host, config.tracePath.empty() ? nullptr : &trace);
    host.start(machine);
    const RunResult result = runProgram(machine);
    report.program = result;

    // The screenshot shows the screen as the run left it: at End program
    // still in graphics mode, just before the switch back to text mode.
    std::vector<std::uint8_t> screenshot;
    if (!config.screenshotPath.empty()) screenshot = encodePng(machine.screen);
    if (result.outcome == RunOutcome::Ended) machine.screen.enterTextMode();

    const auto write = [&report](const std::string& path, auto bytes) {
        if (path.empty()) return;
        if (std::optional<std::string> error = writeFileWhole(path, bytes)) {
            report.problems.push_back(std::move(*error));
        }
    };
    write(config.screenshotPath, std::span<const std::uint8_t>(screenshot));
    write(config.tracePath, std::string_view(trace.text()));
    if (host.recordsSound()) {
        std::vector<std::uint8_t> wav;
        try {
            wav = encodeWav(host.samples(), Synth::kSampleRate);
            write(config.wavPath, std::span<const std::uint8_t>(wav));
        } catch (const std::length_error& error) {
            // A sound longer than the format can hold is not written at all.
            report.problems.push_back("cannot write " + quoted(config.wavPath) + ": " +
                                      error.what());
        }
    }
    return report;
}

}  // namespace plix
