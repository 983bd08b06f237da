#include "agent/fiber.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

// The sanitizers follow a switch of stacks only when told (their fiber
// calls); GCC says which one a build has by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define PLIX_AGENT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIX_AGENT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PLIX_AGENT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLIX_AGENT_TSAN 1
#endif
#endif
#ifdef PLIX_AGENT_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef PLIX_AGENT_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace plix::agent {

namespace context = boost::context::detail;

namespace {

// What an untouched stack byte holds, so that the deepest use shows.
constexpr std::byte kUnused{0xA5};

#ifdef PLIX_AGENT_ASAN
constexpr std::size_t kStackScale = 4;
#else
constexpr std::size_t kStackScale = 1;
#endif

std::size_t pageBytes() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace

Fiber::Fiber(std::size_t stackBytes) {
    const std::size_t page = pageBytes();
    stackBytes_ = (stackBytes * kStackScale + page - 1) / page * page;
    mappingBytes_ = stackBytes_ + page;
    void* mapping = mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    mapping_ = static_cast<std::byte*>(mapping);
    // The guard page: the stack grows down onto it.
    if (mprotect(mapping_, page, PROT_NONE) != 0) {
        munmap(mapping_, mappingBytes_);
        throw std::bad_alloc();
    }
    stackLow_ = mapping_ + page;
    std::fill(stackLow_, top(), kUnused);
#ifdef PLIX_AGENT_TSAN
    threadSanitizerFiber_ = __tsan_create_fiber(0);
#endif
}

Fiber::~Fiber() {
#ifdef PLIX_AGENT_TSAN
    __tsan_destroy_fiber(threadSanitizerFiber_);
#endif
    forgetFrames();
    munmap(mapping_, mappingBytes_);
}

void Fiber::forgetFrames() const {
#ifdef PLIX_AGENT_ASAN
    ASAN_UNPOISON_MEMORY_REGION(stackLow_, stackBytes_);
#endif
}

void Fiber::start(Body body, void* argument) {
    body_ = body;
    argument_ = argument;
    forgetFrames();
#ifdef PLIX_AGENT_TSAN
    // A fresh call stack in the sanitizer's books too.
    __tsan_destroy_fiber(threadSanitizerFiber_);
    threadSanitizerFiber_ = __tsan_create_fiber(0);
#endif
    context_ = context::make_fcontext(top(), stackBytes_, &Fiber::enter);
}

void Fiber::enter(context::transfer_t from) {
    Fiber& self = *static_cast<Fiber*>(from.data);
#ifdef PLIX_AGENT_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &self.callerLow_, &self.callerBytes_);
#endif
    self.caller_ = from.fctx;
    self.body_(self.argument_);
    // A body never returns; should one, there is nowhere to return to.
    std::terminate();
}

void Fiber::resume() {
#ifdef PLIX_AGENT_ASAN
    void* callerFake = nullptr;
    __sanitizer_start_switch_fiber(&callerFake, stackLow_, stackBytes_);
#endif
#ifdef PLIX_AGENT_TSAN
    threadSanitizerCaller_ = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(threadSanitizerFiber_, 0);
#endif
    const context::transfer_t back = context::jump_fcontext(context_, this);
#ifdef PLIX_AGENT_ASAN
    __sanitizer_finish_switch_fiber(callerFake, nullptr, nullptr);
#endif
    context_ = back.fctx;
}

void Fiber::yield() {
#ifdef PLIX_AGENT_ASAN
    __sanitizer_start_switch_fiber(&fakeStack_, callerLow_, callerBytes_);
#endif
#ifdef PLIX_AGENT_TSAN
    __tsan_switch_to_fiber(threadSanitizerCaller_, 0);
#endif
    const context::transfer_t back = context::jump_fcontext(caller_, nullptr);
#ifdef PLIX_AGENT_ASAN
    __sanitizer_finish_switch_fiber(fakeStack_, &callerLow_, &callerBytes_);
#endif
    caller_ = back.fctx;
}

std::size_t Fiber::deepestUse() const {
    const std::byte* const end = top();
    const std::byte* at = stackLow_;
    while (at != end && *at == kUnused) ++at;
    return static_cast<std::size_t>(end - at);
}

void Fiber::save(Saved& into) const {
    const auto* from = static_cast<const std::byte*>(context_);
    // The frames' sanitizer marks would make the copy an error to it.
    forgetFrames();
    into.bytes.assign(from, static_cast<const std::byte*>(top()));
    into.context = context_;
}

void Fiber::restore(const Saved& from) {
    forgetFrames();
    auto* to = static_cast<std::byte*>(from.context);
    std::memcpy(to, from.bytes.data(), from.bytes.size());
    context_ = from.context;
}

}  // namespace plix::agent
