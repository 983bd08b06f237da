// The replay viewer in the page: the theatre's frontend (replay_theatre.hpp)
// on the page's services. The page's script queues the viewer's actions
// (its keys, its buttons, seeks on its timeline) and the viewer takes them
// at each look at its input; the screen goes to the page's canvas as in
// play, and the view to the page's script, which draws the timeline in the
// page over the picture, never into the game's screen. At 1x the run's
// samples go to the page's sound output at the pace they play.
//
// The viewer runs on the page's one thread: whenever it waits it sleeps
// (the page then has the thread, under Asyncify), and in a long seek or a
// run as fast as it goes it sleeps a moment now and then, so that the page
// keeps drawing and taking events.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/web/viewer_sound.hpp"
#include "replay/replay_theatre.hpp"

namespace plix::web {

// The page's encoding of the viewer's input (plix_page_viewer_next): an
// action's number in TheatreAction, or kViewerSeekBase plus the tick to seek to.
inline constexpr int kViewerSeekBase = 1000;
struct ViewerInput {
    bool seek = false;
    TheatreAction action = TheatreAction::PlayPause;
    std::uint64_t tick = 0;
};
// What an encoded input asks; none for a number that is no input.
std::optional<ViewerInput> decodeViewerInput(int encoded);

class PageViewer final : public TheatreFrontend {
  public:
    // `audible`: the page has a sound output at Synth::kSampleRate.
    explicit PageViewer(bool audible);

    std::uint64_t nanos() const override;
    void takeInput(ReplayTheatre& theatre, std::uint64_t waitNanos) override;
    void show(const Screen& screen, const TheatreView& view) override;
    // The canvas keeps its picture.
    bool stale() const override { return false; }
    // Browsers draw at the display's refresh, 60 Hz on most.
    std::uint64_t refreshNanos() const override { return 1'000'000'000 / 60; }
    SampleSink* sound() override { return audible_ ? &sound_ : nullptr; }
    void dropSound() override { sound_.drop(); }
    void holdSound(bool held) override { sound_.hold(held, nanos()); }

  private:
    // Hands each queued input to `theatre`; whether there was one.
    bool takeQueued(ReplayTheatre& theatre);
    void sleepMillis(int millis);

    double startMillis_;
    bool audible_;
    ViewerSound sound_;
    std::vector<std::uint8_t> rgba_;
    const ReplayTimeline* markedTimeline_ = nullptr;
    std::uint64_t lastSleepNanos_ = 0;
};

}  // namespace plix::web
