#include "hosts/web/web_host.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "hosts/web/web_keys.hpp"
#include "hosts/web/web_page.hpp"

namespace plix::web {

namespace {

// The game sleeps only when it is this far ahead of its machine time: a
// browser sleep lasts at least a few milliseconds, and a shorter lead is
// made up by the pacer at the next catch-up anyway.
constexpr std::uint64_t kShortestSleepNanos = 2'000'000;
// The longest the game runs without handing the thread to the browser.
constexpr std::uint64_t kLongestRunNanos = 16'000'000;
// The longest a key wait sleeps between looks at the page's keys.
constexpr std::uint64_t kKeyWaitNanos = 10'000'000;

bool sameColours(const std::array<Rgb, 4>& a, const std::array<Rgb, 4>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return true;
}

}  // namespace

WebHost::WebHost(int speedPercent)
    : startMillis_(plix_page_now_ms()),
      pacer_(speedPercent),
      rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {}

std::uint64_t WebHost::clockNanos() const {
    const double millis = plix_page_now_ms() - startMillis_;
    return millis > 0 ? static_cast<std::uint64_t>(millis * 1e6) : 0;
}

std::uint64_t WebHost::now() {
    if (sound_ == nullptr) return 0;
    sound_->runUntil(clockNanos());
    return sound_->ticks();
}

std::int64_t WebHost::elapsedMillis() {
    return static_cast<std::int64_t>(clockNanos() / 1'000'000);
}

std::int64_t WebHost::timeOfDayHundredths() {
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(plix_page_time_of_day()), 0,
                                    24LL * 60 * 60 * 100 - 1);
}

void WebHost::catchUp(Machine& machine) {
    const std::uint64_t machineNanos = machine.machineNanos();
    const std::int64_t due = pacer_.dueAt(machineNanos);
    const std::uint64_t now = clockNanos();
    if (due > 0 && static_cast<std::uint64_t>(due) >= now + kShortestSleepNanos) {
        sleepServiced(machine, static_cast<std::uint64_t>(due));
    } else {
        service(machine);
        // Behind or nearly on time: go on, but let the browser in now and then.
        if (now >= lastYieldNanos_ + kLongestRunNanos) yieldFor(0);
    }
    pacer_.caughtUp(machineNanos, static_cast<std::int64_t>(clockNanos()));
}

void WebHost::waitForNotePlayer(Machine& machine) {
    service(machine);
    if (sound_ != nullptr) {
        const std::uint64_t now = clockNanos();
        const std::uint64_t look = sound_->nextLookNanos(now);
        if (look > now) {
            sleepServiced(machine, look);
        } else {
            yieldFor(0);
            service(machine);
        }
    }
    pacer_.waited(machine.machineNanos(), static_cast<std::int64_t>(clockNanos()));
}

void WebHost::keyWaitFoundNothing(Machine& machine) {
    service(machine);
    // The page's keys arrive only while the browser has the thread.
    const std::uint64_t now = clockNanos();
    std::uint64_t until = now + kKeyWaitNanos;
    if (nextPresentNanos() > now) until = std::min(until, nextPresentNanos());
    yieldFor(until - now);
    service(machine);
    pacer_.waited(machine.machineNanos(), static_cast<std::int64_t>(clockNanos()));
}

void WebHost::sleepServiced(Machine& machine, std::uint64_t until) {
    for (;;) {
        service(machine);
        const std::uint64_t now = clockNanos();
        if (now >= until) return;
        std::uint64_t wake = std::min(until, now + kLongestRunNanos);
        if (nextPresentNanos() > now) wake = std::min(wake, nextPresentNanos());
        yieldFor(wake - now);
    }
}

void WebHost::yieldFor(std::uint64_t nanos) {
    // Under Asyncify the game's stack is put aside until the browser's timer
    // fires; the page's events (keys, clicks, audio) run meanwhile.
    emscripten_sleep(static_cast<unsigned>((nanos + 999'999) / 1'000'000));
    lastYieldNanos_ = clockNanos();
}

void WebHost::service(Machine& machine) {
    if (sound_ != nullptr) sound_->runUntil(clockNanos());
    takeKeys(machine);
    presentIfDue(machine, clockNanos());
}

void WebHost::takeKeys(Machine& machine) {
    for (int encoded = plix_page_next_key(); encoded >= 0; encoded = plix_page_next_key()) {
        const WebKeyDown key = decodeKeyDown(encoded);
        if (key.kind == WebKeyDown::Kind::Break) {
            machine.pressBreak();
        } else if (key.kind == WebKeyDown::Kind::Press) {
            machine.pressKey(key.key);
        }
    }
}

void WebHost::presentIfDue(const Machine& machine, std::uint64_t now) {
    if (presentedOnce_ && now < nextPresentNanos()) return;
    const Screen& screen = machine.screen;
    const bool changed = !presentedOnce_ || screen.writeCount != presentedWrites_ ||
                         !sameColours(screen.shownColours(), presentedColours_);
    if (changed) presentNow(machine);
}

void WebHost::presentNow(const Machine& machine) {
    const std::array<Rgb, 4> colours = machine.screen.shownColours();
    const auto pixels = machine.screen.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgb& colour = colours[pixels[i] & 3];
        rgba_[i * 4] = colour.r;
        rgba_[i * 4 + 1] = colour.g;
        rgba_[i * 4 + 2] = colour.b;
        rgba_[i * 4 + 3] = 255;
    }
    plix_page_present(rgba_.data());
    lastPresentNanos_ = clockNanos();
    presentedOnce_ = true;
    presentedWrites_ = machine.screen.writeCount;
    presentedColours_ = colours;
}

}  // namespace plix::web
