/*
 * Paints the title screen piece by piece and leaves in GameState what later code needs: the sound
 * strings, the option filler, and the title's image with its starting place and step. The title
 * has to be on the screen before the closing copyBlock, which picks it up from there.
 */
#include "game/title.hpp"

#include "machine/text.hpp"

namespace plix {

namespace {

struct TextLine {
    int row;
    int column;
    const char* text;
};

// An option line: the digit under "Sound", then from the next print zone the
// level name, the filler and the letter, which lands under "No sound".
void writeOptionLine(GameState& state, Screen& screen, int row, const char* digit, const char* name,
                     const char* letterPart, TextEnding ending) {
    screen.placeCursor(row, 5);
    screen.writeText(digit, TextEnding::NextPrintZone);
    // Name and letter parts add up to 14 characters on each option line (10 + 4, 13 + 1, 9 + 5),
    // so the one shared filler puts A, B and C in the same column.
    screen.writeText(join(join(name, state.optionFiller), letterPart), ending);
}

// Lines written each at its own row and column, each ending its line.
template <std::size_t N>
void writeLines(Screen& screen, const TextLine (&lines)[N]) {
    for (const TextLine& line : lines) {
        screen.placeCursor(line.row, line.column);
        screen.writeText(line.text, TextEnding::LineEnd);
    }
}

}  // namespace

void showTitleScreen(GameState& state, Machine& machine) {
    Screen& screen = machine.screen;
    screen.placeCursor(1, 16);
    screen.writeText("PLIX-3D ", TextEnding::LineEnd);

    // Built on each call, so a table emptied by soundOff is full again the next time the title
    // shows.
    buildSoundTable(state.soundTable);

    screen.drawBox(0, 43, 319, 76, 3);
    // The fill comes before the prompt, which it would otherwise cover.
    screen.fillBox(2, 45, 316, 74, 1);
    screen.placeCursor(9, 4);
    screen.writeText("Wait for Demo or Play ! (1-3 A-C) ", TextEnding::None);

    static constexpr TextLine kHeadLines[] = {
        {15, 5, "ESC = End of the game !        "},
        {16, 6, "push space bar to continue   "},
        {18, 7, "What option would you like?"},
        {20, 3, "Sound"},
        {20, 31, "No sound"},
    };
    writeLines(screen, kHeadLines);

    state.optionFiller = "       ";
    writeOptionLine(state, screen, 21, "1", " Beginners", "   A", TextEnding::LineEnd);
    writeOptionLine(state, screen, 22, "2", " Average     ", "B", TextEnding::LineEnd);
    writeOptionLine(state, screen, 23, "3", " Suicidal", "    C", TextEnding::None);

    static constexpr TextLine kKeyLines[] = {
        {11, 5, "INS key = Turn left            "},
        {12, 5, "DEL key = Turn right           "},
        {13, 5, "F10 = Speed up your wall       "},
        {14, 2, "   F9  = Normal speed-wall           "},
    };
    writeLines(screen, kKeyLines);

    state.titleX = 120;
    state.titleY = 0;
    state.titleStepX = 1;
    state.titleStepY = 1;
    // With characters of 8 x 8 pixels, row 1, column 16 starts at (120, 0), and the title's 8
    // characters, its blank included, end at x = 183. The image is stored over the racer table's
    // bytes.
    screen.copyBlock(120, 0, 183, 7, racerTableBytes(state.racers));
}

}  // namespace plix
