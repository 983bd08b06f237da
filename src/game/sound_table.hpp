// The sound table: every sound the game makes is one of its 58 music strings.
#pragma once

#include <array>
#include <string>

namespace plix {

inline constexpr int kSoundTableSize = 58;
// Entries 0..50 are the tone strings "N0".."N50", one note each whose note
// number is its index; the rest are the cues.
inline constexpr int kLastToneEntry = 50;
inline constexpr int kPlayerCrashCue = 51;
inline constexpr int kComputerCrashCue = 52;
inline constexpr int kLeftTurnCue = 53;
inline constexpr int kRightTurnCue = 54;
inline constexpr int kFastWallCue = 55;
inline constexpr int kMusicSetup = 56;
inline constexpr int kNormalWallCue = 57;

using SoundTable = std::array<std::string, kSoundTableSize>;

// Fills the table: the tone strings in increasing order, then the cues.
void buildSoundTable(SoundTable& table);
// Empties every entry, so that every later Play queues nothing.
void soundOff(SoundTable& table);
// The round-won cue: the computer-crash cue three times over, as one string.
std::string roundWonCue(const SoundTable& table);

}  // namespace plix
