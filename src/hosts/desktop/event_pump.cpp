#include "hosts/desktop/event_pump.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace plix::desktop {

namespace {

enum class HostKey { Screenshot, Pause, VolumeDown, VolumeUp, Mute };
// Whether the key counts with Ctrl held, without it, or either way.
enum class Ctrl { Either, Held, Free };

struct HostKeyRow {
    SDL_Keycode key;
    Ctrl ctrl;
    HostKey does;
    bool repeats;  // a held key acts again
};

// The keys the window keeps for itself, in every mode: they never reach
// the game. Ctrl+Pause is Ctrl+Break, the game's; Alt+Enter, the full
// screen, is the key map's (key_map.hpp).
constexpr std::array kHostKeys{
    HostKeyRow{SDLK_F12, Ctrl::Either, HostKey::Screenshot, false},
    HostKeyRow{SDLK_PRINTSCREEN, Ctrl::Either, HostKey::Screenshot, false},
    HostKeyRow{SDLK_PAUSE, Ctrl::Free, HostKey::Pause, false},
    HostKeyRow{SDLK_MINUS, Ctrl::Held, HostKey::VolumeDown, true},
    HostKeyRow{SDLK_KP_MINUS, Ctrl::Held, HostKey::VolumeDown, true},
    HostKeyRow{SDLK_PLUS, Ctrl::Held, HostKey::VolumeUp, true},
    HostKeyRow{SDLK_EQUALS, Ctrl::Held, HostKey::VolumeUp, true},
    HostKeyRow{SDLK_KP_PLUS, Ctrl::Held, HostKey::VolumeUp, true},
    HostKeyRow{SDLK_m, Ctrl::Held, HostKey::Mute, false},
};

constexpr int kVolumeStep = 10;

constexpr std::size_t kSystemKeys = SystemKeys().size();

const HostKeyRow* hostKeyOf(SDL_Keycode key, std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    for (const HostKeyRow& row : kHostKeys) {
        if (row.key != key) continue;
        if (row.ctrl == Ctrl::Either || (row.ctrl == Ctrl::Held) == ctrl) return &row;
    }
    return nullptr;
}

// Shift, Ctrl, Alt and Super alone are no key press of their own.
bool isModifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
            return true;
        default:
            return false;
    }
}

}  // namespace

EventPump::EventPump(KeyTranslator keys, PumpServices& services, bool pauseOnFocusLoss)
    : keys_(std::move(keys)), services_(services), pauseOnFocusLoss_(pauseOnFocusLoss) {}

PumpStep EventPump::take(PumpMode mode, const SDL_Event& event, KeyInput& keys) {
    switch (event.type) {
        case SDL_QUIT:
            return PumpStep::Quit;
        case SDL_KEYDOWN:
            return takeKeyDown(mode, event.key, keys);
        case SDL_KEYUP:
            takeKeyUp(event.key);
            break;
        case SDL_SYSWMEVENT:
            if (const auto note = services_.systemKeyNote(event)) takeSystemKey(*note);
            break;
        case SDL_TEXTINPUT:
            if (mode != PumpMode::Playing || overlayTookKey_ || heldKeyDown_ || ignoredKeyDown_) {
                break;
            }
            for (const Key key : keys_.textInput(event.text.text)) keys.pressKey(key);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                startDownMillis_ = std::max<std::uint64_t>(1, event.cbutton.timestamp);
            }
            if (overlay_ != nullptr &&
                overlay_->takePadButton(
                    static_cast<SDL_GameControllerButton>(event.cbutton.button))) {
                services_.redraw();
                break;
            }
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE && mode == PumpMode::Playing) {
                pauseAsked_ = menuAsked_ = true;
                return PumpStep::Pause;
            }
            services_.takePadEvent(event, mode == PumpMode::Playing ? &keys : nullptr);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) startDownMillis_ = 0;
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
            // Pads come and go, and their sticks move, in every mode; only
            // a game that plays hears them.
            services_.takePadEvent(event, mode == PumpMode::Playing ? &keys : nullptr);
            break;
        case SDL_WINDOWEVENT: {
            const PumpStep step = takeFocus(mode, event.window);
            services_.takeDisplayEvent(event);
            return step;
        }
        case SDL_RENDER_DEVICE_RESET:
            services_.takeDisplayEvent(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            takeMouse(event);
            break;
        case SDL_DROPFILE:
            // Whoever polled the event frees its text; the name is kept here.
            if (event.drop.file == nullptr) break;
            dropped_ = std::string(event.drop.file);
            return PumpStep::Open;
        default:
            break;
    }
    return PumpStep::GoOn;
}

void EventPump::takeMouse(const SDL_Event& event) {
    if (overlay_ == nullptr) return;
    PointerEvent pointer;
    if (event.type == SDL_MOUSEMOTION) {
        pointer.kind = PointerEvent::Kind::Move;
        pointer.x = event.motion.x;
        pointer.y = event.motion.y;
        pointer.held = (event.motion.state & SDL_BUTTON_LMASK) != 0;
    } else {
        if (event.button.button != SDL_BUTTON_LEFT) return;
        pointer.kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Press
                                                         : PointerEvent::Kind::Release;
        pointer.x = event.button.x;
        pointer.y = event.button.y;
        pointer.held = event.type == SDL_MOUSEBUTTONDOWN;
    }
    overlay_->takePointer(pointer);
}

