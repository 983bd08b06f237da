#include "hosts/desktop/sdl_frontend.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "hosts/desktop/screenshots.hpp"
#include "machine/fatal.hpp"

namespace plix::desktop {

namespace {

constexpr const char* kTitle = "PLIX-3D";
constexpr const char* kWaitStatus = "press Space to continue, Esc to end";
constexpr const char* kPausedStatus = "Paused (press Pause to go on)";
constexpr const char* kStoppedStatus = "press any key to close";
// How long a note (a screenshot saved, the volume) stays in the title.
constexpr std::uint64_t kNoteNanos = 2'000'000'000;
constexpr int kVolumeStep = 10;

bool ctrlHeld(std::uint16_t modifiers) {
    return (modifiers & KMOD_CTRL) != 0;
}

}  // namespace

SdlFrontend::SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys,
                         Comfort comfort)
    : clock_(clock),
      window_(window),
      keys_(std::move(keys)),
      comfort_(std::move(comfort)),
      volume_(comfort_.volumePercent) {
    // Controllers already plugged in arrive as added devices, like later ones.
    if (comfort_.pads && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) comfort_.pads.reset();
}

SdlFrontend::~SdlFrontend() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (comfort_.pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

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
    if (!note_.empty() && clock_.nanos() >= noteEndsNanos_) {
        note_.clear();
        updateTitle();
    }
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
            if (takeHostKey(event.key)) break;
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
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            takePadEvent(keys, event);
            break;
        default:
            if (event.type == SDL_WINDOWEVENT) takeFocus(event.window);
            takeDisplayEvent(event);
            break;
    }
}

bool SdlFrontend::takeHostKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool ctrl = ctrlHeld(key.keysym.mod);
    if (sym == SDLK_F12 || sym == SDLK_PRINTSCREEN) {
        if (key.repeat == 0) saveScreenshot();
        return true;
    }
    // Ctrl+Pause is Ctrl+Break, the game's.
    if (sym == SDLK_PAUSE && !ctrl) {
        if (key.repeat == 0) pauseAsked_ = true;
        return true;
    }
    if (ctrl && (sym == SDLK_MINUS || sym == SDLK_KP_MINUS)) {
        changeVolume(-kVolumeStep);
        return true;
    }
    if (ctrl && (sym == SDLK_PLUS || sym == SDLK_EQUALS || sym == SDLK_KP_PLUS)) {
        changeVolume(kVolumeStep);
        return true;
    }
    if (ctrl && sym == SDLK_m) {
        if (key.repeat != 0) return true;
        if (volume_ > 0) {
            volumeBeforeMute_ = volume_;
            changeVolume(-volume_);
        } else {
            changeVolume(volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 100);
        }
        return true;
    }
    return false;
}

void SdlFrontend::takePadEvent(KeyInput& keys, const SDL_Event& event) {
    if (!comfort_.pads) return;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                pads_.push_back(pad);
                const char* name = SDL_GameControllerName(pad);
                showNote(std::string("game controller ") + (name != nullptr ? name : "") +
                         " connected");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
                std::erase(pads_, pad);
                SDL_GameControllerClose(pad);
                showNote("game controller disconnected");
            }
            comfort_.pads->forget(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const auto key = comfort_.pads->buttonDown(
                    static_cast<SDL_GameControllerButton>(event.cbutton.button))) {
                keys.pressKey(*key);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) break;
            if (const auto key = comfort_.pads->stickMoved(event.caxis.which, event.caxis.value)) {
                keys.pressKey(*key);
            }
            break;
        default:
            break;
    }
}

void SdlFrontend::takeFocus(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        hadFocus_ = true;
    } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // A window that never had the focus (no window manager gives it)
        // never pauses for losing it.
        if (hadFocus_ && comfort_.pauseOnFocusLoss && !pauseAsked_) {
            pauseAsked_ = true;
            pausedByFocus_ = true;
        }
    }
}

