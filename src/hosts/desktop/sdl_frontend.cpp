/*
 * Runs the game's window on SDL: takes its events, draws the screen with its layers, holds the
 * game for a pause, the menu or a stop, and applies changed settings. Events pass through
 * takeEvents to events_, which calls back here for controllers, volume and screenshots. In play
 * and in a pause, pump turns a closed window or a dropped recording into a thrown RunStop;
 * watchEvents and runMenu return the step to their caller instead. Notes lapse inside takeEvents,
 * so it has to be called regularly. comfort_ keeps the settings last applied, for reconfigure to
 * compare and readBack to report.
 */
#include "hosts/desktop/sdl_frontend.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "files/read_file.hpp"
#include "hosts/desktop/screenshots.hpp"
#include "machine/fatal.hpp"
#include "replay/run_recording.hpp"

namespace plix::desktop {

namespace {

constexpr const char* kWaitStatus = "press Space to continue, Esc to end";
constexpr const char* kPausedStatus = "Paused (press Pause to go on)";
constexpr const char* kStoppedStatus = "press any key to close";
constexpr const char* kMenuStatus = "menu (F1 or Esc closes it)";
// What the title says until the player has opened the menu once.
constexpr const char* kMenuHint = "F1: menu";
// How long a note (a screenshot saved, the volume) stays in the title.
constexpr std::uint64_t kNoteNanos = 2'000'000'000;
// How often a held screen looks at its title note and its picture.
constexpr int kHoldWaitMillis = 100;

// Where the keys go while the window holds the game: nowhere.
struct DroppedKeys final : KeyInput {
    void pressKey(Key) override {}
    void pressBreak() override {}
};

}  // namespace

std::variant<Replay, std::string> readRecording(const std::string& path) {
    std::string text;
    // One byte more than the limit is asked for, so that a file over the limit can be told from
    // one that just fits.
    if (auto failure = readFileHead(path, ReplayLimits{}.fileBytes + 1, text)) {
        return "recording: " + *failure;
    }
    return parseRecording(text, path);
}

// `comfort` is moved into comfort_ before events_, volume_ and gamepadsAsked_ are set, and those
// read the member, not the emptied parameter. This rests on comfort_ being declared ahead of them
// in the class.
SdlFrontend::SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys,
                         Comfort comfort)
    : clock_(clock),
      window_(window),
      comfort_(std::move(comfort)),
      events_(std::move(keys), *this, comfort_.pauseOnFocusLoss),
      volume_(comfort_.volumePercent),
      gamepadsAsked_(comfort_.pads.has_value()) {
    // Controllers already plugged in arrive as added devices, like later ones.
    if (comfort_.pads && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) comfort_.pads.reset();
    events_.setKeyRepeat(comfort_.keyRepeat);
}

