// The keyboard, text, clock and random services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "machine/clock.hpp"
#include "machine/fatal.hpp"
#include "machine/host.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine.hpp"
#include "machine/random.hpp"
#include "machine/run_observer.hpp"
#include "machine/text.hpp"
#include "support/fake_host.hpp"

namespace plix {
namespace {

using namespace std::string_literals;

TEST(KeyText, ReadKeyGivesEmptyOneCharacterOrNulAndScanCode) {
    Keyboard keyboard;
    EXPECT_EQ(keyboard.read(), "");
    keyboard.press(Key::character('a'));
    keyboard.press(Key::extended(scan::kIns));
    keyboard.press(Key::character('1'));
    EXPECT_EQ(keyboard.read(), "a");
    EXPECT_EQ(keyboard.read(), "\0\x52"s);
    EXPECT_EQ(keyboard.read(), "1");
    EXPECT_EQ(keyboard.read(), "");
}

TEST(KeyText, SuffixGivesFirstCodeAndExtendedCode) {
    const std::string suffix = repeatCharacter(2, 0);
    struct Case {
        std::string keyText;
        int firstCode;
        int extendedCode;
    } cases[] = {
        {"", 0, 0},         {"a", 97, 0},       {"\x1b", 27, 0},    {" ", 32, 0},
        {"\0\x52"s, 0, 82}, {"\0\x53"s, 0, 83}, {"\0\x43"s, 0, 67}, {"\0\x44"s, 0, 68},
    };
    for (const Case& c : cases) {
        const std::string joined = join(c.keyText, suffix);
        EXPECT_EQ(firstCode(joined), c.firstCode) << c.keyText.size();
        EXPECT_EQ(firstCode(substring(joined, 2, 2)), c.extendedCode) << c.keyText.size();
    }
}

TEST(KeyText, BreakIsReportedOnceBeforeWaitingKeys) {
    Keyboard keyboard;
    keyboard.press(Key::character('x'));
    keyboard.pressBreak();
    keyboard.pressBreak();
    EXPECT_EQ(keyboard.read(), "\x03");
    EXPECT_EQ(keyboard.read(), "x");
    EXPECT_EQ(keyboard.read(), "");
}

TEST(KeyText, NamesOfKeyScripts) {
    // What the PC delivers for each named key.
    struct Case {
        const char* name;
        Key key;
    };
    const Case named[] = {
        {"Space", Key::character(32)},    {"Esc", Key::character(27)},
        {"Enter", Key::character(13)},    {"Tab", Key::character(9)},
        {"Backspace", Key::character(8)}, {"Ins", Key::extended(82)},
        {"Del", Key::extended(83)},       {"Home", Key::extended(71)},
        {"End", Key::extended(79)},       {"PgUp", Key::extended(73)},
        {"PgDn", Key::extended(81)},      {"Up", Key::extended(72)},
        {"Down", Key::extended(80)},      {"Left", Key::extended(75)},
        {"Right", Key::extended(77)},     {"F1", Key::extended(59)},
        {"F2", Key::extended(60)},        {"F3", Key::extended(61)},
        {"F4", Key::extended(62)},        {"F5", Key::extended(63)},
        {"F6", Key::extended(64)},        {"F7", Key::extended(65)},
        {"F8", Key::extended(66)},        {"F9", Key::extended(67)},
        {"F10", Key::extended(68)},       {"F11", Key::extended(133)},
        {"F12", Key::extended(134)},
    };
    for (const Case& c : named) {
        EXPECT_EQ(keyByName(c.name), c.key) << c.name;
        EXPECT_EQ(keyName(c.key), c.name);
    }
    EXPECT_EQ(std::size(named), kNamedKeys.size());
    // Every key with a name is known by that name again.
    for (const NamedKey& key : kNamedKeys)
        EXPECT_EQ(keyByName(keyName(key.key)), key.key) << key.name;
    for (char c = '!'; c <= '~'; ++c) {
        const std::string name(1, c);
        EXPECT_EQ(keyByName(name), Key::character(static_cast<std::uint8_t>(c))) << name;
        EXPECT_EQ(keyName(*keyByName(name)), name);
    }

    EXPECT_FALSE(keyByName("F13").has_value());
    EXPECT_FALSE(keyByName("").has_value());
    EXPECT_FALSE(keyByName(" ").has_value());
    EXPECT_FALSE(keyByName("ins").has_value());
    EXPECT_FALSE(keyByName("Break").has_value());
    EXPECT_TRUE(isBreakName("Break"));
    EXPECT_EQ(keyName(Key::extended(1)), "");
    EXPECT_EQ(keyName(Key::character(1)), "");
}

// A host that notes the machine time of every catch-up it is asked for, and
// may say it needs none.
class CatchUpHost final : public Host {
  public:
    std::uint64_t now() override { return 0; }
    std::int64_t timeOfDayHundredths() override { return 0; }
    void waitForNotePlayer(MachinePort machine) override {
        machine.notes.advance(std::max<std::uint32_t>(machine.notes.ticksUntilNextStart(), 1));
    }
    void keyWaitFoundNothing(MachinePort) override { throw RunStop{true}; }
    void playReturned(MachinePort) override {}
    void catchUp(MachinePort machine) override { points.push_back(machine.machineNanos); }
    void need(bool needed) { setNeedsCatchUp(needed); }

