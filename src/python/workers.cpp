/*
 * Hands one function to all threads and waits for them through two atomic counters. run stores the
 * work, sets busy_ to the number of helpers and raises generation_; each helper in serve sees the
 * change, runs its piece and lowers busy_, and run returns once that is 0. One run at a time: a
 * second would overwrite work_ and busy_.
 */
#include "python/workers.hpp"

namespace plix::python {

namespace {

// Spins this many times on a value before sleeping on it: a step of a batch
// takes some microseconds, about what a sleep and a wake-up cost.
constexpr int kSpins = 4000;

template <typename T>
void awaitChange(const std::atomic<T>& value, T old) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (value.load(std::memory_order_acquire) != old) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    while (value.load(std::memory_order_acquire) == old) value.wait(old, std::memory_order_acquire);
}

}  // namespace

// One failure slot per piece, so threads store exceptions without a lock. A count of 0 acts as 1:
// no helpers, only the caller.
Workers::Workers(std::size_t threads) : failures_(threads == 0 ? 1 : threads) {
    const std::size_t others = threads <= 1 ? 0 : threads - 1;
    threads_.reserve(others);
    for (std::size_t piece = 1; piece <= others; ++piece) {
        threads_.emplace_back([this, piece] { serve(piece); });
    }
}

Workers::~Workers() {
    // Set before generation_ moves, so a woken helper finds the flag and leaves instead of calling
    // work_.
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void Workers::run(const std::function<void(std::size_t)>& work) {
    for (std::exception_ptr& failure : failures_) failure = nullptr;
    if (!threads_.empty()) {
        work_ = &work;
        busy_.store(static_cast<std::uint32_t>(threads_.size()), std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        generation_.notify_all();
    }
    try {
        work(0);
    } catch (...) {
        failures_[0] = std::current_exception();
    }
    // Waits even if piece 0 threw, because the helpers still use `work`, which belongs to the
    // caller.
    for (std::uint32_t left = busy_.load(std::memory_order_acquire); left != 0;
         left = busy_.load(std::memory_order_acquire)) {
        awaitChange(busy_, left);
    }
    work_ = nullptr;
    for (const std::exception_ptr& failure : failures_) {
        if (failure) std::rethrow_exception(failure);
    }
}

void Workers::serve(std::size_t piece) {
    std::uint32_t seen = 0;
    for (;;) {
        awaitChange(generation_, seen);
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) return;
        try {
            (*work_)(piece);
        } catch (...) {
            failures_[piece] = std::current_exception();
        }
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_one();
    }
}

}  // namespace plix::python