// comfort_.pads holds a value just while the controller subsystem is up, so it also tells whether
// there is one to quit. The controllers are closed first, while SDL can still do it.
SdlFrontend::~SdlFrontend() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (comfort_.pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Hundredths of a second since local midnight: 01:02:03.456 gives 3723 seconds, so 372345.
std::int64_t SdlFrontend::timeOfDayHundredths() const {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = wall - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    // The clamp keeps the fraction within its own second, even if the conversion to time_t rounds
    // up and leaves a negative remainder.
    return ((local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec) * 100LL +
           std::clamp<std::int64_t>(hundredths, 0, 99);
}

void SdlFrontend::sleep(std::uint64_t nanos) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
}

void SdlFrontend::takeInput(KeyInput& keys) {
    pump(PumpMode::Playing, keys, 0);
}

void SdlFrontend::waitForInput(KeyInput& keys, std::uint64_t nanos) {
    // A wait under a millisecond is raised to 1, because 0 makes takeEvents poll and return at
    // once: 400,000 ns waits 1 ms, 16,700,000 ns waits 16.
    pump(PumpMode::Playing, keys, static_cast<int>(std::max<std::uint64_t>(1, nanos / 1'000'000)));
}

void SdlFrontend::present(const Screen& screen) {
    // The pointer is kept, not a copy, so the screen has to outlive any screenshot taken before
    // the next present.
    shown_ = &screen;
    frameRate_.presented(clock_.nanos());
    // The notes go over the picture and over any layer on it, the frame
    // rate over them all.
    Overlay* layer = events_.overlay();
    const std::vector<std::string> notes = notes_.lines();
    // The wrapping layers live in these two locals because `layer` points into them; they have to
    // last until window_.present returns. Each is built around the layer beneath it, which may be
    // null.
    std::optional<NotesOver> noted;
    if (!notes.empty()) layer = &noted.emplace(layer, notes);
    std::optional<CornerText> counted;
    if (comfort_.showFrameRate) layer = &counted.emplace(layer, frameRate_.text());
    window_.present(screen, layer);
}

// Takes events until the queue is empty or one gives a step other than GoOn, then sees to what
// depends on time alone: notes that lapse and a button held down. That part runs even when no
// event came.
PumpStep SdlFrontend::takeEvents(PumpMode mode, KeyInput& keys, int waitMillis) {
    PumpStep step = PumpStep::GoOn;
    // Once a pause is asked, what comes after is the pause's to take.
    if (mode != PumpMode::Playing || !events_.pauseAsked()) {
        SDL_Event event;
        // Just the first event is waited for; the loop polls for the rest, so a burst is taken in
        // one call without more waiting.
        bool got = waitMillis > 0 ? SDL_WaitEventTimeout(&event, waitMillis) != 0
                                  : SDL_PollEvent(&event) != 0;
        while (got) {
            step = events_.take(mode, event, keys);
            // SDL leaves the dropped file's name to the receiver to free. This comes after
            // events_.take, which reads the event, and before openDropped, which asks events_ for
            // the path.
            if (event.type == SDL_DROPFILE) SDL_free(event.drop.file);
            // A file that is no recording becomes GoOn, so the events behind it are still taken.
            if (step == PumpStep::Open && !openDropped()) step = PumpStep::GoOn;
            // Events after the one that ended the loop stay in SDL's queue for the next call.
            if (step != PumpStep::GoOn) break;
            got = SDL_PollEvent(&event) != 0;
        }
    }
    if (!note_.empty() && clock_.nanos() >= noteEndsNanos_) {
        note_.clear();
        updateTitle();
    }
    followNotes();
    // A button held down sends no further events, so its time is checked on each call. An earlier
    // step goes first, and without a menu there is nothing to open.
    if (step == PumpStep::GoOn && mode == PumpMode::Playing && menu_ != nullptr &&
        events_.menuByHeldButton(SDL_GetTicks64())) {
        return PumpStep::Pause;
    }
    return step;
}

// Dismissing is the exception to the throw: the run has stopped already, so closing the window
// there is an ordinary answer and is returned.
PumpStep SdlFrontend::pump(PumpMode mode, KeyInput& keys, int waitMillis) {
    const PumpStep step = takeEvents(mode, keys, waitMillis);
    // A recording dropped onto the window ends the run as a closed window does.
    if ((step == PumpStep::Quit || step == PumpStep::Open) && mode != PumpMode::Dismissing) {
        events_.endPause();
        throw RunStop{};
    }
    return step;
}

bool SdlFrontend::openDropped() {
    const std::optional<std::string> path = events_.takeDroppedFile();
    if (!path) return false;
    std::variant<Replay, std::string> loaded = readRecording(*path);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        // The run goes on; the title says why the file was not opened.
        showNote(*problem);
        return false;
    }
    dropped_ = std::get<Replay>(std::move(loaded));
    return true;
}

PumpStep SdlFrontend::watchEvents(std::uint64_t waitNanos) {
    DroppedKeys dropped;
    const int waitMillis =
        waitNanos == 0 ? 0 : static_cast<int>(std::max<std::uint64_t>(1, waitNanos / 1'000'000));
    const PumpStep step = takeEvents(PumpMode::Playing, dropped, waitMillis);
    if (step == PumpStep::Pause) {
        // Both answers are copied before endPause, so the caller can ask for them once the pause
        // is over. The pause is ended here because takeEvents takes no events in Playing mode
        // while one is asked.
        pausedByFocus_ = events_.pausedByFocus();
        menuAskedInWatch_ = events_.menuAsked();
        events_.endPause();
    }
    return step;
}

std::optional<Replay> SdlFrontend::takeDroppedReplay() {
    // The exchange leaves dropped_ without a value; a plain move would leave it holding a
    // moved-from Replay, and a second call would return that.
    return std::exchange(dropped_, std::nullopt);
}

// Each pump call waits at most kHoldWaitMillis for its first event, so the loop comes round about
// ten times a second even when nothing happens, and lapsed notes and redraws are seen to. Outside
// Dismissing, RunStop can leave through here.
void SdlFrontend::hold(PumpMode mode, const Screen& screen, const char* status) {
    // The title says so at once, over any note.
    note_.clear();
    setStatus(status);
    present(screen);
    DroppedKeys dropped;
    while (pump(mode, dropped, kHoldWaitMillis) == PumpStep::GoOn) {
        if (window_.needsRedraw()) present(screen);
    }
}