void SdlFrontend::waitWhilePaused(const Screen& screen) {
    // The pause says so at once; what the game waited for before, after it.
    const char* before = status_;
    note_.clear();
    setStatus(kPausedStatus);
    window_.present(screen);
    for (;;) {
        SDL_Event event;
        const bool got = SDL_WaitEventTimeout(&event, 100) != 0;
        if (got) {
            bool resume = false;
            switch (event.type) {
                case SDL_QUIT:
                    pauseAsked_ = pausedByFocus_ = false;
                    throw RunStop{};
                case SDL_KEYDOWN:
                    if (event.key.keysym.sym == SDLK_PAUSE && !ctrlHeld(event.key.keysym.mod)) {
                        resume = event.key.repeat == 0;
                    } else if (event.key.keysym.sym == SDLK_F12 ||
                               event.key.keysym.sym == SDLK_PRINTSCREEN ||
                               ctrlHeld(event.key.keysym.mod)) {
                        takeHostKey(event.key);
                    } else if (keys_
                                   .keyDown(event.key.keysym.sym, event.key.keysym.mod,
                                            event.key.repeat != 0)
                                   .kind == KeyDownResult::Kind::ToggleFullscreen) {
                        // Alt+Enter still works; every other key waits for the pause to end.
                        window_.toggleFullscreen();
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        hadFocus_ = true;
                        resume = pausedByFocus_;
                    }
                    takeDisplayEvent(event);
                    break;
                default:
                    // Pads come and go while paused too; their buttons wait.
                    if (event.type == SDL_CONTROLLERDEVICEADDED ||
                        event.type == SDL_CONTROLLERDEVICEREMOVED) {
                        struct Ignored final : KeyInput {
                            void pressKey(Key) override {}
                            void pressBreak() override {}
                        } ignored;
                        takePadEvent(ignored, event);
                    }
                    takeDisplayEvent(event);
                    break;
            }
            if (resume) break;
        }
        if (!note_.empty() && clock_.nanos() >= noteEndsNanos_) {
            note_.clear();
            updateTitle();
        }
        if (window_.needsRedraw()) window_.present(screen);
    }
    // Keys typed while paused were not meant for the game.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    pauseAsked_ = pausedByFocus_ = false;
    setStatus(before);
}

void SdlFrontend::keyWaiting(bool waiting) {
    setStatus(waiting ? kWaitStatus : nullptr);
}

void SdlFrontend::saveScreenshot() {
    if (shown_ == nullptr) return;
    const SavedShot shot = desktop::saveScreenshot(*shown_, comfort_.screenshotFolder,
                                                   comfort_.screenshotScale, std::time(nullptr));
    if (!shot.problem.empty()) {
        showNote("no screenshot: " + shot.problem);
    } else {
        showNote("screenshot saved: " + shot.path.substr(shot.path.rfind('/') + 1));
    }
}

void SdlFrontend::changeVolume(int step) {
    volume_ = std::clamp(volume_ + step, 0, 100);
    if (sound_ != nullptr) sound_->setVolume(volume_);
    showNote(volume_ == 0 ? std::string("sound off (Ctrl+M brings it back)")
                          : "volume " + std::to_string(volume_) + " %");
}

void SdlFrontend::showNote(const std::string& note) {
    note_ = note;
    noteEndsNanos_ = clock_.nanos() + kNoteNanos;
    updateTitle();
}

void SdlFrontend::setStatus(const char* status) {
    status_ = status;
    updateTitle();
}

void SdlFrontend::updateTitle() {
    std::string title = kTitle;
    const std::string_view shown = !note_.empty()       ? std::string_view(note_)
                                   : status_ != nullptr ? std::string_view(status_)
                                                        : std::string_view();
    if (!shown.empty()) {
        title += ": ";
        title += shown;
    }
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_.sdlWindow(), title.c_str());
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
    shown_ = &screen;
    note_.clear();
    setStatus(kStoppedStatus);
    window_.present(screen);
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) == 0) {
            if (!note_.empty() && clock_.nanos() >= noteEndsNanos_) {
                note_.clear();
                updateTitle();
            }
            if (window_.needsRedraw()) window_.present(screen);
            continue;
        }
        switch (event.type) {
            case SDL_QUIT:
                return;
            case SDL_KEYDOWN: {
                if (event.key.repeat != 0) break;
                // A screenshot of the stop, or the volume, is no dismissal.
                if (takeHostKey(event.key)) break;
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
