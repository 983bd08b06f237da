// The notes over the picture: their texts, the PC characters they are drawn
// in, how a long one wraps, where the box stands at the window's sizes, what
// is drawn (inside the box alone, over the layer beneath), and which notes
// show when (the state, the brief ones until they lapse, one of each kind).
#include "hosts/desktop/picture_notes.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <string>
#include <vector>

#include "machine/screen.hpp"

namespace plix::desktop {
namespace {

TEST(PictureNoteTexts, SayTheVolumeAndWhereAScreenshotWent) {
    struct Case {
        int percent;
        bool broughtBack;
        const char* note;
    };
    const Case volumes[] = {
        {40, false, "volume 40 %"},
        {100, false, "volume 100 %"},
        {0, false, "sound off (Ctrl+M brings it back)"},
        {80, true, "sound on"},
        {0, true, "sound off (Ctrl+M brings it back)"},
    };
    for (const Case& c : volumes) {
        EXPECT_EQ(volumeNote(c.percent, c.broughtBack), c.note) << c.percent;
    }

    struct ShotCase {
        SavedShot shot;
        std::vector<std::string> picture;
        std::string title;
    };
    const std::string folder = "/home/ann/Pictures/plix3d";
    const std::string name = "plix3d-2026-12-03-09-05-07.png";
    const std::string larger = "plix3d-2026-12-03-09-05-07-x3.png";
    const ShotCase shots[] = {
        {{folder + "/" + name, {}, {}},
         {"screenshot saved in " + folder, name},
         "screenshot saved: " + name},
        {{folder + "/" + name, folder + "/" + larger, {}},
         {"screenshot saved in " + folder, name, larger},
         "screenshot saved: " + name + " and " + larger},
        // The plain image saved, the larger one not: said so, not "no screenshot".
        {{folder + "/" + name, {}, folder + "/" + larger + ": No space left on device"},
         {"screenshot saved in " + folder, name,
          "no larger one: " + folder + "/" + larger + ": No space left on device"},
         "screenshot saved: " + name + "; no larger one: " + folder + "/" + larger +
             ": No space left on device"},
        {{{}, {}, "no pictures folder (HOME is not set)"},
         {"no screenshot: no pictures folder (HOME is not set)"},
         "no screenshot: no pictures folder (HOME is not set)"},
    };
    for (const ShotCase& c : shots) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(screenshotNote(c.shot), c.picture);
        EXPECT_EQ(screenshotTitle(c.shot), c.title);
    }
}

TEST(PictureNoteTexts, TakeThePcFontsCharacters) {
    struct Case {
        std::string text;
        std::string pc;
    };
    const Case cases[] = {
        {"volume 40 %", "volume 40 %"},
        {"SPACE next round \u00b7 ESC end", "SPACE next round \xfa ESC end"},
        // Accented letters as their plain ones: the font draws ASCII alone.
        {"/home/j\u00fcrgen/Bilder/caf\u00e9", "/home/jurgen/Bilder/cafe"},
        {"\u00c7a \u00e0 \u00d8 \u00f1", "Ca a O n"},
        // Characters the font lacks, control characters and broken UTF-8.
        {"\u00df \u00b0", "? ?"},
        {"\u20ac 5", "? 5"},
        {"tab\there", "tab?here"},
        {"smile \U0001F600!", "smile ?!"},
        {"cut \xc3", "cut ?"},
        {"bad \xff\xfe end", "bad ?? end"},
        {"lone \x9f", "lone ?"},
    };
    for (const Case& c : cases) EXPECT_EQ(pcText(c.text), c.pc) << c.text;
}

TEST(PictureNoteTexts, WrapAtSpacesAndAfterSlashes) {
    struct Case {
        const char* text;
        int columns;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"PAUSED", 38, {"PAUSED"}},
        {"PAUSED", 6, {"PAUSED"}},
        {"sound off (Ctrl+M brings it back)", 20, {"sound off (Ctrl+M", "brings it back)"}},
        // A space right after the row's end breaks there.
        {"abc def", 3, {"abc", "def"}},
        {"screenshot saved in /home/ann/Pictures/plix3d",
         26,
         {"screenshot saved in /home/", "ann/Pictures/plix3d"}},
        {"/tmp/a", 3, {"/tm", "p/a"}},
        {"/tmp/abcd", 5, {"/tmp/", "abcd"}},
        // No break in the row: within the word.
        {"plix3d-2026-12-03.png", 8, {"plix3d-2", "026-12-0", "3.png"}},
        {"a   b", 2, {"a", "b"}},
        {"", 10, {}},
        {"anything", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapNote(c.text, c.columns), c.rows) << c.text << " in " << c.columns;
    }
}

