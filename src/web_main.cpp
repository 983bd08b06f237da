// The game in a browser tab: the entry points the page calls.
//
// The page starts a run with plix_web_run (as an asynchronous call: the run
// sleeps whenever the game waits, and the call's promise settles when the
// program ends) and asks plix_web_key what each keydown means. A run owns
// all of its state; nothing outlives it, so the page can start the program
// again after it has ended.
#include <emscripten.h>

#include <exception>
#include <string>
#include <string_view>

#include "cli/finish.hpp"
#include "game/program.hpp"
#include "hosts/realtime/realtime_host.hpp"
#include "hosts/web/page_frontend.hpp"
#include "hosts/web/web_keys.hpp"
#include "hosts/web/web_pad.hpp"
#include "hosts/web/web_page.hpp"
#include "hosts/web/web_sound.hpp"

namespace {

// The trace of a run, line by line to the page, which keeps it for whoever
// asked for it (the browser test, a player's own tools).
class PageTrace final : public plix::TraceSink {
  public:
    void traceLine(std::string_view line) override {
        plix_page_trace(line.data(), static_cast<int>(line.size()));
    }
};

// The closing lines of a run, to the page, which shows them below the game.
class PageMessages final : public plix::RunMessages {
  public:
    void note(std::string_view line) override { stop(line); }
    void fatalStop(std::string_view message) override { stop(message); }

  private:
    static void stop(std::string_view text) { plix_page_stopped(std::string(text).c_str()); }
};

}  // namespace

extern "C" {

// Runs the program from start-up to its end. Returns its exit status: 0 when
// it ended (Esc), 1 after a fatal error stop (its message went to
// plix_page_stopped).
EMSCRIPTEN_KEEPALIVE int plix_web_run(int speedPercent, int volumePercent, int traced) {
    using namespace plix;
    PageTrace trace;
    web::PageFrontend page;
    realtime::RealTimeHost host(page, web::PageFrontend::kThreadRules, speedPercent);
    Machine machine(host, traced != 0 ? &trace : nullptr);
    web::WebSound sound(machine.notes, volumePercent, plix_page_audio_rate() == Synth::kSampleRate);
    host.attachSound(sound);
    PageMessages messages;
    RunReport report;
    try {
        report.program = runProgram(machine);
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

// What a keydown means (web_keys.hpp): the encoded key, or -1 for none.
EMSCRIPTEN_KEEPALIVE int plix_web_key(const char* domKey, int flags) {
    return plix::web::encodeKeyDown(plix::web::webKeyDown(domKey, flags));
}

// What pressing a gamepad's button (its index in the standard layout) sends,
// encoded as plix_web_key's answer, or -1 (web_pad.hpp).
EMSCRIPTEN_KEEPALIVE int plix_web_pad(int button) {
    return plix::web::padKeyDown(button);
}

// The standard button the left stick's horizontal lean stands for, or -1.
EMSCRIPTEN_KEEPALIVE int plix_web_pad_stick(double x) {
    return plix::web::padStickButton(x);
}

}  // extern "C"
