// The game in a browser tab: the entry points the page calls.
//
// The page starts a run with plix_web_run (as an asynchronous call: the run
// sleeps whenever the game waits, and the call's promise settles when the
// program ends) and asks plix_web_key what each keydown means. A run owns
// all of its state; nothing outlives it, so the page can start the program
// again after it has ended.
//
// Every run is recorded: its recording goes to the page line by line as the
// run goes, for the page's "Download replay". A run given a recording shows
// it in the replay viewer instead (page_viewer.hpp), as the window does:
// played, paused, stepped and sought with the viewer's keys, buttons and
// timeline until the player leaves with Esc; a difference from the
// recording ends it with exit status 4.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "cli/options.hpp"
#include "cli/run_setup.hpp"
#include "game/program.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/headless/headless_replay_runner.hpp"
#include "hosts/realtime/game_menu.hpp"
#include "hosts/realtime/realtime_host.hpp"
#include "hosts/web/page_frontend.hpp"
#include "hosts/web/page_menu.hpp"
#include "hosts/web/page_viewer.hpp"
#include "hosts/web/web_keys.hpp"
#include "hosts/web/web_pad.hpp"
#include "hosts/web/web_page.hpp"
#include "hosts/web/web_sound.hpp"
#include "media/byte_sink.hpp"
#include "media/gif.hpp"
#include "media/replay_file.hpp"
#include "media/trace_json.hpp"
#include "replay/replay_theatre.hpp"
#include "replay/run_recording.hpp"
#include "shared/quoted.hpp"

namespace {

// The trace of a run, line by line to the page, which keeps it for whoever
// asked for it (the browser test, a player's own tools).
class PageTrace final : public plix::TraceSink {
  public:
    void trace(const plix::TraceEvent& event) override {
        std::string_view line = json_.line(event);
        line.remove_suffix(1);  // the page takes lines without their newline
        plix_page_trace(line.data(), static_cast<int>(line.size()));
    }

  private:
    plix::TraceJson json_;
};

// Where the game is, to the page (a level can be chosen, or a match is on),
// ahead of the trace where the page keeps one.
class PageStage final : public plix::TraceSink {
  public:
    explicit PageStage(plix::TraceSink* trace) : trace_(trace) {}
    void trace(const plix::TraceEvent& event) override {
        if (event.kind == plix::TraceKind::Start) plix_page_stage(0);
        if (event.kind == plix::TraceKind::Round) plix_page_stage(1);
        if (trace_ != nullptr) trace_->trace(event);
    }

  private:
    plix::TraceSink* trace_;
};

// The closing lines of a run, to the page, which shows them on its end page.
class PageMessages final : public plix::RunMessages {
  public:
    void note(std::string_view line) override { plix_page_note(std::string(line).c_str()); }
    void fatalStop(std::string_view message) override {
        plix_page_stopped(std::string(message).c_str());
    }
};

// The run's recording, handed to the page as it is written. The page keeps
// every byte, so nothing is held back here and nothing needs rewriting.
class PageRecording final : public plix::ByteSink {
  public:
    void write(std::span<const std::uint8_t> bytes) override {
        if (!bytes.empty()) plix_page_record(bytes.data(), static_cast<int>(bytes.size()));
    }
    bool canRewrite() const override { return false; }
    void rewrite(std::uint64_t, std::span<const std::uint8_t>) override {}
    void flush() override {}
    void endShort(std::string_view) override {}
};

// A trace written as bytes (the viewer's scan writes the replay's trace so),
// to the page line by line.
class PageTraceBytes final : public plix::ByteSink {
  public:
    void write(std::span<const std::uint8_t> bytes) override {
        for (const std::uint8_t byte : bytes) {
            if (byte != '\n') {
                line_.push_back(static_cast<char>(byte));
                continue;
            }
            plix_page_trace(line_.data(), static_cast<int>(line_.size()));
            line_.clear();
        }
    }
    bool canRewrite() const override { return false; }
    void rewrite(std::uint64_t, std::span<const std::uint8_t>) override {}
    void flush() override {}
    void endShort(std::string_view) override {}