    std::vector<std::uint64_t> points;
};

// Read key and Play ask for a catch-up once a millisecond of machine time
// has passed since the last one. A host that needs none for a while is not
// asked meanwhile, and is asked again at the same points as a host that
// always needed them.
TEST(CatchUp, AHostThatNeedsNoneForAWhileKeepsThePoints) {
    CatchUpHost always;
    CatchUpHost sometimes;
    Machine steady(always);
    Machine switched(sometimes);
    std::vector<std::uint64_t> expected;
    for (int step = 0; step < 60; ++step) {
        constexpr int kNeededAgain = 42;
        const bool needed = step < 20 || step >= kNeededAgain;
        sometimes.need(needed);
        const std::size_t before = always.points.size();
        for (Machine* machine : {&steady, &switched}) {
            // Screen work of several lengths between the service calls, some
            // too short to reach the next point.
            machine->screen.chargePixelReads(step % 7);
            if (step % 3 == 0) {
                machine->play("");
            } else {
                machine->readKey();
            }
        }
        // Needed again at a call short of the next point: a machine that
        // had lost count of the points would ask there.
        if (step == kNeededAgain) {
            ASSERT_EQ(always.points.size(), before);
        }
        if (needed)
            expected.insert(expected.end(), always.points.begin() + before, always.points.end());
    }
    ASSERT_GT(expected.size(), 20u);
    ASSERT_LT(expected.size(), always.points.size());
    EXPECT_EQ(sometimes.points, expected);
    EXPECT_EQ(switched.machineNanos(), steady.machineNanos());
}

// Counts the Read key calls a run made, as its end checkpoint says.
class ReadCount final : public RunObserver {
  public:
    void keyArrived(Key, std::uint64_t) override {}
    void breakArrived(std::uint64_t) override {}
    void readKeyStarts(std::uint64_t, std::uint64_t) override {}
    void keyRead(std::uint64_t, Key, std::uint64_t) override {}
    void breakTaken(BreakConsumer, std::uint64_t, std::uint64_t) override {}
    void timeOfDayRead(std::uint64_t, std::int64_t, std::uint64_t) override {}
    void roundSetUp(const RoundCheckpoint&, std::uint64_t) override {}
    void runEnded(const EndCheckpoint& end, std::uint64_t) override { reads = end.reads; }
    std::uint64_t reads = 0;
};

// Passing over a key wait's empty reads counts and charges them as making
// them would: the same machine time and count, a catch-up at their end
// exactly when making them would have asked for one, and every later
// catch-up point where it would have been, from any start between points.
TEST(CatchUp, PassingOverEmptyReadsKeepsTheCountTheTimeAndThePoints) {
    for (const int before : {0, 1, 2, 3, 5}) {
        for (const std::uint64_t count : {1U, 2U, 3U, 4U, 5U, 7U, 8U, 13U, 1000U}) {
            CatchUpHost madeHost, passedHost;
            Machine made(madeHost), passed(passedHost);
            ReadCount madeReads, passedReads;
            made.attachObserver(&madeReads);
            passed.attachObserver(&passedReads);
            for (Machine* machine : {&made, &passed}) {
                machine->screen.chargePixelReads(before * 3);
                for (int i = 0; i < before; ++i) machine->readKey();
            }
            const std::size_t pointsBefore = madeHost.points.size();
            ASSERT_EQ(passedHost.points.size(), pointsBefore);
            for (std::uint64_t i = 0; i < count; ++i) made.readKey();
            passed.passEmptyReads(count);
            const std::string where =
                std::to_string(before) + " calls before, " + std::to_string(count) + " passed";
            EXPECT_EQ(passed.machineNanos(), made.machineNanos()) << where;
            EXPECT_EQ(passedHost.points.size() > pointsBefore,
                      madeHost.points.size() > pointsBefore)
                << where;
            const std::size_t madeAfter = madeHost.points.size();
            const std::size_t passedAfter = passedHost.points.size();
            for (Machine* machine : {&made, &passed}) {
                for (int i = 0; i < 9; ++i) machine->readKey();
                machine->runFinished(RunEnding::Stopped, 0, 0);
            }
            EXPECT_EQ(std::vector<std::uint64_t>(passedHost.points.begin() + passedAfter,
                                                 passedHost.points.end()),
                      std::vector<std::uint64_t>(madeHost.points.begin() + madeAfter,
                                                 madeHost.points.end()))
                << where;
            EXPECT_EQ(passedReads.reads, madeReads.reads) << where;
        }
    }
}

TEST(TextOperations, ResultsAsThePcGivesThem) {
    EXPECT_EQ(decimalText(0), " 0");
    EXPECT_EQ(decimalText(7), " 7");
    EXPECT_EQ(decimalText(50), " 50");
    EXPECT_EQ(decimalText(-5), "-5");
    EXPECT_EQ(decimalText(-32768), "-32768");
    EXPECT_EQ(substring(decimalText(0), 2, 2), "0");
    EXPECT_EQ(substring(decimalText(50), 2, 2), "50");
    EXPECT_EQ(substring("N", 2, 32767), "");
    EXPECT_EQ(substring("12:34:56", 4, 2), "34");
    EXPECT_EQ(numberValue("0537"), 537.0f);
    EXPECT_TRUE(sameText(" ", " "));
    EXPECT_FALSE(sameText(" ", ""));
    EXPECT_EQ(repeatCharacter(0, 65), "");
    EXPECT_EQ(character(27), "\x1b");
}

TEST(TextOperations, BrokenPreconditionsAreFatal) {
    const std::string longest(kMaxTextLength, 'x');
    auto expectIllegal = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, "Illegal function call");
        }
    };
    expectIllegal([] { firstCode(""); });
    expectIllegal([] { character(256); });
    expectIllegal([] { character(-1); });
    expectIllegal([] { substring("abc", 0, 1); });
    expectIllegal([] { repeatCharacter(-1, 0); });
    expectIllegal([&] { join(longest, "y"); });
    EXPECT_EQ(join(longest, "").size(), kMaxTextLength);
}