// The pictures of the minimum window, the default one, a larger one
// letterboxed, a full screen of 1920 x 1080 (pillarboxed), and 4K.
const ViewRect kPictures[] = {
    {0, 0, 320, 240},     {0, 0, 960, 720},     {0, 60, 1280, 960},
    {240, 0, 1440, 1080}, {320, 0, 2880, 2160},
};

bool inside(const ViewRect& inner, const ViewRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST(NotesLayout, ABoxAtThePicturesTopGrowingWithIt) {
    const std::vector<std::string> notes{std::string(kWaitNote), "volume 40 %"};
    int lastUnit = 0;
    for (const ViewRect& picture : kPictures) {
        SCOPED_TRACE(picture.width);
        const NotesLayout layout = layoutNotes(picture, notes);
        EXPECT_EQ(layout.unit, std::max(1, picture.width / 480));
        EXPECT_GE(layout.unit, lastUnit);
        lastUnit = layout.unit;
        // Both notes whole, in the PC's characters, one row each.
        EXPECT_EQ(layout.rows,
                  (std::vector<std::string>{"SPACE next round \xfa ESC end", "volume 40 %"}));
        // Centred at the top, inside the picture, hiding little of it.
        const ViewRect& box = layout.box;
        EXPECT_TRUE(inside(box, picture));
        EXPECT_EQ(box.y, picture.y + 3 * layout.unit);
        EXPECT_LE(std::abs((box.x - picture.x) - (picture.x + picture.width - box.x - box.width)),
                  1);
        EXPECT_LT(box.width * box.height, picture.width * picture.height / 10);
        // The longest row just fits the box, with room around the text.
        EXPECT_EQ(box.width, (26 * 8 + 6) * layout.unit);
        EXPECT_EQ(layout.textX, box.x + 3 * layout.unit);
        EXPECT_EQ(layout.textY, box.y + 3 * layout.unit);
        EXPECT_EQ(layout.rowHeight, 10 * layout.unit);
        EXPECT_EQ(box.y + box.height,
                  layout.textY + layout.rowHeight + 8 * layout.unit + 3 * layout.unit);
    }
}

TEST(NotesLayout, WrapsToThePictureAndKeepsToAThirdOfItsHeight) {
    const std::string folder = "screenshot saved in /home/somebody/a-long-folder/Pictures/plix3d";
    for (const ViewRect& picture : kPictures) {
        SCOPED_TRACE(picture.width);
        const NotesLayout layout = layoutNotes(picture, {folder});
        EXPECT_TRUE(inside(layout.box, picture));
        std::string joined;
        for (const std::string& row : layout.rows) {
            EXPECT_LE(layout.textX + static_cast<int>(row.size()) * 8 * layout.unit,
                      layout.box.x + layout.box.width - 3 * layout.unit);
            joined += row;
        }
        // Wrapped at a space (dropped) or after a slash: nothing else lost.
        std::string spaced = folder;
        std::erase(spaced, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, spaced);

        // Far too many notes: as many rows as a third of the picture holds.
        const NotesLayout many = layoutNotes(picture, std::vector<std::string>(60, "note"));
        EXPECT_GE(many.rows.size(), 1u);
        EXPECT_LE(many.box.height, picture.height / 3);
        EXPECT_GT(many.box.height + many.rowHeight, picture.height / 3);
    }
    // Nothing to say, or no room to say it: no box.
    EXPECT_EQ(layoutNotes(ViewRect{0, 0, 960, 720}, {}).box, ViewRect{});
    EXPECT_EQ(layoutNotes(ViewRect{0, 0, 960, 720}, {""}).box, ViewRect{});
    EXPECT_EQ(layoutNotes(ViewRect{0, 0, 20, 15}, {"PAUSED"}).box, ViewRect{});
}

// A canvas of the window's pixels.
struct PixelCanvas final : OverlayCanvas {
    PixelCanvas(Size window, ViewRect shown)
        : windowSize(window),
          shownPicture(shown),
          pixels(static_cast<std::size_t>(window.width * window.height), Rgb{1, 2, 3}) {}
    Size size() const override { return windowSize; }
    ViewRect picture() const override { return shownPicture; }
    void fill(ViewRect area, Rgb colour) override {
        fills.push_back(area);
        for (int y = std::max(0, area.y); y < std::min(windowSize.height, area.y + area.height);
             ++y) {
            for (int x = std::max(0, area.x); x < std::min(windowSize.width, area.x + area.width);
                 ++x) {
                pixels[static_cast<std::size_t>(y * windowSize.width + x)] = colour;
            }
        }
    }
    Rgb at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * windowSize.width + x)];
    }
    int count(Rgb colour) const {
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
    }
    Size windowSize;
    ViewRect shownPicture;
    std::vector<Rgb> pixels;
    std::vector<ViewRect> fills;
};

