// The byte comparison of the screen's held image: the word-wise form that
// the WebAssembly build uses answers as memcmp does.
#include "machine/same_bytes.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace plix::test {
namespace {

// Every length up to a few words, and the title image's 132 bytes, at every
// alignment of a word: equal, and differing at each byte in turn, in its
// low bit or its high bit.
TEST(SameBytes, ByWordsAgreesWithMemcmp) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 40; ++length) lengths.push_back(length);
    lengths.push_back(132);
    for (const std::size_t length : lengths) {
        for (std::size_t offset = 0; offset < 8; ++offset) {
            std::vector<std::uint8_t> a(offset + length + 8);
            for (std::size_t at = 0; at < a.size(); ++at) {
                a[at] = static_cast<std::uint8_t>(at * 37 + 11);
            }
            std::vector<std::uint8_t> b = a;
            const std::uint8_t* const first = a.data() + offset;
            std::uint8_t* const second = b.data() + offset;
            SCOPED_TRACE("length " + std::to_string(length) + ", offset " + std::to_string(offset));
            // The bytes past the length differ, and must not count.
            b[offset + length] ^= 0xFF;
            EXPECT_EQ(sameBytesByWords(first, second, length),
                      std::memcmp(first, second, length) == 0);
            for (std::size_t at = 0; at < length; ++at) {
                for (const std::uint8_t bit : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
                    second[at] ^= bit;
                    EXPECT_EQ(sameBytesByWords(first, second, length),
                              std::memcmp(first, second, length) == 0)
                        << "byte " << at;
                    second[at] ^= bit;
                }
            }
        }
    }
}

}  // namespace
}  // namespace plix::test