// Serves both kinds of pause: one that asked for the menu goes to runMenu, which does its own
// restoring, and the rest are held here until Pause. If the run ends meanwhile, RunStop skips the
// restoring below.
void SdlFrontend::waitWhilePaused(const Screen& screen) {
    if (events_.menuAsked() && menu_ != nullptr) {
        const PumpStep step = runMenu(screen);
        // A closed window or a dropped recording ends the run, as in play.
        if (step == PumpStep::Quit || step == PumpStep::Open) throw RunStop{};
        return;
    }
    // What the game waited for before the pause, after it.
    const char* before = status_;
    const std::string noteBefore = notes_.state();
    setStateNote(kPausedNote);
    hold(PumpMode::Paused, screen, kPausedStatus);
    // Keys typed while paused were not meant for the game.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    events_.endPause();
    setStatus(before);
    setStateNote(noteBefore);
}

PumpStep SdlFrontend::runMenu(const Screen& screen) {
    const char* before = status_;
    // The menu says what holds the game; the wait's note comes back after it.
    const std::string noteBefore = notes_.state();
    // Read before the menu is shown, since showOverlay replaces it; the menu draws over this layer
    // and Restore puts it back.
    Overlay* under = events_.overlay();
    comfort_.menuSeen = true;
    menu_->open(under);
    events_.showOverlay(menu_);
    note_.clear();
    setStateNote({});
    setStatus(kMenuStatus);
    // Drawn once before the loop, which otherwise would first wait for an event with the menu
    // unseen.
    present(screen);
    // Whatever ends it, the layer beneath comes back and the game hears none
    // of the keys the menu took.
    struct Restore {
        SdlFrontend& frontend;
        Overlay* under;
        const char* before;
        const std::string& noteBefore;
        ~Restore() {
            frontend.menu_->close();
            frontend.events_.showOverlay(under);
            frontend.window_.invalidate();
            SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
            frontend.events_.endPause();
            frontend.setStatus(before);
            frontend.setStateNote(noteBefore);
        }
    } restore{*this, under, before, noteBefore};
    DroppedKeys dropped;
    while (menu_->isOpen()) {
        // takeEvents rather than pump: Quit and Open go back to the caller, which decides what
        // they end. waitWhilePaused turns them into RunStop.
        const PumpStep step = takeEvents(PumpMode::Paused, dropped, kHoldWaitMillis);
        // The menu may still be open here; Restore closes it.
        if (step == PumpStep::Resume) break;
        if (step == PumpStep::Quit || step == PumpStep::Open) return step;
        // Drawn on every turn, without asking needsRedraw, so a change the last events made in the
        // menu shows at once.
        present(screen);
    }
    return PumpStep::GoOn;
}

void SdlFrontend::setVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
    if (sound_ != nullptr) sound_->setVolume(volume_);
}

void SdlFrontend::showUntilDismissed(const Screen& screen) {
    // Keys pressed before the stop are not the player's answer to it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    hold(PumpMode::Dismissing, screen, kStoppedStatus);
}

void SdlFrontend::showOverlay(Overlay* overlay) {
    events_.showOverlay(overlay);
    window_.invalidate();
}

void SdlFrontend::keyWaiting(bool waiting) {
    setStatus(waiting ? kWaitStatus : nullptr);
    setStateNote(waiting ? kWaitNote : std::string_view());
}

