// Whether the heap grows while the game plays: the bytes allocated, sampled
// at frame tones, must stay within a margin of the most seen while the soak
// warmed up (its first frames, over several runs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plix::soak {

// Bytes the program has allocated and not yet freed.
std::size_t allocatedBytes();

class MemoryWatch {
  public:
    MemoryWatch(std::uint64_t warmUpFrames, std::size_t margin)
        : warmUpFrames_(warmUpFrames), margin_(margin) {}

    // Called at every frame tone, `frame` counting from 1.
    std::optional<std::string> sample(std::uint64_t frame);

    std::size_t baseline() const { return baseline_; }
    std::size_t highest() const { return highest_; }

  private:
    std::uint64_t warmUpFrames_;
    std::size_t margin_;
    std::size_t baseline_ = 0;
    std::size_t highest_ = 0;
};

}  // namespace plix::soak
