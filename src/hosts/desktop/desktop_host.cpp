/*
 * Ties the machine's modelled time to the real clock and to an SDL window. The machine's calls to
 * catch up or wait end in sleeps cut into short slices, and between slices service runs the note
 * player, takes window events and presents the screen if a refresh is due. Key events go through
 * the translator into the machine, and closing the window throws RunStop out of whichever wait is
 * running. After each wait the pacer is told the machine time and the real time reached.
 */
#include "hosts/desktop/desktop_host.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "machine/fatal.hpp"

namespace plix::desktop {

namespace {

// The longest a key wait sleeps between looks at the keyboard buffer when
// no window event wakes it; keys wake it at once.
constexpr std::uint64_t kKeyWaitNanos = 10'000'000;
// The longest any sleep goes without taking the window's events.
constexpr std::uint64_t kEventSliceNanos = 16'000'000;

void sleepFor(std::uint64_t nanos) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
}

bool sameColours(const std::array<Rgb, 4>& a, const std::array<Rgb, 4>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return true;
}

}  // namespace

DesktopHost::DesktopHost(const ProgramClock& clock, Window& window, KeyTranslator keys,
                         int speedPercent)
    : clock_(clock), window_(window), keys_(std::move(keys)), pacer_(speedPercent) {}

// The note player's tick count serves as the time, so the player is first run up to the present
// moment; with no sound attached the answer stays 0.
std::uint64_t DesktopHost::now() {
    if (sound_ == nullptr) return 0;
    sound_->runUntil(clock_.nanos());
    return sound_->ticks();
}

std::int64_t DesktopHost::elapsedMillis() {
    return static_cast<std::int64_t>(clock_.nanos() / 1'000'000);
}

// Counts from local midnight: 01:02:03.456 gives 3723 seconds and 45 hundredths, so 372345.
std::int64_t DesktopHost::timeOfDayHundredths() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The conversion to time_t may round instead of cutting off, which could put this remainder
    // outside 0..99 hundredths; the clamp below keeps the result within its second.
    const auto sinceSecond = wall - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    return ((local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec) * 100LL +
           std::clamp<std::int64_t>(hundredths, 0, 99);
}

void DesktopHost::catchUp(Machine& machine) {
    const std::uint64_t machineNanos = machine.machineNanos();
    const std::int64_t due = pacer_.dueAt(machineNanos);
    // A negative due time cast to unsigned would become an almost endless sleep. With nothing to
    // wait for, service still runs once, so a machine that is behind keeps taking keys and
    // presenting.
    if (due > 0)
        sleepServiced(machine, static_cast<std::uint64_t>(due));
    else
        service(machine);
    // The clock is read again after the sleep, so the pacer learns when it really ended, not when
    // it was meant to.
    pacer_.caughtUp(machineNanos, static_cast<std::int64_t>(clock_.nanos()));
}

void DesktopHost::waitForNotePlayer(Machine& machine) {
    service(machine);
    // The service call above has brought the player up to now before it is asked when to look
    // next. Without sound there is no sleep at all.
    if (sound_ != nullptr) sleepServiced(machine, sound_->nextLookNanos(clock_.nanos()));
    pacer_.waited(machine.machineNanos(), static_cast<std::int64_t>(clock_.nanos()));
}

void DesktopHost::keyWaitFoundNothing(Machine& machine) {
    service(machine);
    // Wait for the next window event (a key, usually), but no longer than
    // until the next refresh, so the screen and the silent note player keep going.
    const std::uint64_t now = clock_.nanos();
    std::uint64_t until = now + kKeyWaitNanos;
    // A refresh time already past is ignored; taking it would make the unsigned subtraction below
    // wrap around.
    if (nextPresentNanos() > now) until = std::min(until, nextPresentNanos());
    // SDL waits in whole milliseconds: 3.7 ms left becomes 3, and 0.4 ms becomes 1, since a wait
    // of 0 would only poll and leave the key loop spinning.
    const int millis = static_cast<int>(std::max<std::uint64_t>(1, (until - now) / 1'000'000));
    SDL_Event event;
    // The wait removes the event from SDL's queue, so it has to be handled here; the service call
    // after it takes the rest.
    if (SDL_WaitEventTimeout(&event, millis) != 0) takeEvent(machine, event);
    service(machine);
    pacer_.waited(machine.machineNanos(), static_cast<std::int64_t>(clock_.nanos()));
}