// `keys` is null when no key is wanted from the controllers. Controllers coming and going are
// handled all the same, so pads_ stays true to what is plugged in.
void SdlFrontend::takePadEvent(const SDL_Event& event, KeyInput* keys) {
    if (!comfort_.pads) return;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is its index in SDL's list; for the events below it is
            // the instance id, which the controller keeps while it is open.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                pads_.push_back(pad);
                const char* name = SDL_GameControllerName(pad);
                showNote(std::string("game controller ") + (name != nullptr ? name : "") +
                         " connected");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
                // Taken out of pads_ before it is closed, or the destructor would close it a
                // second time.
                std::erase(pads_, pad);
                SDL_GameControllerClose(pad);
                showNote("game controller disconnected");
            }
            // Done even when no open controller was found, so nothing remembered for this id stays
            // behind.
            comfort_.pads->forget(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (keys == nullptr) break;
            if (const auto key = comfort_.pads->buttonDown(
                    static_cast<SDL_GameControllerButton>(event.cbutton.button))) {
                keys->pressKey(*key);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            // The stick's side is followed even when no key is wanted, so that
            // its next lean is one.
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) break;
            if (const auto key = comfort_.pads->stickMoved(event.caxis.which, event.caxis.value)) {
                if (keys != nullptr) keys->pressKey(*key);
            }
            break;
        default:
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

void SdlFrontend::saveScreenshot() {
    // Nothing has been presented yet, so there is no screen to save.
    if (shown_ == nullptr) return;
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    const SavedShot shot = desktop::saveScreenshot(*shown_, comfort_.screenshotFolder,
                                                   comfort_.screenshotScale, std::time(nullptr));
    showNote(screenshotTitle(shot), PictureNotes::Kind::Screenshot, screenshotNote(shot));
}

void SdlFrontend::changeVolume(int step) {
    // The sum may leave the range; noteVolume clamps it, so a step of 10 from 95 gives 100.
    noteVolume(volume_ + step, false);
}

// Muting at 70 stores 70 and sets 0; the next call finds 0 and brings 70 back. With a volume of 0
// and nothing stored, it goes to 100.
void SdlFrontend::toggleMute() {
    if (volume_ > 0) {
        volumeBeforeMute_ = volume_;
        noteVolume(0, false);
    } else {
        noteVolume(volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 100, true);
    }
}

// The title and the picture keep their notes apart. The title has one, which a newer note replaces
// and takeEvents clears 2 seconds later; notes_ keeps its own by kind, and followNotes lets them
// lapse.
void SdlFrontend::showNote(const std::string& note, PictureNotes::Kind kind,
                           std::vector<std::string> lines) {
    note_ = note;
    noteEndsNanos_ = clock_.nanos() + kNoteNanos;
    updateTitle();
    if (lines.empty()) lines.push_back(note);
    notes_.show(kind, std::move(lines), clock_.nanos());
    window_.invalidate();
}

// Keeps the pointer, not the text, so `status` has to outlive its use: the callers pass constants,
// null, or an earlier value of status_.
void SdlFrontend::setStatus(const char* status) {
    status_ = status;
    updateTitle();
}

// Notes over the picture
void SdlFrontend::setStateNote(std::string_view note) {
    if (notes_.setState(note)) window_.invalidate();
}

void SdlFrontend::noteVolume(int percent, bool broughtBack) {
    volume_ = std::clamp(percent, 0, 100);
    if (sound_ != nullptr) sound_->setVolume(volume_);
    showNote(volumeNote(volume_, broughtBack), PictureNotes::Kind::Volume);
    // A volume nobody hears: the picture says why, under the volume.
    if (sound_ != nullptr && sound_->playsSilently()) {
        notes_.show(PictureNotes::Kind::Sound, {std::string(kNoSoundNote)}, clock_.nanos());
    }
}

void SdlFrontend::followNotes() {
    const std::uint64_t now = clock_.nanos();
    // A redraw is asked for when a note has gone, or it would stay on a screen that does not
    // change.
    if (notes_.lapse(now)) window_.invalidate();
    // Checked on each pass rather than in attachSound, so a sound that falls silent later is
    // noticed too. silenceNoted_ keeps it to one showing; noteVolume repeats it at each change of
    // volume.
    if (!silenceNoted_ && sound_ != nullptr && sound_->playsSilently()) {
        // Over the picture alone: standard error has said it in its own
        // words, and the title bar stays as it was.
        silenceNoted_ = true;
        notes_.show(PictureNotes::Kind::Sound, {std::string(kNoSoundNote)}, now);
        window_.invalidate();
    }
}

// The first that applies wins: the brief note, what the game waits for, the menu hint, then
// nothing. A status set during a note therefore appears once the note is cleared.
void SdlFrontend::updateTitle() {
    const char* idle = menu_ != nullptr && !comfort_.menuSeen ? kMenuHint : nullptr;
    window_.showInTitle(!note_.empty()       ? std::string_view(note_)
                        : status_ != nullptr ? std::string_view(status_)
                        : idle != nullptr    ? std::string_view(idle)
                                             : std::string_view());
}

// The settings changed as the game runs.

std::vector<std::string> SdlFrontend::reconfigure(const DesktopConfig& now) {
    std::vector<std::string> lines;
    // The sound.
    if (const int volume = std::clamp(now.volumePercent, 0, 100); volume != volume_) {
        volume_ = volume;
        if (sound_ != nullptr) sound_->setVolume(volume_);
    }
    if (now.speaker != comfort_.speaker) {
        comfort_.speaker = now.speaker;
        if (sound_ != nullptr) sound_->setSpeaker(now.speaker);
    }
    // The window: its look first, so that a new size has the new shape.
    const bool shapeChanged =
        now.aspect != window_.aspect() || now.integerScaling != window_.integerScaling();
    if (now.aspect != window_.aspect()) window_.setAspect(now.aspect);
    if (now.integerScaling != window_.integerScaling()) {
        window_.setIntegerScaling(now.integerScaling);
    }
    if (now.scanlines != window_.scanlines()) window_.setScanlines(now.scanlines);
    if (now.fullscreen != window_.fullscreen()) window_.setFullscreen(now.fullscreen);
    // A new aspect or whole-pixel scaling needs a resize even at the same scale, but not at scale
    // 0, which asks for no particular size.
    if (now.scale != comfort_.scale || (shapeChanged && now.scale > 0)) {
        comfort_.scale = now.scale;
        const WindowPlan plan = window_.resize(now.scale);
        if (plan.clamped) {
            lines.push_back("a window " + std::to_string(now.scale) +
                            " screens wide is larger than the display; the window is " +
                            std::to_string(plan.size.width) + " x " +
                            std::to_string(plan.size.height));
        }
    }
    // The game's keys.
    if (now.laptopKeys != comfort_.laptopKeys || now.bindings != comfort_.bindings) {
        auto made = KeyTranslator::make(now.laptopKeys, now.bindings);
        if (auto* problem = std::get_if<std::string>(&made)) {
            lines.push_back(std::move(*problem) + "; the keys stay as they were");
        } else {
            events_.replaceKeys(std::get<KeyTranslator>(std::move(made)));
            comfort_.laptopKeys = now.laptopKeys;
            comfort_.bindings = now.bindings;
        }
    }
    if (now.showFrameRate != comfort_.showFrameRate) {
        comfort_.showFrameRate = now.showFrameRate;
        window_.invalidate();
    }
    if (now.keyRepeat != comfort_.keyRepeat) {
        comfort_.keyRepeat = now.keyRepeat;
        events_.setKeyRepeat(now.keyRepeat);
    }
    // The game controllers.
    if (now.gamepads != gamepadsAsked_) {
        gamepadsAsked_ = now.gamepads;
        if (!now.gamepads && comfort_.pads) {
            // Closed and forgotten before the subsystem quits. With pads emptied as well, the
            // destructor finds nothing left to close or quit.
            for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
            pads_.clear();
            comfort_.pads.reset();
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        } else if (now.gamepads) {
            // The bindings are checked before SDL is started, so refused ones leave no subsystem
            // running.
            auto pads = PadKeys::make(now.padBindings);
            if (auto* problem = std::get_if<std::string>(&pads)) {
                lines.push_back(std::move(*problem));
            } else if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
                // The controllers plugged in arrive as added devices.
                comfort_.pads = std::get<PadKeys>(std::move(pads));
                // Stored at once, so that the comparison below finds them equal and does not bind
                // them again.
                comfort_.padBindings = now.padBindings;
            }
        }
    }
    if (!comfort_.pads) {
        // Checked when the controllers are wanted again.
        comfort_.padBindings = now.padBindings;
    } else if (now.padBindings != comfort_.padBindings) {
        if (auto problem = comfort_.pads->rebind(now.padBindings)) {
            lines.push_back(std::move(*problem) + "; the buttons stay as they were");
        } else {
            comfort_.padBindings = now.padBindings;
        }
    }
    // The rest.
    if (now.pauseOnFocusLoss != comfort_.pauseOnFocusLoss) {
        comfort_.pauseOnFocusLoss = now.pauseOnFocusLoss;
        events_.setPauseOnFocusLoss(now.pauseOnFocusLoss);
    }
    // Copied without a comparison, as nothing has to be told: saveScreenshot reads it at the next
    // shot.
    comfort_.screenshotScale = now.screenshotScale;
    return lines;
}

// The look and full screen are read from the window itself, and the volume from volume_, since
// they can change without reconfigure. For controllers it gives what was asked, so a system
// without support for them does not switch the player's setting off.
void SdlFrontend::readBack(DesktopConfig& config) const {
    config.volumePercent = volume_;
    config.speaker = comfort_.speaker;
    config.scale = comfort_.scale;
    config.fullscreen = window_.fullscreen();
    config.aspect = window_.aspect();
    config.integerScaling = window_.integerScaling();
    config.scanlines = window_.scanlines();
    config.laptopKeys = comfort_.laptopKeys;
    config.bindings = comfort_.bindings;
    config.gamepads = gamepadsAsked_;
    config.padBindings = comfort_.padBindings;
    config.keyRepeat = comfort_.keyRepeat;
    config.showFrameRate = comfort_.showFrameRate;
    config.pauseOnFocusLoss = comfort_.pauseOnFocusLoss;
    config.screenshotScale = comfort_.screenshotScale;
}

}  // namespace plix::desktop
