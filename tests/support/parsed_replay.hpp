// A recording's text parsed, for tests that make one and replay it: a text
// that does not parse fails the test where it was made, naming its line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "media/replay_file.hpp"

namespace plix::testing {

inline Replay parsedReplay(const std::string& text) {
    auto result = parseReplay(text);
    EXPECT_TRUE(std::holds_alternative<Replay>(result))
        << std::get<ReplayError>(result).lineNumber << ": "
        << std::get<ReplayError>(result).message;
    return std::holds_alternative<Replay>(result) ? std::get<Replay>(result) : Replay{};
}

}  // namespace plix::testing
