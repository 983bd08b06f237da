// The music-string interpreter: what each string queues, what it leaves in
// the settings, and which strings stop the program.
#include "machine/music.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/machine.hpp"
#include "machine/recording_sink.hpp"
#include "support/fake_host.hpp"

namespace plix {
namespace {

using test::Entry;
using test::gameSettings;
using test::RecordingSink;

// Tone generator periods (1193180 div f) of the notes the cases use.
constexpr int kN15 = 8116;  // 147 Hz
constexpr int kN34 = 2711;  // 440 Hz
constexpr int kN40 = 1918;  // 622 Hz
constexpr int kN50 = 1075;  // 1109 Hz
constexpr int kN74 = 269;   // 4435 Hz

// Notes an octave, 12 numbers, apart differ by a factor of two, and the lower pitch is rounded to
// whole hertz: N74 is 4435, so N62 is 2217.5 and comes out as 2218, just as N63 comes out as 2350.
TEST(NotePitch, FrequenciesFollowTheTopOctaveTable) {
    struct Case {
        int note;
        int hertz;
    };
    // The cue and frame-tone pitches, the ends of the range, and two notes
    // whose division ends in exactly one half (rounded up).
    const Case cases[] = {{1, 65},    {12, 123},  {13, 131},  {15, 147},  {34, 440},
                          {40, 622},  {50, 1109}, {56, 1568}, {62, 2218}, {63, 2350},
                          {68, 3136}, {71, 3730}, {73, 4186}, {74, 4435}, {84, 7902}};
    for (const Case& c : cases) {
        EXPECT_EQ(noteFrequency(c.note), c.hertz) << "N" << c.note;
        // The period is divided from the rounded frequency and truncated. For N62 that is 1193180
        // / 2218 = 537, where the unrounded 2217.5 would give 538, so the order of the two
        // roundings matters.
        EXPECT_EQ(notePeriod(c.note), 1193180 / c.hertz) << "N" << c.note;
    }
}

// The quotient is truncated, not rounded. The last case puts a whole note at tempo 1 at 139776
// ticks or slightly more; divided by 255 * 64 that is about 8.56, and the expected result is 8.
TEST(NoteDuration, IsWholeNoteTicksOverTempoTimesLength) {
    EXPECT_EQ(noteDuration(255, 64), 8);
    EXPECT_EQ(noteDuration(255, 1), 548);
    EXPECT_EQ(noteDuration(120, 4), 291);
    EXPECT_EQ(noteDuration(32, 1), 4368);  // the longest a note can be
}

struct PlayCase {
    // Becomes the test's name in the output, so it has to be unique in the list and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    MusicSettings before;
    std::string text;
    std::vector<Entry> entries;
};

class PlayTest : public ::testing::TestWithParam<PlayCase> {};

// The interpreter changes the settings it is given, so each case runs on a copy of its shared,
// read-only parameter.
TEST_P(PlayTest, QueuesTheseEntries) {
    const PlayCase& c = GetParam();
    MusicSettings settings = c.before;
    RecordingSink sink;
    interpretMusic(c.text, settings, sink);
    EXPECT_EQ(sink.entries, c.entries) << '"' << c.text << '"';
}

std::vector<Entry> repeat(const std::vector<Entry>& part, int times) {
    std::vector<Entry> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// N40 at tempo 255, length 64, staccato: the 8 ticks split into three quarters of tone and one
// quarter of silence, 6 and 2. A period of 0 stands for silence.
const std::vector<Entry> kGameN40 = {{6, kN40}, {2, 0}};

// A tone queues its sound and then its silence, except in legato, where it is one entry; a rest is
// one entry under any articulation tried here. Both parts are truncated on their own: at the
// defaults a 291-tick note in normal articulation gives 254 and 36, one tick short of the whole.
// Blanks and semicolons are skipped even between the digits of a number, so "4 0" reads as 40. L
// without a number keeps the current length, which is why "LN0" still rests for 291 ticks.
INSTANTIATE_TEST_SUITE_P(
    Strings, PlayTest,
    ::testing::Values(
        PlayCase{"SetupStringQueuesOneRest", {}, "O0T255L64MSMBN0", {{8, 0}}},
        PlayCase{"ToneUnderGameSettings", gameSettings(), "N50", {{6, kN50}, {2, 0}}},
        PlayCase{"RestStaysOneEntryUnderStaccato", gameSettings(), "N0", {{8, 0}}},
        PlayCase{"CrashCueSetsLengthBack",
                 gameSettings(),
                 "L1N15L64N40",
                 {{411, kN15}, {137, 0}, {6, kN40}, {2, 0}}},
        PlayCase{"LowerCase", gameSettings(), "n40", kGameN40},
        PlayCase{"TopNote", gameSettings(), "N84", {{6, notePeriod(84)}, {2, 0}}},
        PlayCase{"OneDigitNote", gameSettings(), "N9", {{6, notePeriod(9)}, {2, 0}}},
        PlayCase{"OneDigitAndABlank", gameSettings(), "N4 ", {{6, notePeriod(4)}, {2, 0}}},
        PlayCase{"OneDigitAndASemicolon", gameSettings(), "N4;", {{6, notePeriod(4)}, {2, 0}}},
        PlayCase{"BlankBeforeNumber", gameSettings(), "N 40", kGameN40},
        PlayCase{"BlanksAndSemicolonsAnywhere", gameSettings(), " ;n ; 4 0; ", kGameN40},
        PlayCase{"FiveDigitsWithLeadingZeros", gameSettings(), "N00040", kGameN40},
        PlayCase{"RoundWonCue", gameSettings(), "N40N74N40N74N40N74N40N74N40N74N40N74",
                 repeat({{6, kN40}, {2, 0}, {6, kN74}, {2, 0}}, 6)},
        PlayCase{"NormalAtDefaults", {}, "N34", {{254, kN34}, {36, 0}}},
        PlayCase{"LegatoIsOneEntry", {}, "MLN34", {{291, kN34}}},
        PlayCase{"MusicNormalAfterStaccato", gameSettings(), "MNT120L4N34", {{254, kN34}, {36, 0}}},
        PlayCase{"BareLengthKeepsTheLength", {}, "LN0", {{291, 0}}},
        PlayCase{"LongestNote", {}, "T32L1MLN1", {{4368, 18356}}},
        PlayCase{"OctaveDoesNotMoveN", gameSettings(), "O6N40", kGameN40},
        PlayCase{"EmptyString", gameSettings(), "", {}},
        PlayCase{"OnlyBlanks", gameSettings(), " ; ", {}}),
    [](const auto& test) { return std::string(test.param.name); });

// One settings object goes through all three strings, so each starts from what the one before
// left. The two kinds of M command are independent: MB after MS keeps staccato, and ML after MF
// keeps the foreground.
TEST(PlaySettings, SetupStringSetsTheGameSettings) {
    MusicSettings settings;
    RecordingSink sink;
    interpretMusic("O0T255L64MSMBN0", settings, sink);
    EXPECT_EQ(settings.octave, 0);
    EXPECT_EQ(settings.tempo, 255);
    EXPECT_EQ(settings.length, 64);
    EXPECT_EQ(settings.articulation, Articulation::Staccato);
    EXPECT_TRUE(settings.background);

    // L1 applies to N15 only; the last L in the string is what remains afterwards.
    interpretMusic("L1N15L64", settings, sink);
    EXPECT_EQ(settings.length, 64);

    interpretMusic("mfmlo6t32l1", settings, sink);
    EXPECT_FALSE(settings.background);
    EXPECT_EQ(settings.articulation, Articulation::Legato);
    EXPECT_EQ(settings.octave, 6);
    EXPECT_EQ(settings.tempo, 32);
    EXPECT_EQ(settings.length, 1);
}

struct FaultCase {
    std::string text;
    std::vector<Entry> entriesBefore;  // what was delivered before the fault
};

class PlayFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Entries reach the sink while the string is being read, so notes ahead of the fault stay queued.
// The check on them sits after the try block and therefore runs whether or not the call threw.
TEST_P(PlayFaultTest, StopsWithIllegalFunctionCallAfterWhatCameBefore) {
    const FaultCase& c = GetParam();
    MusicSettings settings = gameSettings();
    RecordingSink sink;
    try {
        interpretMusic(c.text, settings, sink);
        ADD_FAILURE() << '"' << c.text << "\" did not fault";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, "Illegal function call");
        EXPECT_EQ(error.location, "Play");
    }
    EXPECT_EQ(sink.entries, c.entriesBefore) << '"' << c.text << '"';
}

// The accepted ranges end just inside these cases: notes up to 84, octaves up to 6, lengths 1 to
// 64, tempos 32 to 255. A number may have five digits but not six, even if the extra ones are
// leading zeros. In "N8." the dot ends the number, so note 8 is queued before the dot faults. The
// last string is built with an explicit length of 7, because a plain literal would end at the zero
// byte and leave a valid "N40".
INSTANTIATE_TEST_SUITE_P(
    Strings, PlayFaultTest,
    ::testing::Values(
        FaultCase{"N85", {}}, FaultCase{"N99", {}}, FaultCase{"N8.", {{6, notePeriod(8)}, {2, 0}}},
        FaultCase{"O7", {}}, FaultCase{"L0", {}}, FaultCase{"L65", {}}, FaultCase{"T31", {}},
        FaultCase{"T256", {}}, FaultCase{"N", {}}, FaultCase{"O", {}}, FaultCase{"T", {}},
        FaultCase{"TN40", {}}, FaultCase{"N123456", {}}, FaultCase{"N000040", {}},
        FaultCase{"M", {}}, FaultCase{"MX", {}}, FaultCase{"M;", {}}, FaultCase{"N-1", {}},
        FaultCase{"A", {}}, FaultCase{"P8", {}}, FaultCase{"X", {}}, FaultCase{"N40.", kGameN40},
        FaultCase{"N40N85", kGameN40}, FaultCase{"N40M", kGameN40}, FaultCase{"N40C", kGameN40},
        FaultCase{"N40\xE9", kGameN40}, FaultCase{std::string("N40\0N40", 7), kGameN40}));

// Nothing is rolled back: T100, ML and L2 are written to the caller's settings as they are read,
// and only then does the N without a number fault.
TEST(PlayFault, SettingsBeforeTheFaultStayInEffect) {
    MusicSettings settings = gameSettings();
    RecordingSink sink;
    EXPECT_THROW(interpretMusic("T100MLL2N", settings, sink), FatalError);
    EXPECT_EQ(settings.tempo, 100);
    EXPECT_EQ(settings.articulation, Articulation::Legato);
    EXPECT_EQ(settings.length, 2);
    EXPECT_TRUE(sink.entries.empty());
}

// What a string leaves behind: the entries queued, the settings after it,
// and the fault that stopped it, if any.
struct Outcome {
    std::vector<Entry> entries;
    MusicSettings settings;
    // Stays empty unless a FatalError was caught; only its message is kept, not its location.
    std::string fault;
};

// The settings come in by value and serve as the working copy, so the caller's stay as they were.
// Entries and settings are collected after the catch, which keeps what was done before a fault.
Outcome interpreted(std::string_view text, MusicSettings settings) {
    Outcome outcome;
    RecordingSink sink;
    try {
        interpretMusic(text, settings, sink);
    } catch (const FatalError& error) {
        outcome.fault = error.message;
    }
    outcome.entries = sink.entries;
    outcome.settings = settings;
    return outcome;
}

// Play on `machine`, whose queue is idle: what it queued is read back by
// letting the player run each entry out.
Outcome played(Machine& machine, std::string_view text, const MusicSettings& settings) {
    Outcome outcome;
    machine.music = settings;
    try {
        machine.play(text);
    } catch (const FatalError& error) {
        outcome.fault = error.message;
    }
    // No tick passes between an entry's start and this reading, so the ticks until the next start
    // are the entry's full length. The loop also leaves the queue idle, after a fault as well,
    // which the next call relies on. A text must fit in the queue, 1 sounding and 256 waiting
    // entries, or Play would have to wait for room; the longest here, 17 notes, needs at most 34.
    while (!machine.notes.idle()) {
        outcome.entries.emplace_back(machine.notes.ticksUntilNextStart(),
                                     machine.notes.soundingPeriod());
        machine.notes.endSoundingEntry();
    }
    outcome.settings = machine.music;
    return outcome;
}

// Compares field by field, so a field added to MusicSettings goes unchecked until it is added here
// too.
bool sameSettings(const MusicSettings& a, const MusicSettings& b) {
    return a.octave == b.octave && a.tempo == b.tempo && a.length == b.length &&
           a.articulation == b.articulation && a.background == b.background;
}

std::string times(std::string_view part, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += part;
    return all;
}

// Play reads strings of plain notes itself. Whatever the string, and under
// settings that change from one Play to the next on the same machine, it
// must queue what the interpreter queues and stop where the interpreter
// stops.
TEST(PlayOnTheMachine, QueuesWhatTheInterpreterQueues) {
    // Besides plain notes, the list has strings that begin plainly and then stop being so:
    // "N40T120N40" changes the tempo between two notes, and "N40N99" must queue its first note
    // before it faults.
    const std::string texts[] = {"N40",
                                 "N0",
                                 "N9",
                                 "N84",
                                 "N85",
                                 "N99",
                                 "N00",
                                 "N040",
                                 "N00040",
                                 "N4",
                                 "N4N",
                                 "N40N",
                                 "n40",
                                 "N4 ",
                                 "N40;",
                                 " N40",
                                 "N",
                                 "N-1",
                                 "N8a",
                                 "NN40",
                                 "N40N99",
                                 "N40T120N40",
                                 "",
                                 "N40N74N40N74N40N74N40N74N40N74N40N74",
                                 times("N1", 16),
                                 times("N1", 17),
                                 times("N0", 3)};
    MusicSettings normal;
    // The legato and slowest settings are copied from this object after this line, so they play in
    // the background too.
    normal.background = true;
    MusicSettings legato = normal;
    legato.articulation = Articulation::Legato;
    MusicSettings slowest = normal;
    slowest.tempo = 32;
    slowest.length = 1;
    MusicSettings fastest = gameSettings();
    fastest.articulation = Articulation::Normal;
    // The game settings come first and again last, so anything the machine kept from the settings
    // in between would show up as a wrong entry.
    const MusicSettings settingsCases[] = {gameSettings(), normal,  legato,
                                           slowest,        fastest, gameSettings()};
    // One machine serves all 6 * 27 plays, so state left by one string can affect the next. The
    // host is declared first and so outlives the machine.
    testing::FakeHost host;
    Machine machine(host);
    for (const MusicSettings& settings : settingsCases) {
        for (const std::string& text : texts) {
            const Outcome expected = interpreted(text, settings);
            const Outcome actual = played(machine, text, settings);
            EXPECT_EQ(actual.entries, expected.entries) << '"' << text << '"';
            EXPECT_EQ(actual.fault, expected.fault) << '"' << text << '"';
            EXPECT_TRUE(sameSettings(actual.settings, expected.settings)) << '"' << text << '"';
        }
    }
}

}  // namespace
}  // namespace plix
