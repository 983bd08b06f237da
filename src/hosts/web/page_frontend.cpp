/*
 * Joins the real-time host to the page through the plix_page_* calls. Time counts from
 * construction, waits go through sleep(), and the keydowns the page has queued are drained in one
 * go into the host's KeyInput. A screen is turned into RGBA in one reused buffer and handed to the
 * page from there.
 */
#include "hosts/web/page_frontend.hpp"

#include <algorithm>

#include "hosts/web/web_keys.hpp"
#include "hosts/web/web_page.hpp"
#include "machine/clock.hpp"

namespace plix::web {

PageFrontend::PageFrontend()
    : startMillis_(plix_page_now_ms()),
      rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {}

std::uint64_t PageFrontend::nanos() const {
    const double millis = plix_page_now_ms() - startMillis_;
    // A reading below the start counts as 0, since converting a negative double to an unsigned
    // integer is undefined.
    return millis > 0 ? static_cast<std::uint64_t>(millis * 1e6) : 0;
}

std::int64_t PageFrontend::timeOfDayHundredths() const {
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(plix_page_time_of_day()), 0,
                                    kHundredthsPerDay - 1);
}

void PageFrontend::sleep(std::uint64_t nanos) {
    // 1 ns gives 1 ms and 2,000,001 ns give 3; 0 still makes the call. The cap comes before the
    // cast, so the value fits an int.
    plix_page_sleep(static_cast<int>(
        std::min<std::uint64_t>((nanos + 999'999) / 1'000'000, kLongestSleepMillis)));
}

void PageFrontend::waitForInput(KeyInput&, std::uint64_t nanos) {
    plix_page_key_wait();
    sleep(nanos);
}

void PageFrontend::takeInput(KeyInput& keys) {
    for (int encoded = plix_page_next_key(); encoded >= 0; encoded = plix_page_next_key()) {
        const WebKeyDown key = decodeKeyDown(encoded);
        if (key.kind == WebKeyDown::Kind::Break) {
            keys.pressBreak();
        } else if (key.kind == WebKeyDown::Kind::Press) {
            keys.pressKey(key.key);
        }
    }
}

void screenToRgba(const Screen& screen, std::vector<std::uint8_t>& rgba) {
    const std::array<Rgb, 4> colours = screen.shownColours();
    const auto pixels = screen.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The mask keeps the index within the four colours.
        const Rgb& colour = colours[pixels[i] & 3];
        rgba[i * 4] = colour.r;
        rgba[i * 4 + 1] = colour.g;
        rgba[i * 4 + 2] = colour.b;
        rgba[i * 4 + 3] = 255;
    }
}

void PageFrontend::present(const Screen& screen) {
    screenToRgba(screen, rgba_);
    plix_page_present(rgba_.data());
}

}  // namespace plix::web
