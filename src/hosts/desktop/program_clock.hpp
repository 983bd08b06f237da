// Steady time since program start: the desktop's one real clock, from which
// the pacing, the silent note player and the trace's "ms" all read.
#pragma once

#include <chrono>
#include <cstdint>

namespace plix::desktop {

class ProgramClock {
  public:
    ProgramClock() : start_(std::chrono::steady_clock::now()) {}
    std::uint64_t nanos() const {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now() - start_)
                                              .count());
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace plix::desktop