// A host whose time is the test's, in ticks and milliseconds, as a windowed
// run's is; it keeps the trace.
class StampingHost final : public Host, public testing::TraceLog {
  public:
    std::uint64_t now() override { return tick; }
    std::int64_t elapsedMillis() override { return millis; }
    std::int64_t timeOfDayHundredths() override { return 0; }
    void waitForNotePlayer(MachinePort machine) override {
        const std::uint32_t step = std::max<std::uint32_t>(machine.notes.ticksUntilNextStart(), 1);
        machine.notes.advance(step);
        tick += step;
    }
    void keyWaitFoundNothing(MachinePort) override { throw RunStop{true}; }
    void playReturned(MachinePort) override {}
    void catchUp(MachinePort) override {}

    std::uint64_t tick = 0;
    std::int64_t millis = -1;
};

// Every event leaves the machine with the host's tick and milliseconds (-1
// where time is virtual) as they stand at the event, its own facts as given:
// Play's string at the call, before any wait, whether it plays or fails.
TEST(Trace, TheMachineStampsEveryEventWithItsTimes) {
    const std::string strings[] = {"", "N40", "O0T255L64MSMBN0", "a\"b\\c\x01",
                                   std::string(200, 'N')};
    for (const std::int64_t millis : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{987654}}) {
        for (const std::string& text : strings) {
            StampingHost host;
            host.tick = 4321;
            host.millis = millis;
            Machine machine(host, &host);
            try {
                machine.play(text);
            } catch (const FatalError&) {
                // A string that does not play is traced all the same.
            }
            ASSERT_FALSE(host.events.empty()) << text;
            EXPECT_EQ(host.events.front().event,
                      (TraceEvent{.kind = TraceKind::Play, .tick = 4321, .millis = millis}))
                << text;
            EXPECT_EQ(host.events.front().text, text);
        }
    }
    // The game's own events keep their facts and get the machine's times,
    // whatever times they came with; so do the ends of a run.
    constexpr std::uint64_t kLastTick = std::numeric_limits<std::uint64_t>::max();
    StampingHost host;
    Machine machine(host, &host);
    host.tick = kLastTick;
    host.millis = 12;
    machine.trace({.kind = TraceKind::Crash, .tick = 5, .millis = 6, .racer = 3, .row = 7});
    machine.fatalStop(FatalError{"Overflow", {}});
    host.tick = 0;
    machine.programEnded();
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(
        host.events[0].event,
        (TraceEvent{
            .kind = TraceKind::Crash, .tick = kLastTick, .millis = 12, .racer = 3, .row = 7}));
    EXPECT_EQ(host.events[1].event,
              (TraceEvent{.kind = TraceKind::Fatal, .tick = kLastTick, .millis = 12}));
    EXPECT_EQ(host.events[1].text, "Overflow");
    EXPECT_EQ(host.events[2].event, (TraceEvent{.kind = TraceKind::End, .millis = 12}));
}

