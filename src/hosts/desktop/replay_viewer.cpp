/*
 * Turns keys, pad buttons and mouse drags over the window into actions and seeks for the replay
 * theatre, and passes its screens and sound on to the window and the device. The layer's handlers
 * only append to a shared input queue while events are pumped; takeInput then empties that queue
 * into the theatre, before it deals with whatever ended the pump. The layer is registered with the
 * frontend for as long as the viewer lives.
 */
#include "hosts/desktop/replay_viewer.hpp"

#include <utility>

namespace plix::desktop {

namespace {

constexpr const char* kViewerName = "PLIX-3D replay";

// A key whose row has repeats false still belongs to the viewer while held, but acts only on the
// first press.
struct KeyRow {
    SDL_Keycode key;
    TheatreAction plain;
    TheatreAction shifted;
    bool repeats;
};

using enum TheatreAction;
constexpr KeyRow kViewerKeys[] = {
    {SDLK_SPACE, PlayPause, PlayPause, false},
    {SDLK_COMMA, FrameBack, FrameBack, true},
    {SDLK_PERIOD, FrameForward, FrameForward, true},
    {SDLK_LEFT, Back, LongBack, true},
    {SDLK_RIGHT, Forward, LongForward, true},
    {SDLK_HOME, ToStart, ToStart, false},
    {SDLK_END, ToEnd, ToEnd, false},
    {SDLK_PAGEUP, PreviousRound, PreviousRound, false},
    {SDLK_PAGEDOWN, NextRound, NextRound, false},
    {SDLK_c, NextCrash, NextCrash, false},
    {SDLK_MINUS, Slower, Slower, false},
    {SDLK_KP_MINUS, Slower, Slower, false},
    {SDLK_LEFTBRACKET, Slower, Slower, false},
    {SDLK_PLUS, Faster, Faster, false},
    {SDLK_EQUALS, Faster, Faster, false},
    {SDLK_KP_PLUS, Faster, Faster, false},
    {SDLK_RIGHTBRACKET, Faster, Faster, false},
    {SDLK_ESCAPE, Leave, Leave, false},
};

}  // namespace

ViewerKey viewerKey(SDL_Keycode key, std::uint16_t modifiers, bool repeat) {
    // Either side's Ctrl, Alt or GUI key is enough to leave the key to others; Caps Lock and Num
    // Lock are not tested and so change nothing.
    if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return {};
    for (const KeyRow& row : kViewerKeys) {
        if (row.key != key) continue;
        // Taken without an action: a held Space must neither toggle the pause over and over nor be
        // passed on as a key nobody wanted.
        if (repeat && !row.repeats) return ViewerKey{true, std::nullopt};
        return ViewerKey{true, (modifiers & KMOD_SHIFT) != 0 ? row.shifted : row.plain};
    }
    return {};
}

std::optional<TheatreAction> viewerPadAction(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Back;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Forward;
        case SDL_CONTROLLER_BUTTON_A:
            return PlayPause;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PreviousRound;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return NextRound;
        default:
            return std::nullopt;
    }
}

ReplayViewer::ReplayViewer(SdlFrontend& frontend, const ProgramClock& clock, ReplaySound* sound)
    : frontend_(frontend), clock_(clock), sound_(sound) {
    frontend_.keyWaiting(false);
    frontend_.nameInTitle(kViewerName);
    // The frontend keeps a pointer to a member of this object, so the destructor has to withdraw
    // it before the layer is gone.
    frontend_.showOverlay(&layer_);
}

ReplayViewer::~ReplayViewer() {
    frontend_.showOverlay(nullptr);
}

bool ReplayViewer::Layer::takeKey(const SDL_KeyboardEvent& key) {
    const ViewerKey taken = viewerKey(key.keysym.sym, key.keysym.mod, key.repeat != 0);
    // Only queued here, since the theatre is at hand only in takeInput. A repeat that does not act
    // is still reported as taken.
    if (taken.action) viewer_.inputs_.emplace_back(*taken.action);
    return taken.taken;
}

bool ReplayViewer::Layer::takePadButton(SDL_GameControllerButton button) {
    const std::optional<TheatreAction> action = viewerPadAction(button);
    if (action) viewer_.inputs_.emplace_back(*action);
    return action.has_value();
}

