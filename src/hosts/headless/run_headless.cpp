#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "hosts/headless/output_file.hpp"
#include "machine/synth.hpp"
#include "media/png.hpp"
#include "media/wav.hpp"

namespace plix {

namespace {

constexpr int kUsageError = 2;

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

void complain(const std::string& line) {
    std::fprintf(stderr, "plix3d: %s\n", line.c_str());
}

// The script named by --keys, or an error line naming the file and the line.
std::variant<KeyScript, std::string> loadKeyScript(const std::string& path) {
    if (path.empty()) return KeyScript{};
    FileText file = readFileWhole(path);
    if (file.error) return "key script: " + *file.error;
    ParsedKeyScript parsed = parseKeyScript(file.text);
    if (const auto* error = std::get_if<KeyScriptError>(&parsed)) {
        return path + ":" + std::to_string(error->lineNumber) + ": " + error->message;
    }
    return std::get<KeyScript>(std::move(parsed));
}

// The message of a fatal stop as the screen shows it.
std::string fatalText(const FatalError& error) {
    if (error.location.empty()) return error.message;
    return error.message + " in " + error.location;
}

}  // namespace

int runHeadless(const Options& options) {
    // Everything that can be checked beforehand is, so that a bad script
    // stops the run before anything runs and before any file is made.
    std::variant<KeyScript, std::string> script = loadKeyScript(options.keysPath);
    if (const auto* error = std::get_if<std::string>(&script)) {
        complain(*error);
        return kUsageError;
    }

    CollectedTrace trace;
    HeadlessHost host(options, std::get<KeyScript>(std::move(script)));
    Machine machine(host, options.tracePath.empty() ? nullptr : &trace);
    host.start(machine);
    const RunResult result = runProgram(machine);

    // The screenshot shows the screen as the run left it: at End program
    // still in graphics mode, just before the switch back to text mode.
    std::vector<std::uint8_t> screenshot;
    if (!options.screenshotPath.empty()) screenshot = encodePng(machine.screen);
    if (result.outcome == RunOutcome::Ended) machine.screen.enterTextMode();

    bool written = true;
    const auto write = [&written](const std::string& path, auto bytes) {
        if (path.empty()) return;
        if (std::optional<std::string> error = writeFileWhole(path, bytes)) {
            complain(*error);
            written = false;
        }
    };
    write(options.screenshotPath, std::span<const std::uint8_t>(screenshot));
    write(options.tracePath, std::string_view(trace.text()));
    if (host.recordsSound()) {
        std::vector<std::uint8_t> wav;
        try {
            wav = encodeWav(host.samples(), Synth::kSampleRate);
            write(options.wavPath, std::span<const std::uint8_t>(wav));
        } catch (const std::length_error& error) {
            // A sound longer than the format can hold is not written at all.
            complain("cannot write '" + options.wavPath + "': " + error.what());
            written = false;
        }
    }

    // The fatal stop's message as the screen shows it, on a line of its own.
    if (result.outcome == RunOutcome::Fatal) {
        std::fprintf(stderr, "%s\n", fatalText(result.fatal).c_str());
    }
    if (!written) return kUsageError;
    return result.outcome == RunOutcome::Fatal ? 1 : 0;
}

}  // namespace plix
