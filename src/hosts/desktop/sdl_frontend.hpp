// The window as the real-time host's frontend: SDL2's clock, events and
// window, and the fatal stop's wait for the player's dismissal.
//
// The game thread is the window's event thread: the host takes the window's
// events at each of its services (keys go into the keyboard buffer, a
// closed window ends the run) and presents the screen through here. Every
// event goes through one pump, whose rules are event_pump.hpp's; the pause
// and the stop hold the screen with the same pump in their own modes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hosts/desktop/event_pump.hpp"
#include "hosts/desktop/gamepad.hpp"
#include "hosts/desktop/key_map.hpp"
#include "hosts/desktop/menu_overlay.hpp"
#include "hosts/desktop/overlay.hpp"
#include "hosts/desktop/picture_notes.hpp"
#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/volume_control.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/desktop/x_keyboard.hpp"
#include "hosts/realtime/frontend.hpp"
#include "hosts/realtime/realtime_host.hpp"
#include "machine/speaker.hpp"
#include "media/replay_file.hpp"

namespace plix::desktop {

// What the window does for the player besides the game: game controllers,
// screenshots, pause, the volume keys.
struct Comfort {
    std::optional<PadKeys> pads;   // none: game controllers are ignored
    std::string screenshotFolder;  // empty: there is no pictures folder
    int screenshotScale = 1;
    bool pauseOnFocusLoss = true;
    int volumePercent = 100;
    // The menu was opened in an earlier run: the title need not say how.
    bool menuSeen = true;
    // The rest of the settings the window applies as the game runs
    // (SdlFrontend::reconfigure), as the window opened with them.
    Speaker speaker = Speaker::Clean;
    int scale = 0;
    bool laptopKeys = false;
    std::vector<std::pair<std::string, Key>> bindings;
    std::vector<std::pair<std::string, Key>> padBindings;
    bool keyRepeat = true;
    // Show the pictures drawn a second, over the picture.
    bool showFrameRate = false;
};

// The recording in the file at `path`, or the one line that says why it is none.
std::variant<Replay, std::string> readRecording(const std::string& path);

class SdlFrontend final : public realtime::Frontend, private PumpServices {
  public:
    // The window's events wait in SDL's queue until the host polls them, so
    // the game never needs to give its thread away while it runs behind, and
    // it sleeps for any lead at all; an event ends its wait for input.
    static constexpr realtime::ThreadRules kThreadRules{0, false, true};

    SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys,
                Comfort comfort = {});
    ~SdlFrontend();
    SdlFrontend(const SdlFrontend&) = delete;
    SdlFrontend& operator=(const SdlFrontend&) = delete;

    // The sound whose volume the volume keys set (the game's, a replay's);
    // null: none.
    // It takes the volume the keys have set so far.
    void attachSound(VolumeControl* sound) {
        sound_ = sound;
        if (sound_ != nullptr) {
            sound_->setVolume(volume_);
            sound_->setSpeaker(comfort_.speaker);
        }
    }

    // The settings changed as the game runs (the menu's).
    // Applies at once each setting of `now` that differs from the one in
    // force: the volume and the speaker (from the next samples), the window
    // (`scale` as Window::resize, 0 leaving the size; full screen; aspect;
    // whole-pixel scaling; scan lines; each from the next present, the
    // window resized for a `scale` given when the aspect or the scaling
    // changes), the game's keys (`laptopKeys`, `bindings`: from the next
    // key down, a key held meanwhile pressing nothing until it comes up),
    // the game controllers (`gamepads`, `padBindings`), key repeat, pause on
    // focus loss and the screenshot scale. The volume and full screen are
    // compared with the window's own (the volume keys and Alt+Enter change
    // them too), the rest with the last settings applied. Nothing reaches
    // the game and the run goes on. Returns the lines the player should
    // read: bindings refused (an unknown name, a window key: the keys
    // before stay), a window clamped to the display.
    std::vector<std::string> reconfigure(const DesktopConfig& now);
    // Sets in `config` the settings reconfigure applies as they stand now,
    // the volume and full screen as the window's keys left them.
    void readBack(DesktopConfig& config) const;

    std::uint64_t nanos() const override { return clock_.nanos(); }
    std::int64_t timeOfDayHundredths() const override;
    void sleep(std::uint64_t nanos) override;
    void takeInput(KeyInput& keys) override;
    // Waits for the next window event (whole milliseconds, at least one).
    void waitForInput(KeyInput& keys, std::uint64_t nanos) override;
    void present(const Screen& screen) override;
    std::uint64_t refreshNanos() const override { return window_.refreshNanos(); }
    bool needsRedraw() const override { return window_.needsRedraw(); }
    bool pauseRequested() const override { return events_.pauseAsked(); }
    void waitWhilePaused(const Screen& screen) override;
    void keyWaiting(bool waiting) override;

    // After a fatal stop: shows the screen until the player presses a key
    // or closes the window.
    void showUntilDismissed(const Screen& screen);

    // Shows `overlay` over the picture, with the first say over the keys,
    // until it is replaced (null: none).
    void showOverlay(Overlay* overlay);