void ReplayViewer::Layer::takePointer(const PointerEvent& pointer) {
    // The layout is in the window's pixels, so the pointer's position is converted before it is
    // compared with the bar.
    const auto [x, y] = viewer_.frontend_.window().pixelsAt(pointer.x, pointer.y);
    const TimelineLayout& layout = viewer_.timeline_.layout();
    switch (pointer.kind) {
        case PointerEvent::Kind::Press:
            // The bar is there to be clicked only while it is shown.
            dragging_ = viewer_.timeline_.view().timelineShown && layout.bar.width > 1 &&
                        onBar(layout, x, y);
            if (dragging_) viewer_.seekAt(x);
            break;
        case PointerEvent::Kind::Move:
            // Only a press on the bar starts a drag, but the drag may then leave the bar and go on
            // seeking. A move with no button held ends a drag whose release never arrived here.
            if (dragging_ && pointer.held) viewer_.seekAt(x);
            if (!pointer.held) dragging_ = false;
            break;
        case PointerEvent::Kind::Release:
            dragging_ = false;
            break;
    }
}

void ReplayViewer::seekAt(int x) {
    const TheatreView& view = timeline_.view();
    // Until the theatre has supplied a timeline, the end counts as tick 0.
    const std::uint64_t endTick = view.timeline != nullptr ? view.timeline->endTick : 0;
    const SeekTick seek{tickAtX(timeline_.layout(), x, endTick)};
    // A drag's moves come faster than seeks need: the last one wins.
    if (!inputs_.empty() && std::holds_alternative<SeekTick>(inputs_.back())) {
        // Only a seek at the very end of the queue is replaced, which keeps the order around
        // actions: seeks to 100 and 200, a PlayPause and a seek to 300 leave 200, PlayPause, 300.
        inputs_.back() = seek;
    } else {
        inputs_.emplace_back(seek);
    }
}

// Pumps events and applies them until a pump ends with GoOn, or until the run is closed. Only the
// first pump may wait for waitNanos; later rounds use 0, so handling an event does not add another
// wait.
void ReplayViewer::takeInput(ReplayTheatre& theatre, std::uint64_t waitNanos) {
    for (;;) {
        // The device is topped up before and after each wait.
        if (sound_ != nullptr) sound_->topUp();
        const PumpStep step = frontend_.watchEvents(waitNanos);
        if (sound_ != nullptr) sound_->topUp();
        waitNanos = 0;
        // What came before the event that ended the wait, first.
        for (const Input& input : std::exchange(inputs_, {})) {
            if (const auto* action = std::get_if<TheatreAction>(&input)) {
                theatre.act(*action);
            } else {
                theatre.seekToTick(std::get<SeekTick>(input).tick);
            }
        }
        switch (step) {
            case PumpStep::GoOn:
                return;
            case PumpStep::Pause:
                // Opening the menu and pausing arrive as the same step, so the menu has to be
                // ruled out first.
                if (frontend_.menuAskedInWatch()) {
                    // The menu holds the replay where it is until it closes.
                    const bool playing = !theatre.view().paused;
                    // PlayPause is a toggle, so it is sent only if the replay was running, and
                    // again after the menu only in that case; a replay that was already paused
                    // stays paused.
                    if (playing) theatre.act(PlayPause);
                    const PumpStep ended = frontend_.runMenu(shown_);
                    if (ended == PumpStep::Open) dropped_ = frontend_.takeDroppedReplay();
                    // Quitting or opening another recording closes the theatre at once, without
                    // setting the replay going again.
                    if (ended == PumpStep::Quit || ended == PumpStep::Open) {
                        theatre.act(Close);
                        return;
                    }
                    if (playing) theatre.act(PlayPause);
                    break;
                }
                // The Pause key pauses and plays as Space does; a lost
                // focus only pauses.
                if (!frontend_.pausedByFocus() || !theatre.view().paused) {
                    theatre.act(PlayPause);
                }
                break;
            case PumpStep::Open:
                // Fetched before the close, so that the recording is ready for takeDroppedReplay
                // once the run has ended.
                dropped_ = frontend_.takeDroppedReplay();
                theatre.act(Close);
                return;
            case PumpStep::Quit:
                theatre.act(Close);
                return;
            case PumpStep::Resume:
            case PumpStep::Dismiss:
                break;
        }
    }
}

void ReplayViewer::show(const Screen& screen, const TheatreView& view) {
    // The timeline gets its view before the screen is presented, so that both show the same
    // moment.
    timeline_.setView(view);
    // The window keeps what it shows for F12: a copy, as a seek back ends
    // the run whose screen this is before the next show.
    shown_ = screen;
    frontend_.present(shown_);
}

SampleSink* ReplayViewer::sound() {
    // Null also when a sound object exists but has no device. The drop and hold calls test the
    // pointer alone, as ReplaySound checks for the device itself.
    return sound_ != nullptr && sound_->playing() ? sound_ : nullptr;
}

void ReplayViewer::dropSound() {
    if (sound_ != nullptr) sound_->drop();
}

void ReplayViewer::holdSound(bool held) {
    if (sound_ != nullptr) sound_->hold(held);
}

}  // namespace plix::desktop
