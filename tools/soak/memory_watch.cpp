#include "soak/memory_watch.hpp"

#include <algorithm>

// Under a sanitizer the sanitizer's allocator keeps the count (and frees
// lazily, so the process's size says little); otherwise glibc's does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLIX_SOAK_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLIX_SOAK_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef PLIX_SOAK_SANITIZER_ALLOCATOR
// From the sanitizer runtime (GCC's and clang's alike; only clang ships the
// header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace plix::soak {

std::size_t allocatedBytes() {
#ifdef PLIX_SOAK_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

std::optional<std::string> MemoryWatch::sample(std::uint64_t frame) {
    const std::size_t now = allocatedBytes();
    highest_ = std::max(highest_, now);
    if (frame <= warmUpFrames_) {
        baseline_ = std::max(baseline_, now);
        return std::nullopt;
    }
    if (now > baseline_ + margin_) {
        return "the heap grew to " + std::to_string(now) + " bytes at frame " +
               std::to_string(frame) + ", from at most " + std::to_string(baseline_) +
               " while warming up";
    }
    return std::nullopt;
}

}  // namespace plix::soak
