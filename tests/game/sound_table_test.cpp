// The sound table's contents, Sound off and the round-won cue.
#include "game/sound_table.hpp"

#include <gtest/gtest.h>

namespace plix {
namespace {

TEST(SoundTable, ToneStringsAndCues) {
    SoundTable table;
    buildSoundTable(table);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(table[i], std::string("N").append(std::to_string(i)));
    EXPECT_EQ(table[kPlayerCrashCue], "L1N15L64");
    EXPECT_EQ(table[kComputerCrashCue], "N40N74N40N74");
    EXPECT_EQ(table[kLeftTurnCue], "N50N50N50");
    EXPECT_EQ(table[kRightTurnCue], "N62N62N62");
    EXPECT_EQ(table[kFastWallCue], "N56N56N56");
    EXPECT_EQ(table[kMusicSetup], "O0T255L64MSMBN0");
    EXPECT_EQ(table[kNormalWallCue], "N68N68N68");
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
