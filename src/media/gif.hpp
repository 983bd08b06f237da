// An animated GIF of the game's screen, written as a run goes: the 320 x 200
// screen in the four colours it shows, each pixel `scale` x `scale`. The
// screen is offered at a fixed sampling period; a frame is written only
// when the screen (or its colours) changed, and the samples it stayed the
// same add their time to the frame before. A frame holds only the part of
// the screen that changed, the rest left as the frame before drew it.
//
// Browsers show a frame shorter than 2 hundredths for 10, so whoever
// samples the screen does it every 2 hundredths (or more): every frame then
// lasts at least that long. The file loops forever.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen.hpp"
#include "media/byte_sink.hpp"

namespace plix {

class GifWriter {
  public:
    static constexpr int kLargestScale = 8;

    // The longest a frame can say it is shown; a longer one is written as
    // several frames that change nothing after the first.
    static constexpr std::uint64_t kLongestDelay = 65535;

    // Writes to `sink`; `scale` 1 to kLargestScale (std::invalid_argument
    // otherwise). Nothing is written before the first sample.
    GifWriter(ByteSink& sink, int scale);

    // The screen as it stands, shown for `hundredths` hundredths of a second
    // from now (at least 1; std::invalid_argument otherwise, and after
    // finish).
    void sample(const Screen& screen, int hundredths);
    // Writes the last frame and the file's end; no sample after it. A
    // writer that had no sample writes nothing.
    void finish();

    // Frames written so far (the last one counts once finish has run).
    std::uint64_t framesWritten() const { return framesWritten_; }

  private:
    // The file's header, its colours and its looping.
    void writeStart();
    // Ends the pending frame: written with the time it was shown.
    void writePending();
    // One frame shown for `hundredths`: if `drawn`, the rectangle of the
    // pending screen that differs from the shown one (all of it for the
    // first frame); if not, a frame that changes nothing.
    void writeFrame(std::uint64_t hundredths, bool drawn);

    ByteSink& sink_;
    int scale_;
    bool started_ = false;
    bool finished_ = false;
    std::uint64_t framesWritten_ = 0;
    // The frame waiting for its time to be known, and what the file shows
    // before it (for the part that changed).
    std::vector<std::uint8_t> pending_;
    std::array<Rgb, 4> pendingColours_{};
    std::vector<std::uint8_t> shown_;
    std::array<Rgb, 4> shownColours_{};
    // The file's own table: the first frame's colours.
    std::array<Rgb, 4> globalColours_{};
    std::uint64_t pendingHundredths_ = 0;
    // One frame's bytes, made whole before they go to the sink.
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> indices_;
};

}  // namespace plix