void EventPump::takeSystemKey(const SystemKeyNote& note) {
    nextDownHeld_ = false;
    switch (note.kind) {
        case SystemKeyNote::Kind::Focused:
            // The keys down as the focus came follow at once.
            awaitingKeysDown_ = !systemFocus_;
            systemFocus_ = true;
            break;
        case SystemKeyNote::Kind::Unfocused:
            systemFocus_ = awaitingKeysDown_ = false;
            break;
        case SystemKeyNote::Kind::KeysDown:
            // Those of the focus coming, not of the pointer coming in.
            if (awaitingKeysDown_) downAtFocus_ = note.keys;
            awaitingKeysDown_ = false;
            break;
        case SystemKeyNote::Kind::Down:
            nextDownHeld_ = note.code >= 0 && static_cast<std::size_t>(note.code) < kSystemKeys &&
                            downAtFocus_.test(static_cast<std::size_t>(note.code));
            break;
        case SystemKeyNote::Kind::Up:
            if (note.code >= 0 && static_cast<std::size_t>(note.code) < kSystemKeys) {
                downAtFocus_.reset(static_cast<std::size_t>(note.code));
            }
            break;
    }
}

void EventPump::replaceKeys(KeyTranslator keys) {
    keys_ = std::move(keys);
    downAtChange_ = down_;
    // Text still to come was typed under the keys before: it is dropped.
    ignoredKeyDown_ = true;
}

void EventPump::takeKeyUp(const SDL_KeyboardEvent& key) {
    std::erase(down_, key.keysym.sym);
    std::erase(downAtChange_, key.keysym.sym);
}

PumpStep EventPump::takeKeyDown(PumpMode mode, const SDL_KeyboardEvent& key, KeyInput& keys) {
    ignoredKeyDown_ = false;
    {
        const SDL_Keycode sym = key.keysym.sym;
        if (key.repeat == 0) {
            // A new press: whatever was down before is up again.
            std::erase(downAtChange_, sym);
            if (std::find(down_.begin(), down_.end(), sym) == down_.end()) down_.push_back(sym);
        }
    }
    // A key held since before the focus came: no press of any kind.
    heldKeyDown_ = std::exchange(nextDownHeld_, false);
    if (heldKeyDown_) {
        overlayTookKey_ = false;
        return PumpStep::GoOn;
    }
    overlayTookKey_ = overlay_ != nullptr && overlay_->takeKey(key);
    if (overlayTookKey_) {
        services_.redraw();
        return PumpStep::GoOn;
    }
    const SDL_Keycode sym = key.keysym.sym;
    const bool repeat = key.repeat != 0;
    if (const HostKeyRow* row = hostKeyOf(sym, key.keysym.mod)) {
        if (repeat && !row->repeats) return PumpStep::GoOn;
        switch (row->does) {
            case HostKey::Screenshot:
                services_.saveScreenshot();
                break;
            case HostKey::VolumeDown:
                services_.changeVolume(-kVolumeStep);
                break;
            case HostKey::VolumeUp:
                services_.changeVolume(kVolumeStep);
                break;
            case HostKey::Mute:
                services_.toggleMute();
                break;
            case HostKey::Pause:
                if (mode == PumpMode::Playing) {
                    pauseAsked_ = true;
                    return PumpStep::Pause;
                }
                // A stop cannot be paused, nor is Pause an answer to it.
                if (mode == PumpMode::Paused) return PumpStep::Resume;
                break;
        }
        return PumpStep::GoOn;
    }
    // F1 is the window's: it opens the menu, and the game never hears it.
    if (sym == SDLK_F1) {
        if (mode != PumpMode::Playing || repeat) return PumpStep::GoOn;
        pauseAsked_ = menuAsked_ = true;
        return PumpStep::Pause;
    }
    // A held key with key repeat off, or one held since the keys changed,
    // presses nothing more.
    if (repeat && (!keyRepeat_ || std::find(downAtChange_.begin(), downAtChange_.end(), sym) !=
                                      downAtChange_.end())) {
        ignoredKeyDown_ = true;
        return PumpStep::GoOn;
    }
    const KeyDownResult result = keys_.keyDown(sym, key.keysym.mod, repeat);
    if (result.kind == KeyDownResult::Kind::ToggleFullscreen) {
        services_.toggleFullscreen();
        return PumpStep::GoOn;
    }
    switch (mode) {
        case PumpMode::Playing:
            if (result.kind == KeyDownResult::Kind::Press) keys.pressKey(result.key);
            if (result.kind == KeyDownResult::Kind::Break) keys.pressBreak();
            return PumpStep::GoOn;
        case PumpMode::Paused:
            // Keys typed while paused were not meant for the game.
            return PumpStep::GoOn;
        case PumpMode::Dismissing:
            return repeat || isModifier(sym) ? PumpStep::GoOn : PumpStep::Dismiss;
    }
    return PumpStep::GoOn;
}

bool EventPump::menuByHeldButton(std::uint64_t nowMillis) {
    if (startDownMillis_ == 0 || nowMillis < startDownMillis_ + kMenuHoldMillis || pauseAsked_) {
        return false;
    }
    startDownMillis_ = 0;
    pauseAsked_ = menuAsked_ = true;
    return true;
}

PumpStep EventPump::takeFocus(PumpMode mode, const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        hadFocus_ = true;
        if (mode == PumpMode::Paused && pausedByFocus_) return PumpStep::Resume;
    } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // A window that never had the focus (no window manager gives it)
        // never pauses for losing it.
        if (mode == PumpMode::Playing && hadFocus_ && pauseOnFocusLoss_ && !pauseAsked_) {
            pauseAsked_ = pausedByFocus_ = true;
            return PumpStep::Pause;
        }
    }
    return PumpStep::GoOn;
}

}  // namespace plix::desktop
