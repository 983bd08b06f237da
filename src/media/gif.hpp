// An animated GIF of the game's screen, written as a run goes: the 320 x 200
// screen in the four colours it shows, each pixel `scale` x `scale`. The
// screen is offered at a fixed sampling period; a frame is written only
// when the screen (or its colours) changed, and the samples it stayed the
// same add their time to the frame before. A frame holds only the part of
// the screen that changed, the rest left as the frame before drew it.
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

    // Writes to `sink`; `scale` 1 to kLargestScale. Nothing is written
    // before the first sample.
    GifWriter(ByteSink& sink, int scale);

    // The screen as it stands, shown for `hundredths` hundredths of a second
    // from now (at least 1).
    void sample(const Screen& screen, int hundredths);
    // Writes the last frame and the file's end; no sample after it. A
    // writer that had no sample writes nothing.
    void finish();

    // Frames written so far (the last one counts once finish has run).
    std::uint64_t framesWritten() const { return framesWritten_; }

  private:
    // Ends the pending frame: written with the time it was shown.
    void writePending();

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
    int pendingHundredths_ = 0;
};

}  // namespace plix