TEST(TimeOfDay, RoundsToTheNearestSecondWithCarries) {
    struct Case {
        int h, m, s, hundredths;
        const char* text;
    } cases[] = {
        {9, 5, 7, 49, "09:05:07"},    {9, 5, 59, 50, "09:06:00"}, {23, 59, 59, 50, "00:00:00"},
        {23, 59, 59, 49, "23:59:59"}, {0, 0, 0, 0, "00:00:00"},   {12, 59, 59, 99, "13:00:00"},
    };
    for (const Case& c : cases) {
        const std::int64_t t = ((c.h * 60 + c.m) * 60 + c.s) * 100 + c.hundredths;
        EXPECT_EQ(formatTimeOfDay(t), c.text);
    }
    EXPECT_EQ(formatTimeOfDay(kHundredthsPerDay + 100), "00:00:01");  // the day wraps
}

TEST(TimeOfDay, TicksBecomeHundredthsRoundedDown) {
    EXPECT_EQ(ticksToHundredths(0), 0);
    EXPECT_EQ(ticksToHundredths(5), 0);     // 0.858 hundredths
    EXPECT_EQ(ticksToHundredths(6), 1);     // 1.03
    EXPECT_EQ(ticksToHundredths(582), 99);  // 582 ticks are 0.9990 s
    EXPECT_EQ(ticksToHundredths(583), 100);
}

