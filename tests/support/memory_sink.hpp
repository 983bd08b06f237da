// A byte sink that keeps what it is given, for tests of what writers write
// and how: every write's size, every flush, and why a writer stopped short.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/byte_sink.hpp"

namespace plix::testing {

class MemorySink final : public ByteSink {
  public:
    // seekable = false: a pipe, whose bytes cannot be rewritten.
    explicit MemorySink(bool seekable = true) : seekable_(seekable) {}

    void write(std::span<const std::uint8_t> data) override {
        bytes.insert(bytes.end(), data.begin(), data.end());
        largestWrite = std::max(largestWrite, data.size());
        ++writes;
    }
    bool canRewrite() const override { return seekable_; }
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        ASSERT_TRUE(seekable_) << "rewrote a sink that cannot rewrite";
        ASSERT_LE(offset + data.size(), bytes.size()) << "rewrote past the end";
        std::memcpy(bytes.data() + offset, data.data(), data.size());
    }
    void flush() override { flushedAt.push_back(bytes.size()); }
    void endShort(std::string_view why) override { endedShort.emplace_back(why); }

    std::string text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> bytes;
    std::size_t largestWrite = 0;
    std::size_t writes = 0;
    std::vector<std::size_t> flushedAt;  // the size at every flush
    std::vector<std::string> endedShort;

  private:
    bool seekable_;
};

}  // namespace plix::testing
