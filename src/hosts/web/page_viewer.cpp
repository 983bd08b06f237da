/*
 * Runs the replay theatre's input, picture and sound on the page. takeInput() drains the page's
 * queue into the theatre, sleeping in short naps until something arrives or the wait is over, and
 * keeps the sound output fed meanwhile. show() sends the picture, the timeline's marks when the
 * timeline is a new one, and the state of the view. The sound, the waits and the record of the
 * last sleep share one clock that starts at construction.
 */
#include "hosts/web/page_viewer.hpp"

#include <algorithm>
#include <string>

#include "hosts/web/page_frontend.hpp"
#include "hosts/web/web_page.hpp"
#include "machine/screen.hpp"

namespace plix::web {

namespace {

// The longest a wait sleeps before it looks at the page's input again.
constexpr std::uint64_t kNapMillis = 10;
// The longest the viewer keeps the thread without sleeping (a seek, a run
// as fast as it goes): the page then draws what was shown and takes events.
constexpr std::uint64_t kLongestBusyNanos = 25'000'000;

// One bit each, so that they combine in one int: paused with the timeline shown is 1 + 8 = 9.
constexpr int kPaused = 1;
constexpr int kSeeking = 2;
constexpr int kAtEnd = 4;
constexpr int kTimelineShown = 8;

void pushToPage(std::span<const std::int16_t> samples) {
    plix_page_audio_push(samples.data(), static_cast<int>(samples.size()));
}

std::vector<std::uint32_t> ticksOf(const std::vector<TimelineMark>& marks) {
    std::vector<std::uint32_t> ticks;
    ticks.reserve(marks.size());
    for (const TimelineMark& mark : marks) {
        // A tick too large for 32 bits is held at the maximum; a plain cast would wrap it round to
        // an early place on the timeline.
        ticks.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(mark.tick, UINT32_MAX)));
    }
    return ticks;
}

}  // namespace

// 1000 seeks to tick 0 and 1250 to tick 250. Numbers from 0 to Close are actions, so Close must
// stay below kViewerSeekBase; those between the two, and negative ones, give none. In a seek the
// action is only a filler.
std::optional<ViewerInput> decodeViewerInput(int encoded) {
    if (encoded >= kViewerSeekBase) {
        return ViewerInput{true, TheatreAction::PlayPause,
                           static_cast<std::uint64_t>(encoded - kViewerSeekBase)};
    }
    if (encoded < 0 || encoded > static_cast<int>(TheatreAction::Close)) return std::nullopt;
    return ViewerInput{false, static_cast<TheatreAction>(encoded), 0};
}

PageViewer::PageViewer(bool audible)
    : startMillis_(plix_page_now_ms()),
      audible_(audible),
      sound_(pushToPage, plix_page_audio_drop),
      rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {}

std::uint64_t PageViewer::nanos() const {
    const double millis = plix_page_now_ms() - startMillis_;
    return millis > 0 ? static_cast<std::uint64_t>(millis * 1e6) : 0;
}

void PageViewer::sleepMillis(int millis) {
    plix_page_sleep(millis);
    // Stamped after the sleep, so the busy time in takeInput() counts from when the thread came
    // back.
    lastSleepNanos_ = nanos();
}

bool PageViewer::takeQueued(ReplayTheatre& theatre) {
    bool took = false;
    for (int encoded = plix_page_viewer_next(); encoded >= 0; encoded = plix_page_viewer_next()) {
        const std::optional<ViewerInput> input = decodeViewerInput(encoded);
        // A number that is no input is dropped without counting as taken, so it does not end a
        // wait.
        if (!input) continue;
        took = true;
        if (input->seek) {
            theatre.seekToTick(input->tick);
        } else {
            theatre.act(input->action);
        }
    }
    return took;
}

void PageViewer::takeInput(ReplayTheatre& theatre, std::uint64_t waitNanos) {
    sound_.topUp(nanos());
    const std::uint64_t deadline = nanos() + waitNanos;
    for (;;) {
        if (takeQueued(theatre)) break;
        const std::uint64_t now = nanos();
        if (now >= deadline) {
            // A call with no wait left normally returns without sleeping. Once 25 ms have passed
            // since the last sleep it lets the browser in, then looks again for input that came
            // meanwhile.
            if (now >= lastSleepNanos_ + kLongestBusyNanos) {
                sleepMillis(0);
                takeQueued(theatre);
            }
            break;
        }
        // Rounded up so that a remainder under 1 ms still sleeps: 3.2 ms left sleeps 4, and 25 ms
        // left sleeps 10 first.
        const std::uint64_t millis = std::min((deadline - now + 999'999) / 1'000'000, kNapMillis);
        sleepMillis(static_cast<int>(millis));
        // Samples are handed on only a short lead ahead of the clock, so a long wait has to top up
        // after each nap.
        sound_.topUp(nanos());
    }
    sound_.topUp(nanos());
}

void PageViewer::show(const Screen& screen, const TheatreView& view) {
    const ReplayTimeline* timeline = view.timeline;
    // Timelines are told apart by address, so the marks go to the page once and not with every
    // picture.
    if (timeline != nullptr && timeline != markedTimeline_) {
        markedTimeline_ = timeline;
        const std::vector<std::uint32_t> rounds = ticksOf(timeline->roundStarts);
        const std::vector<std::uint32_t> crashes = ticksOf(timeline->crashes);
        plix_page_viewer_marks(static_cast<double>(timeline->endTick), rounds.data(),
                               static_cast<int>(rounds.size()), crashes.data(),
                               static_cast<int>(crashes.size()));
    }
    screenToRgba(screen, rgba_);
    plix_page_present(rgba_.data());
    const int flags = (view.paused ? kPaused : 0) | (view.seeking ? kSeeking : 0) |
                      (view.atEnd ? kAtEnd : 0) | (view.timelineShown ? kTimelineShown : 0);
    const std::string played = gameTimeText(view.tick);
    // Without a timeline the total is shown as the text for tick 0.
    const std::string total = gameTimeText(timeline != nullptr ? timeline->endTick : 0);
    const std::string speed = theatreSpeedText(view.speedPercent);
    plix_page_viewer_view(static_cast<double>(view.step), static_cast<double>(view.tick),
                          view.round, view.level, view.speedPercent, flags, played.c_str(),
                          total.c_str(), speed.c_str());
}

}  // namespace plix::web
