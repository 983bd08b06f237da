// The replay viewer in the window: the theatre's frontend (replay_theatre.hpp)
// on the window's own services. The window presents the screen, pumps the
// events, saves screenshots, sets the volume and writes the title's notes
// as in play; the viewer's keys, pad buttons and the mouse on the timeline
// go to the theatre, always (not only while the timeline shows), and the
// game hears no key at all.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "hosts/desktop/overlay.hpp"
#include "hosts/desktop/program_clock.hpp"
#include "hosts/desktop/replay_sound.hpp"
#include "hosts/desktop/sdl_frontend.hpp"
#include "hosts/desktop/timeline_overlay.hpp"
#include "media/replay_file.hpp"
#include "replay/replay_theatre.hpp"

namespace plix::desktop {

// The viewer's action for a key that went down (`repeat`: a held key's
// repeat), if the key is the viewer's: Space, `,` and `.`, Left and Right
// (Shift: 30 s), Home, End, Page Up and Down, C, `-` `+` `[` `]` (and `=`,
// the key `+` is typed on), Esc. With Ctrl or Alt held a key is the
// window's (volume, full screen), never the viewer's. Only the steps and
// seeks act again while held.
struct ViewerKey {
    bool taken = false;  // the viewer's key, whether it acts or not
    std::optional<TheatreAction> action;
};
ViewerKey viewerKey(SDL_Keycode key, std::uint16_t modifiers, bool repeat);

// The viewer's action for a game controller's button: the d-pad's left and
// right seek 5 s, the south button pauses and plays, the shoulders go to
// the previous and the next round start.
std::optional<TheatreAction> viewerPadAction(SDL_GameControllerButton button);

class ReplayViewer final : public TheatreFrontend {
  public:
    // Shows in `frontend`'s window, its title "PLIX-3D replay" throughout;
    // `sound` (null: none) plays the run at 1x.
    ReplayViewer(SdlFrontend& frontend, const ProgramClock& clock, ReplaySound* sound);
    ~ReplayViewer();
    ReplayViewer(const ReplayViewer&) = delete;
    ReplayViewer& operator=(const ReplayViewer&) = delete;

    // The recording dropped onto the window that ended the viewer's run, if one did.
    std::optional<Replay> takeDroppedReplay() { return std::exchange(dropped_, std::nullopt); }

    std::uint64_t nanos() const override { return clock_.nanos(); }
    void takeInput(ReplayTheatre& theatre, std::uint64_t waitNanos) override;
    void show(const Screen& screen, const TheatreView& view) override;
    bool stale() const override { return frontend_.needsRedraw(); }
    std::uint64_t refreshNanos() const override { return frontend_.refreshNanos(); }
    SampleSink* sound() override;
    void dropSound() override;
    void holdSound(bool held) override;

  private:
    // A seek by the mouse, to the moment at `tick`.
    struct SeekTick {
        std::uint64_t tick = 0;
    };
    using Input = std::variant<TheatreAction, SeekTick>;

    // Takes the viewer's keys, buttons and pointer first, and draws the timeline.
    class Layer final : public Overlay {
      public:
        explicit Layer(ReplayViewer& viewer) : viewer_(viewer) {}
        void draw(OverlayCanvas& canvas) override { viewer_.timeline_.draw(canvas); }
        bool takeKey(const SDL_KeyboardEvent& key) override;
        bool takePadButton(SDL_GameControllerButton button) override;
        void takePointer(const PointerEvent& pointer) override;

      private:
        ReplayViewer& viewer_;
        bool dragging_ = false;
    };

    void seekAt(int x);

    SdlFrontend& frontend_;
    const ProgramClock& clock_;
    ReplaySound* sound_;
    TimelineOverlay timeline_;
    Layer layer_{*this};
    std::vector<Input> inputs_;
    std::optional<Replay> dropped_;
    Screen shown_;
};

}  // namespace plix::desktop