// Sleeps until a clock time in nanoseconds, servicing at least once even if that time has passed.
// RunStop can leave from inside it.
void DesktopHost::sleepServiced(Machine& machine, std::uint64_t until) {
    for (;;) {
        service(machine);
        const std::uint64_t now = clock_.nanos();
        if (now >= until) return;
        // Wake for a present that is waiting for its refresh, and now and
        // then for the window's events, so that a long modelled operation
        // (drawing the title screen) does not hold the window still. (An unchanged
        // screen has nothing to present: nothing changes it while the game sleeps.)
        std::uint64_t wake = std::min(until, now + kEventSliceNanos);
        // With the end 50 ms away and a refresh due in 7 ms, this sleeps 7 ms; with no refresh
        // ahead it sleeps 16 ms and looks again.
        if (nextPresentNanos() > now) wake = std::min(wake, nextPresentNanos());
        sleepFor(wake - now);
    }
}

void DesktopHost::service(Machine& machine) {
    if (sound_ != nullptr) sound_->runUntil(clock_.nanos());
    takeEvents(machine);
    // Presenting comes last, so what the events changed, such as a switch to fullscreen, shows in
    // the same pass. The clock is read afresh because the events may have taken time.
    presentIfDue(machine, clock_.nanos());
}

void DesktopHost::takeEvents(Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) takeEvent(machine, event);
}

void DesktopHost::takeEvent(Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // runProgram catches this, which unwinds the game from however deep it is.
            throw RunStop{};
        case SDL_KEYDOWN: {
            const KeyDownResult result =
                keys_.keyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0);
            switch (result.kind) {
                case KeyDownResult::Kind::Press:
                    machine.pressKey(result.key);
                    break;
                case KeyDownResult::Kind::Break:
                    machine.pressBreak();
                    break;
                case KeyDownResult::Kind::ToggleFullscreen:
                    window_.toggleFullscreen();
                    break;
                case KeyDownResult::Kind::Nothing:
                    break;
            }
            break;
        }
        case SDL_TEXTINPUT:
            // One text event can yield several keys, pressed in the order the translator gives
            // them.
            for (const Key key : keys_.textInput(event.text.text)) machine.pressKey(key);
            break;
        default:
            takeDisplayEvent(event);
            break;
    }
}

void DesktopHost::takeDisplayEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        window_.handleWindowEvent(event.window);
    } else if (event.type == SDL_RENDER_DEVICE_RESET) {
        // After a device reset SDL's textures are lost, so the window has to hear of it before it
        // draws again.
        window_.handleRenderReset();
    }
}

void DesktopHost::presentIfDue(const Machine& machine, std::uint64_t now) {
    // The first present does not wait for a refresh, as there is no earlier one to count from.
    if (presentedOnce_ && now < nextPresentNanos()) return;
    const Screen& screen = machine.screen;
    // The colours are compared besides the write count, so that a change of colours alone also
    // reaches the window.
    const bool changed = !presentedOnce_ || screen.writeCount != presentedWrites_ ||
                         !sameColours(screen.shownColours(), presentedColours_);
    // An unchanged screen is still drawn when the window itself asks for it.
    if (!changed && !window_.needsRedraw()) return;
    presentNow(machine);
}

// Draws without asking whether a refresh is due, then records the write count and colours shown,
// against which presentIfDue looks for changes.
void DesktopHost::presentNow(const Machine& machine) {
    window_.present(machine.screen);
    lastPresentNanos_ = clock_.nanos();
    presentedOnce_ = true;
    presentedWrites_ = machine.screen.writeCount;
    presentedColours_ = machine.screen.shownColours();
}

void DesktopHost::showUntilDismissed(const Machine& machine) {
    // Keys pressed before the stop are not the player's answer to it.
    SDL_PumpEvents();
    // The flush only reaches events already queued, hence the pump before it. The range also
    // covers key releases and text editing, but not SDL_QUIT, so a request to close is kept.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    presentNow(machine);
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) == 0) {
            // The timeout lets a pending redraw through even when no event arrives.
            if (window_.needsRedraw()) presentNow(machine);
            continue;
        }
        switch (event.type) {
            case SDL_QUIT:
                return;
            case SDL_KEYDOWN: {
                // A key still held down from the game sends repeats, which must not dismiss the
                // message.
                if (event.key.repeat != 0) break;
                // Translated only to recognise the fullscreen key; other keys dismiss the message
                // whatever they map to, apart from the modifiers below.
                const KeyDownResult result =
                    keys_.keyDown(event.key.keysym.sym, event.key.keysym.mod, false);
                if (result.kind == KeyDownResult::Kind::ToggleFullscreen) {
                    window_.toggleFullscreen();
                    break;
                }
                // Shift, Ctrl and Alt alone are no key press of their own.
                const SDL_Keycode sym = event.key.keysym.sym;
                if (sym == SDLK_LSHIFT || sym == SDLK_RSHIFT || sym == SDLK_LCTRL ||
                    sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT || sym == SDLK_LGUI ||
                    sym == SDLK_RGUI) {
                    break;
                }
                return;
            }
            default:
                takeDisplayEvent(event);
                break;
        }
        if (window_.needsRedraw()) presentNow(machine);
    }
}

}  // namespace plix::desktop
