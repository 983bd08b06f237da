#include "game/sound_table.hpp"

#include "machine/text.hpp"

namespace plix {

void buildSoundTable(SoundTable& table) {
    // "N" and the digits of i, without the sign place of its decimal text.
    for (int i = 0; i <= kLastToneEntry; ++i) {
        table[i] = join("N", substring(decimalText(static_cast<std::int16_t>(i)), 2, 2));
    }
    table[kMusicSetup] = "O0T255L64MSMBN0";
    table[kPlayerCrashCue] = "L1N15L64";
    table[kComputerCrashCue] = "N40N74N40N74";
    table[kLeftTurnCue] = "N50N50N50";
    table[kRightTurnCue] = "N62N62N62";
    table[kFastWallCue] = "N56N56N56";
    table[kNormalWallCue] = "N68N68N68";
}

void soundOff(SoundTable& table) {
    for (auto& entry : table) entry.clear();
}

std::string roundWonCue(const SoundTable& table) {
    const std::string& cue = table[kComputerCrashCue];
    return join(join(cue, cue), cue);
}

}  // namespace plix