TEST(TimeOfDay, HundredthsStayExactWhereTheProductLeaves64Bits) {
    // T x 204800 passes 2^64 at about 9 x 10^13 ticks; every value here is
    // floor(T x 204800 / 1193182), worked out in wider arithmetic.
    struct Case {
        std::uint64_t ticks;
        std::int64_t hundredths;
    };
    const Case cases[] = {
        {90'071'992'547'410, 15'460'126'010'708},      // just past the wrap
        {1'000'000'000'000'000, 171'641'878'606'951},  // a script's tick
        {kLatestScriptTick, 1'546'012'601'070'880},    // the latest one
        {UINT64_MAX, 3'166'233'806'993'162'963},       // and the end of 64 bits
    };
    for (const Case& c : cases) EXPECT_EQ(ticksToHundredths(c.ticks), c.hundredths) << c.ticks;
}

// The generator, recomputed here with plain 64-bit arithmetic.
std::uint32_t nextState(std::uint32_t s) {
    return static_cast<std::uint32_t>((std::uint64_t{s} * 214013 + 1744579) % 16777216);
}

TEST(RandomSource, SequenceFromTheLoadState) {
    Random random;
    EXPECT_NEAR(random.draw(), 0.1678, 5e-5);
    EXPECT_NEAR(random.draw(), 0.1781, 5e-5);
    EXPECT_NEAR(random.draw(), 0.5438, 5e-5);

    Random far;
    std::uint32_t s = 5;
    float last = 0;
    for (int i = 0; i < 10000; ++i) {
        s = nextState(s);
        last = far.draw();
    }
    EXPECT_EQ(far.state, s);
    EXPECT_EQ(last, static_cast<float>(s) / 16777216.0f);
    EXPECT_EQ(s, 0x5531d5u) << std::hex << s;  // pinned: the 10 000th state
}

TEST(RandomSource, ReseedKeepsTheLowByte) {
    Random random;
    random.reseed(537);
    EXPECT_EQ(random.state, 537u * 256 + 5);
    EXPECT_NEAR(random.draw(), 0.7838, 5e-5);
    random.state = 0xABCDEF;
    random.reseed(-1);
    EXPECT_EQ(random.state, 0xFFFFEFu);
}

TEST(RandomSource, ConversionsOfTheDraws) {
    const float largest = 1.0f - std::ldexp(1.0f, -24);
    EXPECT_EQ(roundDown(largest * 52.0f + 4.0f), 55.0f);
    EXPECT_EQ(roundDown(largest * 44.0f + 4.0f), 47.0f);
    EXPECT_EQ(roundDown(largest * 36.0f + 4.0f), 39.0f);
    EXPECT_EQ(roundDown(0.5f * 2.0f) * 2.0f - 1.0f, 1.0f);
    EXPECT_EQ(roundDown(2.7f), 2.0f);
    EXPECT_EQ(roundDown(-0.5f), -1.0f);
    EXPECT_EQ(roundDown(-2.0f), -2.0f);
    EXPECT_EQ(toWholeNumber(0.49f), 0);
    EXPECT_EQ(toWholeNumber(0.5f), 1);
    EXPECT_EQ(toWholeNumber(2.5f), 3);
    EXPECT_EQ(toWholeNumber(-0.5f), -1);
    EXPECT_EQ(toWholeNumber(32767.0f), 32767);
    EXPECT_EQ(toWholeNumber(-32768.0f), -32768);
    try {
        toWholeNumber(32768.0f);
        ADD_FAILURE() << "no overflow";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, "Overflow");
    }
}

TEST(RandomSource, SignsAreMinusOneBelowOneHalf) {
    Random random;
    random.state = 0;  // the next state is the increment: 1744579 / 2^24 = 0.104
    EXPECT_EQ(randomSign(random), -1);
    random.state = 5;  // 0.1678, 0.1781, 0.5438
    EXPECT_EQ(randomSign(random), -1);
    EXPECT_EQ(randomSign(random), -1);
    EXPECT_EQ(randomSign(random), 1);
}

}  // namespace
}  // namespace plix