int dotsOf(const std::string& pc) {
    int dots = 0;
    for (const char c : pc) {
        for (const std::uint8_t row : glyph(static_cast<std::uint8_t>(c)))
            dots += std::popcount(row);
    }
    return dots;
}

TEST(NotesDrawing, AFramedBoxWithTheTextInTheGamesColours) {
    constexpr Rgb kBlack{0, 0, 0};
    constexpr Rgb kCyan{0, 170, 170};
    constexpr Rgb kGrey{170, 170, 170};
    const std::vector<std::string> notes{std::string(kPausedNote), std::string(kWaitNote)};
    for (const ViewRect& picture :
         {ViewRect{0, 0, 320, 240}, ViewRect{0, 0, 960, 720}, ViewRect{240, 0, 1440, 1080}}) {
        SCOPED_TRACE(picture.width);
        PixelCanvas canvas(Size{picture.x * 2 + picture.width, picture.height}, picture);
        const NotesLayout layout = layoutNotes(picture, notes);
        drawNotes(canvas, layout);
        for (const ViewRect& fill : canvas.fills) EXPECT_TRUE(inside(fill, layout.box));
        const ViewRect& box = layout.box;
        const int unit = layout.unit;
        // The frame all round, one unit thick; inside it black and the text.
        for (int x = box.x; x < box.x + box.width; ++x) {
            EXPECT_EQ(canvas.at(x, box.y), kCyan);
            EXPECT_EQ(canvas.at(x, box.y + box.height - 1), kCyan);
        }
        for (int y = box.y; y < box.y + box.height; ++y) {
            EXPECT_EQ(canvas.at(box.x + unit - 1, y), kCyan);
            EXPECT_EQ(canvas.at(box.x + box.width - unit, y), kCyan);
        }
        EXPECT_EQ(canvas.at(box.x + unit, box.y + unit), kBlack);
        // Every dot of both rows, the middle dot among them, unit x unit.
        const int dots = dotsOf(pcText(notes[0])) + dotsOf(pcText(notes[1]));
        EXPECT_EQ(canvas.count(kGrey), dots * unit * unit);
        EXPECT_EQ(canvas.count(kCyan),
                  box.width * box.height - (box.width - 2 * unit) * (box.height - 2 * unit));
    }
    EXPECT_GT(dotsOf("\xfa"), 0);
}

struct UnderLayer final : Overlay {
    explicit UnderLayer(PixelCanvas& drawnOn) : canvas(drawnOn) {}
    void draw(OverlayCanvas& on) override {
        drawnFirst = canvas.fills.empty();
        on.fill(on.picture(), Rgb{9, 9, 9});
    }
    bool takeKey(const SDL_KeyboardEvent&) override { return true; }
    PixelCanvas& canvas;
    bool drawnFirst = false;
};

