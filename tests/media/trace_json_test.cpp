// The trace's JSON lines: every event's fields in their fixed order, the
// numbers in decimal, the texts escaped as the golden traces hold them.
#include "media/trace_json.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "machine/trace.hpp"

namespace plix {
namespace {

std::string lineOf(const TraceEvent& event) {
    TraceJson json;
    return std::string(json.line(event));
}

// Each kind's line, with only its own fields, and "ms" last where the event
// has milliseconds.
TEST(TraceJson, EveryKindWritesItsFieldsInOrder) {
    struct Case {
        TraceEvent event;
        const char* line;
    };
    const Case cases[] = {
        {{.kind = TraceKind::Start, .tick = 7}, R"({"ev":"start","tick":7})"},
        {{.kind = TraceKind::Play, .tick = 12, .music = "N17"},
         R"({"ev":"play","tick":12,"s":"N17"})"},
        {{.kind = TraceKind::Play, .tick = 0}, R"({"ev":"play","tick":0,"s":""})"},
        {{.kind = TraceKind::Round, .tick = 3, .round = 2, .level = 50, .wall = 22, .seed = 5959},
         R"({"ev":"round","tick":3,"round":2,"level":50,"wall":22,"seed":5959})"},
        {{.kind = TraceKind::Crash, .tick = 9, .racer = 4, .column = 0, .row = 61},
         R"({"ev":"crash","tick":9,"racer":4,"col":0,"row":61})"},
        {{.kind = TraceKind::Idle, .tick = 100}, R"({"ev":"idle","tick":100})"},
        {{.kind = TraceKind::Fatal, .tick = 5, .message = "Illegal function call"},
         R"({"ev":"fatal","tick":5,"msg":"Illegal function call"})"},
        {{.kind = TraceKind::End, .tick = 1}, R"({"ev":"end","tick":1})"},
        {{.kind = TraceKind::End, .tick = 1, .millis = 0}, R"({"ev":"end","tick":1,"ms":0})"},
        {{.kind = TraceKind::Play, .tick = 2, .millis = 987654, .music = "N40"},
         R"({"ev":"play","tick":2,"s":"N40","ms":987654})"},
        {{.kind = TraceKind::Round, .tick = 3, .millis = 4, .round = 1, .level = 49, .wall = 1},
         R"({"ev":"round","tick":3,"round":1,"level":49,"wall":1,"seed":0,"ms":4})"},
        // A kind's line leaves out the fields of other kinds.
        {{.kind = TraceKind::Start,
          .tick = 7,
          .music = "N1",
          .message = "x",
          .round = 3,
          .racer = 1},
         R"({"ev":"start","tick":7})"},
    };
    for (const Case& c : cases) EXPECT_EQ(lineOf(c.event), std::string(c.line) + "\n");
}

// A trace text as a JSON string: plain runs whole, quotes and backslashes
// escaped, bytes outside printable ASCII as \u00XX, wherever they stand.
TEST(TraceJson, TextsEscapeOnlyWhatMustBe) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"O0T255L64MSMBN0", R"("O0T255L64MSMBN0")"},
        {"\"", R"("\"")"},
        {"a\\b", R"("a\\b")"},
        {std::string("\0x", 2), R"("\u0000x")"},
        {"N1\n", R"("N1\u000a")"},
        {"\x1f\x7f\xff", R"("\u001f\u007f\u00ff")"},
        {"say \"hi\"\tnow", R"("say \"hi\"\u0009now")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineOf({.kind = TraceKind::Play, .music = c.text}),
                  R"({"ev":"play","tick":0,"s":)" + c.json + "}\n");
        EXPECT_EQ(lineOf({.kind = TraceKind::Fatal, .message = c.text}),
                  R"({"ev":"fatal","tick":0,"msg":)" + c.json + "}\n");
    }
}

// Numbers in decimal, as std::to_string writes them, at every digit count,
// both signs and both ends of their ranges.
TEST(TraceJson, NumbersAreDecimalAtEveryLength) {
    const int numbers[] = {0,
                           7,
                           10,
                           99,
                           100,
                           12345,
                           -1,
                           -10,
                           -987654321,
                           std::numeric_limits<int>::max(),
                           std::numeric_limits<int>::min()};
    const std::uint64_t ticks[] = {0, 9, 1'000'000, std::numeric_limits<std::uint64_t>::max()};
    const std::int64_t millis[] = {-1, 0, 12345, std::numeric_limits<std::int64_t>::max()};
    TraceJson json;  // one writer for all, as a run has
    for (const std::uint64_t tick : ticks) {
        for (const std::int64_t ms : millis) {
            for (const int n : numbers) {
                const std::string end = ms >= 0 ? ",\"ms\":" + std::to_string(ms) + "}\n" : "}\n";
                const std::string round = std::to_string(n);
                EXPECT_EQ(json.line({.kind = TraceKind::Round,
                                     .tick = tick,
                                     .millis = ms,
                                     .round = n,
                                     .level = n,
                                     .wall = n,
                                     .seed = n}),
                          "{\"ev\":\"round\",\"tick\":" + std::to_string(tick) +
                              ",\"round\":" + round + ",\"level\":" + round + ",\"wall\":" + round +
                              ",\"seed\":" + round + end);
                EXPECT_EQ(json.line({.kind = TraceKind::Crash,
                                     .tick = tick,
                                     .millis = ms,
                                     .racer = n,
                                     .column = n,
                                     .row = n}),
                          "{\"ev\":\"crash\",\"tick\":" + std::to_string(tick) + ",\"racer\":" +
                              round + ",\"col\":" + round + ",\"row\":" + round + end);
            }
        }
    }
}

// One writer serves lines of any length, a long one after short ones and
// short ones after it.
TEST(TraceJson, LinesOfAnyLengthFromOneWriter) {
    TraceJson json;
    for (const std::size_t size : {0, 1, 3, 200, 5000, 2, 70000, 4}) {
        const std::string music(size, '\x01');
        std::string escaped;
        for (std::size_t i = 0; i < size; ++i) escaped += "\\u0001";
        EXPECT_EQ(json.line({.kind = TraceKind::Play,
                             .tick = std::numeric_limits<std::uint64_t>::max(),
                             .millis = std::numeric_limits<std::int64_t>::max(),
                             .music = music}),
                  "{\"ev\":\"play\",\"tick\":18446744073709551615,\"s\":\"" + escaped +
                      "\",\"ms\":9223372036854775807}\n")
            << size;
    }
}

}  // namespace
}  // namespace plix
