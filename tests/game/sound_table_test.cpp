// The sound table as the music player takes it: every entry a music string
// it accepts, the tone strings one note each, the cues in the setup's pace;
// Sound off and the round-won cue.
#include "game/sound_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/level.hpp"
#include "machine/music.hpp"

namespace plix {
namespace {

// What a music string queues.
class Entries final : public EntrySink {
  public:
    void addEntry(NoteEntry entry) override { list.push_back(entry); }
    int ticks() const {
        int sum = 0;
        for (const NoteEntry& entry : list) sum += entry.ticks;
        return sum;
    }
    // The periods of the sounding entries, in order.
    std::vector<int> periods() const {
        std::vector<int> sounding;
        for (const NoteEntry& entry : list) {
            if (entry.period != 0) sounding.push_back(entry.period);
        }
        return sounding;
    }
    std::vector<NoteEntry> list;
};

auto settingsOf(const MusicSettings& s) {
    return std::make_tuple(s.octave, s.tempo, s.length, s.articulation, s.background);
}

class SoundTableTest : public ::testing::Test {
  protected:
    SoundTableTest() {
        buildSoundTable(table);
        Entries ignored;
        interpretMusic(table[kMusicSetup], setup, ignored);
    }
    // Entry `index` played in the state the music setup string leaves.
    Entries play(int index) {
        Entries entries;
        music = setup;
        interpretMusic(table[index], music, entries);
        return entries;
    }

    SoundTable table;
    MusicSettings setup;  // what the music setup string leaves
    MusicSettings music;  // after the last play()
};

TEST_F(SoundTableTest, EveryEntryIsAMusicStringThatQueuesSomething) {
    for (int i = 0; i < kSoundTableSize; ++i) {
        EXPECT_FALSE(table[i].empty()) << "entry " << i;
        Entries entries;
        EXPECT_NO_THROW(entries = play(i)) << "entry " << i << ": " << table[i];
        EXPECT_FALSE(entries.list.empty()) << "entry " << i;
    }
}

TEST_F(SoundTableTest, TheSetupStringSetsThePaceThatEveryOtherEntryKeeps) {
    // Background mode, so that only a full queue holds the game back; one
    // 1/64 note at tempo 255, staccato, is 8 ticks.
    EXPECT_TRUE(setup.background);
    EXPECT_EQ(setup.articulation, Articulation::Staccato);
    EXPECT_EQ(setup.tempo, 255);
    EXPECT_EQ(setup.length, 64);
    EXPECT_EQ(setup.octave, 0);
    // The others rely on it and leave it as it was; the player-crash cue
    // sets its own length for its one note and sets 1/64 back behind it.
    for (int i = 0; i < kSoundTableSize; ++i) {
        play(i);
        EXPECT_EQ(settingsOf(music), settingsOf(setup)) << "entry " << i << ": " << table[i];
    }
    EXPECT_EQ(play(kPlayerCrashCue).ticks(), noteDuration(255, 1));
    EXPECT_EQ(play(kPlayerCrashCue).periods().size(), 1u);
}

TEST_F(SoundTableTest, ToneEntryIIsOneNoteOfNoteNumberI) {
    // "N" and the digits of i, with no sign, blank or leading zero.
    for (int i = 0; i <= kLastToneEntry; ++i) EXPECT_EQ(table[i], "N" + std::to_string(i));
    // Entry 0 is a rest; every other tone sounds its note number for the
    // same 8 ticks, so a frame tone lasts alike whatever the index, and the
    // pitch falls as the index counts down.
    const Entries rest = play(0);
    ASSERT_EQ(rest.list.size(), 1u);
    EXPECT_EQ(rest.list[0].period, 0);
    EXPECT_EQ(rest.ticks(), 8);
    int lastPeriod = 1 << 16;
    for (int i = 1; i <= kLastToneEntry; ++i) {
        const Entries tone = play(i);
        ASSERT_EQ(tone.periods(), std::vector<int>{notePeriod(i)}) << "entry " << i;
        EXPECT_EQ(tone.ticks(), 8) << "entry " << i;
        EXPECT_LT(notePeriod(i), lastPeriod);
        lastPeriod = notePeriod(i);
    }
    // Round setup starts the tone index anywhere from 1 to the wall height:
    // every level's walls are low enough for that to name a tone.
    for (const LevelRow& level : kLevelTable) EXPECT_LE(level.wallHeight, kLastToneEntry);
}

TEST_F(SoundTableTest, EachTurnAndWallSpeedCueIsThreeNotesOfItsOwnPitch) {
    std::set<int> pitches;
    for (int cue : {kLeftTurnCue, kRightTurnCue, kFastWallCue, kNormalWallCue}) {
        const std::vector<int> periods = play(cue).periods();
        ASSERT_EQ(periods.size(), 3u) << table[cue];
        EXPECT_EQ(periods[0], periods[1]);
        EXPECT_EQ(periods[1], periods[2]);
        pitches.insert(periods[0]);
    }
    EXPECT_EQ(pitches.size(), 4u);  // the player tells them apart by ear
}

TEST_F(SoundTableTest, PinnedEntriesAndTheRoundWonCue) {
    EXPECT_EQ(table[kMusicSetup], "O0T255L64MSMBN0");
    EXPECT_EQ(table[kPlayerCrashCue], "L1N15L64");
    EXPECT_EQ(table[kComputerCrashCue], "N40N74N40N74");
    EXPECT_EQ(roundWonCue(table), "N40N74N40N74N40N74N40N74N40N74N40N74");
}

TEST(SoundTable, SoundOffEmptiesEveryEntryAndTheRoundWonCue) {
    SoundTable table;
    buildSoundTable(table);
    soundOff(table);
    for (const std::string& entry : table) EXPECT_TRUE(entry.empty());
    EXPECT_TRUE(roundWonCue(table).empty());
    buildSoundTable(table);  // a restart builds it in full again
    EXPECT_EQ(table[50], "N50");
}

}  // namespace
}  // namespace plix