TEST(NotesDrawing, GoOverTheLayerBeneath) {
    const ViewRect picture{0, 0, 960, 720};
    PixelCanvas canvas(Size{960, 720}, picture);
    UnderLayer under(canvas);
    const std::vector<std::string> notes{std::string(kPausedNote)};
    NotesOver layers(&under, notes);
    layers.draw(canvas);
    EXPECT_TRUE(under.drawnFirst);
    const NotesLayout layout = layoutNotes(picture, notes);
    EXPECT_EQ(canvas.at(layout.box.x, layout.box.y), (Rgb{0, 170, 170}));
    EXPECT_EQ(canvas.at(0, 719), (Rgb{9, 9, 9}));
    // Keys stay the layer beneath's, through the pump.
    EXPECT_FALSE(layers.takeKey(SDL_KeyboardEvent{}));
    // No layer beneath: the notes alone.
    PixelCanvas bare(Size{960, 720}, picture);
    NotesOver alone(nullptr, notes);
    alone.draw(bare);
    EXPECT_EQ(bare.at(0, 719), (Rgb{1, 2, 3}));
    EXPECT_EQ(bare.at(layout.box.x, layout.box.y), (Rgb{0, 170, 170}));
}

TEST(PictureNotes, TheStateWhileItLastsBriefNotesUntilTheyLapse) {
    using Kind = PictureNotes::Kind;
    constexpr std::uint64_t kLapse = PictureNotes::kLapseNanos;
    PictureNotes notes;
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(notes.setState(kWaitNote));
    EXPECT_FALSE(notes.setState(kWaitNote));
    notes.show(Kind::Sound, {"no sound device"}, 1000);
    notes.show(Kind::Volume, {"volume 90 %"}, 2000);
    // A second volume note takes the first's place, at the end, for its own time.
    notes.show(Kind::Volume, {"volume 80 %", "no sound device"}, 3000);
    notes.show(Kind::Screenshot, {"screenshot saved in /p", "a.png"}, 4000);
    EXPECT_EQ(notes.lines(),
              (std::vector<std::string>{std::string(kWaitNote), "no sound device", "volume 80 %",
                                        "no sound device", "screenshot saved in /p", "a.png"}));
    struct Step {
        std::uint64_t now;
        bool lapsed;
        std::size_t left;
    };
    const Step steps[] = {
        {1000 + kLapse - 1, false, 6}, {1000 + kLapse, true, 5},
        {2000 + kLapse, false, 5},  // the note of 2000 was replaced
        {3000 + kLapse, true, 3},      {4000 + kLapse + 5, true, 1},
        {9 * kLapse, false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_EQ(notes.lapse(step.now), step.lapsed);
        EXPECT_EQ(notes.lines().size(), step.left);
    }
    // The state stays until it is changed.
    EXPECT_EQ(notes.lines(), std::vector<std::string>{std::string(kWaitNote)});
    EXPECT_TRUE(notes.setState(kPausedNote));
    EXPECT_EQ(notes.state(), kPausedNote);
    EXPECT_TRUE(notes.setState({}));
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(notes.lines().empty());
}

TEST(FrameRate, CountsThePicturesOfEachWholeSecond) {
    constexpr std::uint64_t kMilli = 1'000'000;
    FrameRate rate;
    // Nothing to say before a second has gone by.
    for (std::uint64_t at = 0; at < 1000 * kMilli; at += 16 * kMilli) rate.presented(at);
    EXPECT_EQ(rate.text(), "");
    // 63 pictures in the first second (every 16 ms from 0 to 992 ms).
    rate.presented(1000 * kMilli);
    EXPECT_EQ(rate.text(), "63 fps");
    // Then one picture in the next second.
    rate.presented(2000 * kMilli);
    EXPECT_EQ(rate.text(), "1 fps");
    // A still picture for three seconds: none drawn in the seconds between.
    rate.presented(5500 * kMilli);
    EXPECT_EQ(rate.text(), "0 fps");
}

}  // namespace
}  // namespace plix::desktop
