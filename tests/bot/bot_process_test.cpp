#include "bot/bot_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace plix::bot {
namespace {

using namespace std::chrono_literals;
using Clock = BotProcess::Clock;
using Next = std::variant<std::string, BotProcess::Fault, BotProcess::Late>;

std::unique_ptr<BotProcess> started(const std::vector<std::string>& words) {
    auto process = BotProcess::start(words);
    if (auto* problem = std::get_if<std::string>(&process)) ADD_FAILURE() << *problem;
    return std::get<std::unique_ptr<BotProcess>>(std::move(process));
}

// The window's wait: an answer later than the frame is Late and is the
// next call's, in order; nothing is lost and no fault is made of it.
TEST(BotProcessNext, ALateAnswerIsTheNextCallsInOrder) {
    auto bot = started({"sh", "-c", "read a; sleep 0.3; echo Ins; read b; echo Del"});
    bot->tell("first");
    Next answer = bot->next(Clock::now() + 20ms, Clock::now() + 5s, 5000ms);
    EXPECT_TRUE(std::holds_alternative<BotProcess::Late>(answer));
    bot->tell("second");
    answer = bot->next(Clock::now() + 5s, Clock::now() + 5s, 5000ms);
    ASSERT_TRUE(std::holds_alternative<std::string>(answer));
    EXPECT_EQ(std::get<std::string>(answer), "Ins");
    answer = bot->next(Clock::now() + 5s, Clock::now() + 5s, 5000ms);
    ASSERT_TRUE(std::holds_alternative<std::string>(answer));
    EXPECT_EQ(std::get<std::string>(answer), "Del");
}

// Past the bot's timeout the wait is a fault, as a headless ask's is.
TEST(BotProcessNext, NoAnswerByTheTimeoutIsAFault) {
    auto bot = started({"sh", "-c", "read a; exec sleep 5"});
    bot->tell("line");
    const Clock::time_point faultAt = Clock::now() + 100ms;
    EXPECT_TRUE(
        std::holds_alternative<BotProcess::Late>(bot->next(Clock::now() + 10ms, faultAt, 100ms)));
    Next answer = bot->next(Clock::now() + 5s, faultAt, 100ms);
    ASSERT_TRUE(std::holds_alternative<BotProcess::Fault>(answer));
    EXPECT_EQ(std::get<BotProcess::Fault>(answer).line, "the bot did not answer within 0.1 s");
}

}  // namespace
}  // namespace plix::bot