  private:
    std::string line_;
};

// `replay` in the viewer until the player leaves it, from `speedPercent`
// (the nearest of the viewer's speeds). Its samples are made at
// `volumePercent`, at 1x only, where the page has a sound output.
plix::RunReport watchReplay(const plix::Replay& replay, int speedPercent, int volumePercent,
                            bool traced) {
    using namespace plix;
    PageTraceBytes trace;
    RunConfig runs;
    runs.volumePercent = volumePercent;
    runs.trace = traced ? &trace : nullptr;
    HeadlessReplayRunner runner(viewerClock(runs, replay), replay);
    web::PageViewer viewer(plix_page_audio_rate() == Synth::kSampleRate);
    ReplayTheatre theatre(runner, viewer, speedPercent);
    RunReport report = theatre.run();
    // The end page says itself that a replay agreed with its recording, when
    // the run says nothing else about it.
    std::erase(report.notes, std::string("the replay agreed with the recording"));
    return report;
}

// The bytes of a clip, kept whole until the run is over.
class ClipBytes final : public plix::ByteSink {
  public:
    void write(std::span<const std::uint8_t> data) override {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    bool canRewrite() const override { return false; }
    void rewrite(std::uint64_t, std::span<const std::uint8_t>) override {}
    void flush() override {}
    void endShort(std::string_view) override {}

    std::vector<std::uint8_t> bytes;
};

// A clip's lines go nowhere: the page says itself whether it made one.
class QuietMessages final : public plix::RunMessages {
  public:
    void note(std::string_view) override {}
    void fatalStop(std::string_view) override {}
};

// The keys' help as the panel shows it: the game's keys and the replay
// viewer's, each key's names on a line and what it does under them, and the
// page's own keys.
std::vector<std::string> pageKeysHelp() {
    std::vector<std::string> lines;
    for (const plix::KeyHelpSection& section : plix::helpKeySections()) {
        // The window's own keys (Alt+Enter, F12, Pause, ...) are not the page's.
        if (section.title.starts_with("Keys in the window")) continue;
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(section.title);
        for (const plix::KeyHelp& key : section.keys) {
            lines.push_back(key.keys);
            std::size_t at = 0;
            while (at < key.what.size()) {
                const std::size_t end = std::min(key.what.find('\n', at), key.what.size());
                lines.push_back("  " + key.what.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    lines.emplace_back();
    lines.emplace_back("Keys of the page:");
    lines.emplace_back("F1");
    lines.emplace_back("  this menu, and back to the game");
    lines.emplace_back("Ctrl+Pause");
    lines.emplace_back("  the PC's break");
    return lines;
}

}  // namespace

extern "C" {

// Runs the program from start-up to its end, recording it; or, given the
// `replayLength` bytes of a recording at `replayText` (from the file named
// `replayName`), shows that in the replay viewer. Returns its exit status as plix3d's: 0 when it
// ended (Esc) or a replay agreed with its recording to the end, 1 after a
// fatal error stop (its message went to plix_page_stopped), 2 for a
// recording that cannot be replayed, 4 when a replay differed (the lines
// went to plix_page_note). `classicSpeaker`: the sound as a small PC
// speaker gives it (--speaker classic).
int plix_web_run(int speedPercent, int volumePercent, int traced, const char* replayText,
                 int replayLength, const char* replayName, int classicSpeaker) {
    using namespace plix;
    PageMessages messages;
    std::optional<Replay> replay;
    if (replayText != nullptr) {
        // Copied first: the page's buffer may go once the run first sleeps.
        const std::string text(replayText, static_cast<std::size_t>(std::max(replayLength, 0)));
        std::variant<Replay, std::string> parsed =
            parseRecording(text, replayName != nullptr ? replayName : "recording");
        if (auto* problem = std::get_if<std::string>(&parsed)) {
            return finishRun(RunReport{std::nullopt, {*problem}}, messages);
        }
        replay = std::get<Replay>(std::move(parsed));
    }
    if (replay) {
        try {
            return finishRun(watchReplay(*replay, speedPercent, volumePercent, traced != 0),
                             messages);
        } catch (const std::exception& error) {
            return finishFailedRun(error.what(), messages);
        }
    }
    // The page's choices are options as the command line's are; its trace
    // goes to the page line by line, and every run is recorded.
    Options options;
    options.speedPercent = speedPercent;
    options.volumePercent = volumePercent;
    options.speaker = classicSpeaker != 0 ? Speaker::Classic : Speaker::Clean;
    PageRecording recordingSink;
    const RunConfig config = runConfig(options, RunOutputs{.record = &recordingSink}, nullptr);

    PageTrace trace;
    web::PageFrontend page;
    realtime::RealTimeHost host(page, web::PageFrontend::kThreadRules, config.speedPercent);
    PageStage stage(traced != 0 ? &trace : nullptr);
    Machine machine(host, &stage);
    web::WebSound sound(machine.notes, config.volumePercent,
                        plix_page_audio_rate() == Synth::kSampleRate, config.speaker);
    host.attachSound(sound);

    RunRecording recording(machine, nullptr, config.record,
                           ReplayHeader{config.programVersion,
                                        recordingStart("page", std::nullopt, config.speedPercent)});

    RunReport report;
    try {
        report.program = runProgram(machine);
        recording.tell(report);
    } catch (const std::exception& error) {
        // Nothing the game does throws this far; a failure of the page's
        // machine itself (out of memory) still ends with a message.
        return finishFailedRun(error.what(), messages);
    }
    // End program returns the display to text mode, which clears it; a fatal
    // stop's message stays on the screen.
    if (report.program->outcome != RunOutcome::Fatal) machine.screen.enterTextMode();
    host.presentNow(machine.screen);
    return finishRun(report, messages);
}

// The viewer's "Save clip": the recording of `replayLength` bytes at
// `replayText` replayed headless on the viewer's clock, as plix3d
// --headless --replay --from --to --gif does, its screen from tick
// `fromTick` to `toTick` as an animated GIF at `scale`. The replay runs and
// is checked to its end; only a clip of a run that agreed with its recording
// goes to plix_page_clip. Returns the run's exit status as plix3d's (2 for a
// recording that cannot be replayed or `toTick` before `fromTick`).
int plix_web_clip(const char* replayText, int replayLength, double fromTick, double toTick,
                  int scale) {
    using namespace plix;
    QuietMessages messages;
    if (replayText == nullptr || !(fromTick >= 0) || !(toTick >= 0) || scale < 1 ||
        scale > GifWriter::kLargestScale) {
        return finishRun(RunReport{std::nullopt, {"clip: no such span"}}, messages);
    }
    try {
        const std::string text(replayText, static_cast<std::size_t>(std::max(replayLength, 0)));
        std::variant<Replay, std::string> parsed = parseRecording(text, "recording");
        if (auto* problem = std::get_if<std::string>(&parsed)) {
            return finishRun(RunReport{std::nullopt, {*problem}}, messages);
        }
        const Replay replay = std::get<Replay>(std::move(parsed));
        ClipBytes gif;
        HeadlessConfig config = viewerClock(RunConfig{}, replay);
        config.gif = &gif;
        config.gifScale = scale;
        config.from = SpanTime{.ticks = static_cast<std::uint64_t>(fromTick)};
        config.to = SpanTime{.ticks = static_cast<std::uint64_t>(toTick)};
        const int status = finishRun(runHeadlessReplay(config), messages);
        if (status == kExitEnded && !gif.bytes.empty()) {
            plix_page_clip(gif.bytes.data(), static_cast<int>(gif.bytes.size()));
        }
        return status;
    } catch (const std::exception& error) {
        return finishFailedRun(error.what(), messages);
    }
}

// What a keydown means (web_keys.hpp): the encoded key, or -1 for none.
// `bindings`: the player's key bindings (NAME=PCKEY lines), or null.
int plix_web_key(const char* domKey, int flags, const char* bindings) {
    return plix::web::encodeKeyDown(
        plix::web::webKeyDown(domKey, flags, bindings != nullptr ? bindings : ""));
}

// What pressing a gamepad's button (its index in the standard layout) sends,
// encoded as plix_web_key's answer, or -1 (web_pad.hpp); `bindings`: the
// player's pad bindings (BUTTON=PCKEY lines), or null.
int plix_web_pad(int button, const char* bindings) {
    return plix::web::padKeyDown(button, bindings != nullptr ? bindings : "");
}

// The standard button the left stick's horizontal lean stands for, or -1.
int plix_web_pad_stick(double x) {
    return plix::web::padStickButton(x);
}

// The menu panel's calls, linked into a module of their own
// (plix3d_menu.wasm, fetched when the panel first opens) and left out of the
// game's: the in-game menu over the option table's rows with the page's
// values (`pageLines`, PAGESETTING=VALUE lines), as page_menu.hpp tells
// it. Each call but the last answers with JSON, valid until the next call.
plix::web::PageMenu* plix_menu_new(const char* pageLines) {
    using namespace plix;
    realtime::MenuFacts facts;
    facts.defaults = settingsInForce(Options{});
    facts.keysHelp = pageKeysHelp();
    return new web::PageMenu(web::withPageValues(settingsInForce(Options{}), pageLines), facts);
}
const char* plix_menu_open(plix::web::PageMenu* menu) {
    return menu->open().c_str();
}
const char* plix_menu_press(plix::web::PageMenu* menu, int input, int line) {
    return menu->press(input, line).c_str();
}
const char* plix_menu_key(plix::web::PageMenu* menu, const char* domKey) {
    return menu->key(domKey).c_str();
}
const char* plix_menu_button(plix::web::PageMenu* menu, int index) {
    return menu->button(index).c_str();
}
const char* plix_menu_cancel(plix::web::PageMenu* menu) {
    return menu->cancel().c_str();
}
const char* plix_menu_changed(plix::web::PageMenu* menu) {
    return menu->changed().c_str();
}
void plix_menu_free(plix::web::PageMenu* menu) {
    delete menu;
}

}  // extern "C"
