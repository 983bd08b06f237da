#include "hosts/desktop/sdl_frontend.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "machine/fatal.hpp"

namespace plix::desktop {

SdlFrontend::SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys)
    : clock_(clock), window_(window), keys_(std::move(keys)) {}

std::int64_t SdlFrontend::timeOfDayHundredths() const {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = wall - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    return ((local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec) * 100LL +
           std::clamp<std::int64_t>(hundredths, 0, 99);
}

void SdlFrontend::sleep(std::uint64_t nanos) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
}

void SdlFrontend::takeInput(KeyInput& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) takeEvent(keys, event);
}

void SdlFrontend::waitForInput(KeyInput& keys, std::uint64_t nanos) {
    const int millis = static_cast<int>(std::max<std::uint64_t>(1, nanos / 1'000'000));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millis) != 0) takeEvent(keys, event);
}

void SdlFrontend::takeEvent(KeyInput& keys, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw RunStop{};
        case SDL_KEYDOWN: {
            const KeyDownResult result =
                keys_.keyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0);
            switch (result.kind) {
                case KeyDownResult::Kind::Press:
                    keys.pressKey(result.key);
                    break;
                case KeyDownResult::Kind::Break:
                    keys.pressBreak();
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
            for (const Key key : keys_.textInput(event.text.text)) keys.pressKey(key);
            break;
        default:
            takeDisplayEvent(event);
            break;
    }
}

void SdlFrontend::takeDisplayEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        window_.handleWindowEvent(event.window);
    } else if (event.type == SDL_RENDER_DEVICE_RESET) {
        window_.handleRenderReset();
    }
}

void SdlFrontend::showUntilDismissed(const Screen& screen) {
    // Keys pressed before the stop are not the player's answer to it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    window_.present(screen);
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) == 0) {
            if (window_.needsRedraw()) window_.present(screen);
            continue;
        }
        switch (event.type) {
            case SDL_QUIT:
                return;
            case SDL_KEYDOWN: {
                if (event.key.repeat != 0) break;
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
        if (window_.needsRedraw()) window_.present(screen);
    }
}

}  // namespace plix::desktop
