// The page as the real-time host's frontend: the page's steady clock, its
// keys, its canvas, and asynchronous sleeps that hand the thread back to it.
//
// The game runs on the page's one thread. Whenever it sleeps, the browser
// has the thread (under Asyncify the game's stack is put aside until the
// browser's timer fires), so the page keeps drawing and taking events; the
// keys the page has collected meanwhile are taken at the host's next service.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/realtime/frontend.hpp"
#include "hosts/realtime/realtime_host.hpp"
#include "machine/screen.hpp"

namespace plix::web {

// `screen` as the page shows it: four bytes (red, green, blue, alpha) per
// pixel into `rgba`, which holds them all.
void screenToRgba(const Screen& screen, std::vector<std::uint8_t>& rgba);

class PageFrontend final : public realtime::Frontend {
  public:
    // The page gets its events only while the game sleeps, so the game
    // never runs long without sleeping; and a browser sleep lasts a few
    // milliseconds at least, so a shorter lead is not slept.
    static constexpr realtime::ThreadRules kThreadRules{2'000'000, true};

    PageFrontend();

    std::uint64_t nanos() const override;
    std::int64_t timeOfDayHundredths() const override;
    // Sleeps whole milliseconds, rounded up; at least once round the
    // browser's event loop. While the page is paused (its tab hidden or its
    // window without focus) the sleep lasts until it resumes, and the page's
    // clock stands still meanwhile: the game, the note player and the pacing
    // all go on as if no time had passed.
    void sleep(std::uint64_t nanos) override;
    void takeInput(KeyInput& keys) override;
    // The page's keys arrive only while the browser has the thread: tells
    // the page that the game waits for a key (a tap then continues), sleeps
    // for the whole time, and the host takes them next.
    void waitForInput(KeyInput&, std::uint64_t nanos) override;
    void present(const Screen& screen) override;
    // Browsers draw at the display's refresh, 60 Hz on most.
    std::uint64_t refreshNanos() const override { return 1'000'000'000 / 60; }
    // The canvas keeps its picture.
    bool needsRedraw() const override { return false; }

  private:
    // Far longer than any sleep the host asks for.
    static constexpr std::uint64_t kLongestSleepMillis = 60'000;

    double startMillis_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace plix::web
