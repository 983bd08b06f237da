// A fixed set of threads that run one piece of work each per call, the
// caller's thread taking the first: the threads start once, and between
// calls they sleep on an atomic (a futex), so a call costs a wake-up, not a
// thread start.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace plix::python {

class Workers {
  public:
    // `threads` pieces a call, the calling thread's among them (at least 1).
    explicit Workers(std::size_t threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    std::size_t pieces() const { return threads_.size() + 1; }
    // Calls work(piece) for every piece from 0 to pieces() - 1, piece 0 on
    // this thread, and returns when all have; rethrows the first failure.
    void run(const std::function<void(std::size_t)>& work);

  private:
    void serve(std::size_t piece);

    std::vector<std::thread> threads_;
    std::vector<std::exception_ptr> failures_;
    const std::function<void(std::size_t)>* work_ = nullptr;
    std::atomic<std::uint32_t> generation_{0};
    std::atomic<std::uint32_t> busy_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace plix::python
