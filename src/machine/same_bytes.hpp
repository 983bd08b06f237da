// Whether two runs of bytes are the same, for the screen's held image: the
// attract countdown compares its title image with the held one at every
// pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plix {

// Eight bytes a step, every step taken (no early exit), the few bytes past
// the last whole eight one by one: a loop a compiler may turn into vector
// compares. The same answer as memcmp's == 0.
inline bool sameBytesByWords(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    std::uint64_t differ = 0;
    std::size_t at = 0;
    for (; at + sizeof differ <= count; at += sizeof differ) {
        std::uint64_t wordA;
        std::uint64_t wordB;
        std::memcpy(&wordA, a + at, sizeof wordA);
        std::memcpy(&wordB, b + at, sizeof wordB);
        differ |= wordA ^ wordB;
    }
    for (; at < count; ++at) differ |= static_cast<std::uint64_t>(a[at] ^ b[at]);
    return differ == 0;
}

// The library's memcmp, except in WebAssembly, whose C library compares one
// byte at a time: there by words, which takes a third off the whole demo's
// time under node. Natively memcmp is a little faster, and stays.
inline bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
#if defined(__wasm__)
    return sameBytesByWords(a, b, count);
#else
    return std::memcmp(a, b, count) == 0;
#endif
}

}  // namespace plix
