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
    if (auto failure = readFileHead(path, ReplayLimits{}.fileBytes + 1, text)) {
        return "recording: " + *failure;
    }
    return parseRecording(text, path);
}

SdlFrontend::SdlFrontend(const ProgramClock& clock, Window& window, KeyTranslator keys,
                         Comfort comfort)
    : clock_(clock),
      window_(window),
      comfort_(std::move(comfort)),
      events_(std::move(keys), *this, comfort_.pauseOnFocusLoss),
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
    pump(PumpMode::Playing, keys, 0);
}

void SdlFrontend::waitForInput(KeyInput& keys, std::uint64_t nanos) {
    pump(PumpMode::Playing, keys, static_cast<int>(std::max<std::uint64_t>(1, nanos / 1'000'000)));
}

void SdlFrontend::present(const Screen& screen) {
    shown_ = &screen;
    // The notes go over the picture and over any layer on it.
    if (notes_.empty()) {
        window_.present(screen, events_.overlay());
        return;
    }
    const std::vector<std::string> notes = notes_.lines();
    NotesOver layers(events_.overlay(), notes);
    window_.present(screen, &layers);
}

PumpStep SdlFrontend::takeEvents(PumpMode mode, KeyInput& keys, int waitMillis) {
    PumpStep step = PumpStep::GoOn;
    // Once a pause is asked, what comes after is the pause's to take.
    if (mode != PumpMode::Playing || !events_.pauseAsked()) {
        SDL_Event event;
        bool got = waitMillis > 0 ? SDL_WaitEventTimeout(&event, waitMillis) != 0
                                  : SDL_PollEvent(&event) != 0;
        while (got) {
            step = events_.take(mode, event, keys);
            if (event.type == SDL_DROPFILE) SDL_free(event.drop.file);
            if (step == PumpStep::Open && !openDropped()) step = PumpStep::GoOn;
            if (step != PumpStep::GoOn) break;
            got = SDL_PollEvent(&event) != 0;
        }
    }
    if (!note_.empty() && clock_.nanos() >= noteEndsNanos_) {
        note_.clear();
        updateTitle();
    }
    followNotes();
    return step;
}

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
        pausedByFocus_ = events_.pausedByFocus();
        events_.endPause();
    }
    return step;
}

std::optional<Replay> SdlFrontend::takeDroppedReplay() {
    return std::exchange(dropped_, std::nullopt);
}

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

void SdlFrontend::waitWhilePaused(const Screen& screen) {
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

void SdlFrontend::takePadEvent(const SDL_Event& event, KeyInput* keys) {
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
    if (shown_ == nullptr) return;
    const SavedShot shot = desktop::saveScreenshot(*shown_, comfort_.screenshotFolder,
                                                   comfort_.screenshotScale, std::time(nullptr));
    showNote(screenshotTitle(shot), PictureNotes::Kind::Screenshot, screenshotNote(shot));
}

void SdlFrontend::changeVolume(int step) {
    noteVolume(volume_ + step, false);
}

void SdlFrontend::toggleMute() {
    if (volume_ > 0) {
        volumeBeforeMute_ = volume_;
        noteVolume(0, false);
    } else {
        noteVolume(volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 100, true);
    }
}

void SdlFrontend::showNote(const std::string& note, PictureNotes::Kind kind,
                           std::vector<std::string> lines) {
    note_ = note;
    noteEndsNanos_ = clock_.nanos() + kNoteNanos;
    updateTitle();
    if (lines.empty()) lines.push_back(note);
    notes_.show(kind, std::move(lines), clock_.nanos());
    window_.invalidate();
}

void SdlFrontend::setStatus(const char* status) {
    status_ = status;
    updateTitle();
}

// ---- Notes over the picture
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
    if (notes_.lapse(now)) window_.invalidate();
    if (!silenceNoted_ && sound_ != nullptr && sound_->playsSilently()) {
        // Over the picture alone: standard error has said it in its own
        // words, and the title bar stays as it was.
        silenceNoted_ = true;
        notes_.show(PictureNotes::Kind::Sound, {std::string(kNoSoundNote)}, now);
        window_.invalidate();
    }
}
// ---- (end of notes over the picture)

void SdlFrontend::updateTitle() {
    window_.showInTitle(!note_.empty()       ? std::string_view(note_)
                        : status_ != nullptr ? std::string_view(status_)
                                             : std::string_view());
}

}  // namespace plix::desktop