    // For a watched replay, whose keys the overlay takes: takes the
    // window's events, waiting up to `waitNanos` for one (0: only what has
    // come), until one ends the wait: Quit, Open (a recording was dropped
    // onto the window: takeDroppedReplay), Pause (the Pause key, or a lost
    // focus: pausedByFocus). Keys for the game go nowhere.
    PumpStep watchEvents(std::uint64_t waitNanos);
    // The recording dropped onto the window that ended the run (Open),
    // taken once. A file that is no recording is named in the title, and
    // the run goes on.
    std::optional<Replay> takeDroppedReplay();
    // The last Pause watchEvents gave was a lost focus's.
    bool pausedByFocus() const { return pausedByFocus_; }
    // The window the frontend shows in.
    Window& window() { return window_; }

    // The in-game menu, which F1, the pad's Guide button or its Start
    // button held opens; null: none, and those do nothing.
    void attachMenu(MenuOverlay* menu) {
        menu_ = menu;
        updateTitle();
    }
    // Shows the menu over `screen`, the game held as the Pause key holds
    // it, until the menu closes or Pause closes it (GoOn), or the window
    // closes (Quit) or a recording is dropped or opened from it (Open:
    // takeDroppedReplay).
    PumpStep runMenu(const Screen& screen);
    // The last Pause watchEvents gave asked for the menu.
    bool menuAskedInWatch() const { return menuAskedInWatch_; }
    // The menu has been opened, in this run or an earlier one.
    bool menuSeen() const { return comfort_.menuSeen; }
    // Saves the screen shown as F12 does.
    void takeScreenshot() { saveScreenshot(); }
    // A brief note in the title and over the picture (the menu's settings
    // not saved, for one).
    void tell(const std::string& note) { showNote(note); }
    // The volume as the menu sets it, heard at once; no note.
    void setVolume(int percent);

    // What the title bar says before its notes: the game's name, or
    // "PLIX-3D replay" while a replay is watched.
    void nameInTitle(std::string name) { window_.nameInTitle(std::move(name)); }

  private:
    // The one pump: waits up to `waitMillis` for an event (0: takes only
    // what has come), then takes the events in `mode` until none is left or
    // one ends the mode. Throws RunStop when the window closes in a mode the
    // run goes on in.
    PumpStep pump(PumpMode mode, KeyInput& keys, int waitMillis);
    // The same without the throw: the step that ended the events.
    PumpStep takeEvents(PumpMode mode, KeyInput& keys, int waitMillis);
    // Reads the file just dropped: true when it is a recording.
    bool openDropped();
    // Keeps `screen` shown, with `status` in the title, while the window
    // holds the game (paused, or a stop waiting for its dismissal), until
    // the event that ends `mode`.
    void hold(PumpMode mode, const Screen& screen, const char* status);

    void saveScreenshot() override;
    void changeVolume(int step) override;
    void toggleMute() override;
    void toggleFullscreen() override { window_.toggleFullscreen(); }
    void takePadEvent(const SDL_Event& event, KeyInput* keys) override;
    void takeDisplayEvent(const SDL_Event& event) override;
    void redraw() override { window_.invalidate(); }
    std::optional<SystemKeyNote> systemKeyNote(const SDL_Event& event) override {
        return xKeyNote(event);
    }

    // The title: what the game waits for, or a brief note, which lapses.
    // The note shows over the picture too: `lines` where given, else the
    // note itself, in place of the picture's last note of `kind`.
    void showNote(const std::string& note, PictureNotes::Kind kind = PictureNotes::Kind::Other,
                  std::vector<std::string> lines = {});
    void setStatus(const char* status);
    void updateTitle();

    // Notes over the picture (picture_notes.hpp): the state note while
    // it lasts, brief notes until they lapse.
    void setStateNote(std::string_view note);
    // Sets the volume and says so in the title and over the picture;
    // `broughtBack`: Ctrl+M brought the sound back.
    void noteVolume(int percent, bool broughtBack);
    // Drops the lapsed notes, and tells once that the sound plays on no device.
    void followNotes();

    const ProgramClock& clock_;
    Window& window_;
    Comfort comfort_;
    EventPump events_;
    VolumeControl* sound_ = nullptr;
    std::vector<SDL_GameController*> pads_;
    // The screen last presented, for a screenshot.
    const Screen* shown_ = nullptr;
    int volume_ = 100;
    int volumeBeforeMute_ = 0;
    const char* status_ = nullptr;
    std::string note_;
    std::uint64_t noteEndsNanos_ = 0;
    std::optional<Replay> dropped_;
    bool pausedByFocus_ = false;
    MenuOverlay* menu_ = nullptr;
    bool menuAskedInWatch_ = false;
    // The player asked for game controllers (comfort_.pads may still be
    // none, when SDL has no controller support).
    bool gamepadsAsked_ = false;
    // The pictures drawn a second, shown when the player asks.
    FrameRate frameRate_;
    // Notes over the picture.
    PictureNotes notes_;
    // "no sound device" has been shown.
    bool silenceNoted_ = false;
};

}  // namespace plix::desktop
