// A byte sink into a string, for the benchmarks that record a run in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "media/byte_sink.hpp"

namespace plix::bench {

class StringSink final : public ByteSink {
  public:
    void write(std::span<const std::uint8_t> bytes) override {
        text.append(bytes.begin(), bytes.end());
    }
    bool canRewrite() const override { return false; }
    void rewrite(std::uint64_t, std::span<const std::uint8_t>) override {}
    void flush() override {}
    void endShort(std::string_view) override {}
    std::string text;
};

}  // namespace plix::bench
