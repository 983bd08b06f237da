/*
 * Words short notes about the volume and screenshots, keeps them until they lapse, and draws them
 * in a box at the top of the game's picture. PictureNotes holds one lasting state line and the
 * timed notes, and lists them as plain lines. For drawing, layoutNotes turns lines into the PC's
 * characters, wraps them and sizes the box, and drawNotes paints the result. The layers here draw
 * the layer under them first, so their own text lies on top. Nothing reads a clock: callers pass
 * in the time, which must come from the same clock throughout.
 */
#include "hosts/desktop/picture_notes.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "hosts/desktop/timeline_overlay.hpp"
#include "machine/screen.hpp"

namespace plix::desktop {

namespace {

// The box in units: the frame and the room inside it around the rows; a
// row is a line of the font and the gap under it.
constexpr int kFrame = 1;
// Leaves 2 clear units between the frame and the text.
constexpr int kPadding = 3;  // the frame included
constexpr int kRowHeight = 10;
// The last row has no gap under it, so box heights subtract this once.
constexpr int kRowGap = kRowHeight - 8;
// The box keeps this far from the picture's top and sides.
constexpr int kTop = 3;
constexpr int kSide = 4;

// The game's own colours (its first palette's), as the menu has them.
constexpr Rgb kBoxColour{0, 0, 0};
constexpr Rgb kFrameColour{0, 170, 170};
constexpr Rgb kTextColour{170, 170, 170};

// The characters above ASCII a note may hold, by their Unicode code points,
// as the PC font draws them: the middle dot as its own code, an accented
// letter as its plain one.
struct PcCharacter {
    char32_t unicode;
    char code;
};
constexpr char kMiddleDot = '\xFA';
// The order is free, but each code point should have one row: pcText scans to the end, so a later
// duplicate would win.
constexpr PcCharacter kPcCharacters[] = {
    {U'·', kMiddleDot}, {U'À', 'A'}, {U'Á', 'A'}, {U'Â', 'A'}, {U'Ä', 'A'}, {U'Å', 'A'},
    {U'Ç', 'C'},        {U'È', 'E'}, {U'É', 'E'}, {U'Ê', 'E'}, {U'Ë', 'E'}, {U'Í', 'I'},
    {U'Ñ', 'N'},        {U'Ó', 'O'}, {U'Ô', 'O'}, {U'Ö', 'O'}, {U'Ø', 'O'}, {U'Ú', 'U'},
    {U'Ü', 'U'},        {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ä', 'a'}, {U'å', 'a'},
    {U'ç', 'c'},        {U'è', 'e'}, {U'é', 'e'}, {U'ê', 'e'}, {U'ë', 'e'}, {U'ì', 'i'},
    {U'í', 'i'},        {U'î', 'i'}, {U'ï', 'i'}, {U'ñ', 'n'}, {U'ò', 'o'}, {U'ó', 'o'},
    {U'ô', 'o'},        {U'ö', 'o'}, {U'ø', 'o'}, {U'ù', 'u'}, {U'ú', 'u'}, {U'û', 'u'},
    {U'ü', 'u'},        {U'ý', 'y'}, {U'ÿ', 'y'},
};

// The code point that starts at `text[at]`, and how many bytes it takes;
// a byte that starts no well-formed character is one of its own, none.
std::pair<std::optional<char32_t>, std::size_t> decodeAt(std::string_view text, std::size_t at) {
    // char may be signed; without the cast, bytes from 0x80 up could compare as negative numbers.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t point = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so they start no character. For the bytes C3
    // A9, the lead gives 3, and 3 * 64 + 0x29 is 0xE9, the letter é.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return {std::nullopt, 1};
    }
    // A character cut short by the end of the text counts as a single bad byte. Stepping one byte
    // at a time after a failure lets the decoding pick up again at the next good character.
    if (at + length > text.size()) return {std::nullopt, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return {std::nullopt, 1};
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    return {point, length};
}

std::string fileName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Silence comes first: at 0 percent the note says the sound is off even when `broughtBack` is
// true.
std::string volumeNote(int percent, bool broughtBack) {
    if (percent <= 0) return "sound off (Ctrl+M brings it back)";
    if (broughtBack) return "sound on";
    return "volume " + std::to_string(percent) + " %";
}

// An empty path means that nothing was saved and `problem` says why. With a path, `problem`
// concerns the larger picture alone.
std::vector<std::string> screenshotNote(const SavedShot& shot) {
    if (shot.path.empty()) return {"no screenshot: " + shot.problem};
    std::vector<std::string> lines{"screenshot saved in " + folderOf(shot.path),
                                   fileName(shot.path)};
    if (!shot.largerPath.empty()) lines.push_back(fileName(shot.largerPath));
    if (!shot.problem.empty()) lines.push_back("no larger one: " + shot.problem);
    return lines;
}

// The same outcomes as screenshotNote on a single line, without the folder.
std::string screenshotTitle(const SavedShot& shot) {
    if (shot.path.empty()) return "no screenshot: " + shot.problem;
    std::string title = "screenshot saved: " + fileName(shot.path);
    if (!shot.largerPath.empty()) title += " and " + fileName(shot.largerPath);
    if (!shot.problem.empty()) title += "; no larger one: " + shot.problem;
    return title;
}

// Gives one byte for each character, so the length of the result is its width in columns; wrapping
// has to come after this. Control characters, bad bytes and characters without a row in the table
// become '?'.
std::string pcText(std::string_view text) {
    std::string pc;
    pc.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [point, length] = decodeAt(text, at);
        at += length;
        char code = '?';
        if (point && *point >= 0x20 && *point < 0x7F) {
            code = static_cast<char>(*point);
        } else if (point) {
            for (const PcCharacter& character : kPcCharacters) {
                if (character.unicode == *point) code = character.code;
            }
        }
        pc += code;
    }
    return pc;
}

// Each row holds at most `columns` characters; no columns give no rows. With 10 columns "saved in
// shots" becomes "saved in" and "shots"; with 8, "shots/pictures" breaks after the slash.
std::vector<std::string> wrapNote(std::string_view text, int columns) {
    std::vector<std::string> rows;
    if (columns <= 0) return rows;
    const auto width = static_cast<std::size_t>(columns);
    while (!text.empty()) {
        if (text.size() <= width) {
            rows.emplace_back(text);
            break;
        }
        // The last break that leaves the row within its width: at a space
        // (dropped) or after a slash that does not start the text (kept).
        std::size_t end = width;
        std::size_t next = width;
        // Starting at `width` itself is within bounds because the text is longer than that, and it
        // lets a space just after a full row serve as the break.
        for (std::size_t i = width; i > 0; --i) {
            if (text[i] == ' ') {
                end = i;
                next = i + 1;
                break;
            }
            if (i > 1 && text[i - 1] == '/') {
                end = next = i;
                break;
            }
        }
        std::string_view row = text.substr(0, end);
        while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
        rows.emplace_back(row);
        text.remove_prefix(next);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return rows;
}

NotesLayout layoutNotes(ViewRect picture, const std::vector<std::string>& notes) {
    NotesLayout layout;
    // One unit for every one and a half game screen widths, rounded down: a picture three screens
    // wide gets unit 2.
    layout.unit = std::max(1, picture.width / (3 * kScreenWidth / 2));
    const int unit = layout.unit;
    layout.rowHeight = kRowHeight * unit;
    const int columns = (picture.width - 2 * (kSide + kPadding) * unit) / (8 * unit);
    // Keeps the box within the top third of the picture, though one row is always allowed. At unit
    // 1 and height 200 this is (66 - 6 + 2) / 10 = 6 rows, a box 64 pixels high.
    const int mostRows =
        std::max(1, (picture.height / 3 - 2 * kPadding * unit + kRowGap * unit) / layout.rowHeight);
    for (const std::string& note : notes) {
        for (std::string& row : wrapNote(pcText(note), columns)) {
            // This leaves the inner loop alone, but the count stays at the limit, so later notes
            // add nothing: the rows at the end are the ones dropped.
            if (static_cast<int>(layout.rows.size()) == mostRows) break;
            layout.rows.push_back(std::move(row));
        }
    }
    // With no notes, or a picture too narrow for one column, the box is not worked out; drawNotes
    // tests the rows before it uses the box.
    if (layout.rows.empty()) return layout;
    std::size_t longest = 0;
    for (const std::string& row : layout.rows) longest = std::max(longest, row.size());
    const int width = (static_cast<int>(longest) * 8 + 2 * kPadding) * unit;
    const int height =
        (static_cast<int>(layout.rows.size()) * kRowHeight - kRowGap + 2 * kPadding) * unit;
    layout.box =
        ViewRect{picture.x + (picture.width - width) / 2, picture.y + kTop * unit, width, height};
    layout.textX = layout.box.x + kPadding * unit;
    layout.textY = layout.box.y + kPadding * unit;
    return layout;
}

void drawNotes(OverlayCanvas& canvas, const NotesLayout& layout) {
    if (layout.rows.empty()) return;
    const ViewRect& box = layout.box;
    const int frame = kFrame * layout.unit;
    // The whole box is filled first and its inside painted over, which leaves the frame.
    canvas.fill(box, kFrameColour);
    canvas.fill(
        ViewRect{box.x + frame, box.y + frame, box.width - 2 * frame, box.height - 2 * frame},
        kBoxColour);
    int y = layout.textY;
    for (const std::string& row : layout.rows) {
        drawText(canvas, layout.textX, y, layout.unit, row, kTextColour);
        y += layout.rowHeight;
    }
}

// Returns whether the line changed, so a caller can pass the same state again and see that there
// is nothing new. An empty state adds no line.
bool PictureNotes::setState(std::string_view state) {
    if (state == state_) return false;
    state_ = state;
    return true;
}

// A new note replaces the one of its kind and goes to the end with its full time ahead of it, so
// repeated notes of a kind do not pile up.
void PictureNotes::show(Kind kind, std::vector<std::string> lines, std::uint64_t nowNanos) {
    std::erase_if(notes_, [kind](const Note& note) { return note.kind == kind; });
    notes_.push_back(Note{kind, std::move(lines), nowNanos + kLapseNanos});
}

// A note ends at the very moment of its end time. Returns whether any were removed; the state line
// does not lapse.
bool PictureNotes::lapse(std::uint64_t nowNanos) {
    return std::erase_if(notes_,
                         [nowNanos](const Note& note) { return nowNanos >= note.endsNanos; }) > 0;
}

std::vector<std::string> PictureNotes::lines() const {
    std::vector<std::string> lines;
    if (!state_.empty()) lines.push_back(state_);
    for (const Note& note : notes_) lines.insert(lines.end(), note.lines.begin(), note.lines.end());
    return lines;
}

// The layout is worked out afresh at each drawing, so it follows a picture that changes size.
void NotesOver::draw(OverlayCanvas& canvas) {
    if (under_ != nullptr) under_->draw(canvas);
    drawNotes(canvas, layoutNotes(canvas.picture(), notes_));
}

// Call once for each picture shown, with times that never go back, since the subtraction is
// unsigned. Pictures every 20 ms from 0 count 50 by 980 ms; the one at 1000 ms sets "50 fps" and
// is itself the first of the next second.
void FrameRate::presented(std::uint64_t nowNanos) {
    constexpr std::uint64_t kSecond = 1'000'000'000;
    if (!started_) {
        started_ = true;
        secondStartNanos_ = nowNanos;
    }
    if (nowNanos - secondStartNanos_ >= kSecond) {
        // The pictures of the second that ended; a gap of seconds without
        // one counts them as none.
        const std::uint64_t seconds = (nowNanos - secondStartNanos_) / kSecond;
        text_ = std::to_string(seconds == 1 ? count_ : 0) + " fps";
        // Moves on by whole seconds rather than to `nowNanos`, so late pictures do not shift the
        // seconds. After a gap from 0 to 3.5 s the text is "0 fps" and the new second starts at 3
        // s.
        secondStartNanos_ += seconds * kSecond;
        count_ = 0;
    }
    ++count_;
}

// Uses the scale and padding of the notes but draws no frame, and sets the box against the
// picture's right side. "50 fps" takes 6 * 8 + 6 = 54 units across and 14 down.
void CornerText::draw(OverlayCanvas& canvas) {
    if (under_ != nullptr) under_->draw(canvas);
    if (text_.empty()) return;
    const ViewRect picture = canvas.picture();
    const int unit = std::max(1, picture.width / (3 * kScreenWidth / 2));
    const int width = (static_cast<int>(text_.size()) * 8 + 2 * kPadding) * unit;
    const int height = (8 + 2 * kPadding) * unit;
    const ViewRect box{picture.x + picture.width - width - kSide * unit, picture.y + kTop * unit,
                       width, height};
    canvas.fill(box, kBoxColour);
    drawText(canvas, box.x + kPadding * unit, box.y + kPadding * unit, unit, text_, kTextColour);
}

}  // namespace plix::desktop
