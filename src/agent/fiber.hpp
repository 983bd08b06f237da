// A resumable run on a stack of its own: the game's sequential code runs on
// the fiber until it yields at a decision, and the caller resumes it there.
// The switch is Boost.Context's (fcontext: a few callee-saved registers
// stored on the stack being left), so a switch costs some nanoseconds and
// needs no thread.
//
// The stack is fixed in place: one mapping, with a guard page below it
// that no access may touch, so that an overflow stops the program at once
// instead of writing over other memory. Being fixed, the stack of a
// suspended run can be copied out and copied back later into the same
// fiber (a snapshot): the frames' pointers into the stack, and into the
// objects that stay where they are, hold again.
#pragma once

#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plix::agent {

class Fiber {
  public:
    // The code a fiber runs: it must never return (it yields for good
    // instead, when it has nothing more to do).
    using Body = void (*)(void* argument);

    // The usable stack, rounded up to whole pages, below which the guard
    // page lies. Under AddressSanitizer, whose frames are larger, the stack
    // is four times as large.
    explicit Fiber(std::size_t stackBytes);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Makes a fresh start of `body` on the stack, to run at the next
    // resume. Whatever ran there before is dropped where it stood, without
    // unwinding: its frames must own nothing.
    void start(Body body, void* argument);

    // The caller's side: runs the fiber until it yields.
    void resume();
    // The fiber's side: back to the caller that resumed it.
    void yield();

    // The stack's usable bytes.
    std::size_t stackBytes() const { return stackBytes_; }
    // The deepest the stack has been since the fiber was made: the bytes
    // from its top down to the lowest one written (the stack is filled with
    // a pattern when it is made, and the pattern's first changed byte from
    // the bottom up marks the depth).
    std::size_t deepestUse() const;

    // A snapshot of a suspended fiber's stack: the live part (from where
    // its registers were stored up to the top) and that place.
    struct Saved {
        std::vector<std::byte> bytes;
        void* context = nullptr;
    };
    // Only while suspended in a yield.
    void save(Saved& into) const;
    // Puts a saved stack back into this same fiber, which then resumes
    // where the saved one was suspended; what stood there is dropped.
    void restore(const Saved& from);

  private:
    static void enter(boost::context::detail::transfer_t from);
    std::byte* top() const { return stackLow_ + stackBytes_; }
    // Clears the sanitizer's marks of frames left on the stack (a run
    // dropped or written over).
    void forgetFrames() const;

    std::byte* mapping_ = nullptr;
    std::size_t mappingBytes_ = 0;
    std::byte* stackLow_ = nullptr;  // the lowest usable byte, just above the guard page
    std::size_t stackBytes_ = 0;
    void* context_ = nullptr;  // the fiber's, while suspended
    void* caller_ = nullptr;   // the caller's, while the fiber runs
    Body body_ = nullptr;
    void* argument_ = nullptr;
    // The sanitizer's record of the stacks switched between.
    void* fakeStack_ = nullptr;
    const void* callerLow_ = nullptr;
    std::size_t callerBytes_ = 0;
    void* threadSanitizerFiber_ = nullptr;
    void* threadSanitizerCaller_ = nullptr;
};

}  // namespace plix::agent
