// The one rule by which the program cuts every text it reads into lines (key
// scripts, recordings, the settings file, the window's state), so that a file
// reads the same whatever system or editor wrote it:
//
// - a line ends at LF, at CR LF or at a lone CR; the last line needs no end;
// - a UTF-8 byte-order mark at the very start of the text is skipped;
// - blanks are spaces and tabs, and those at either end of a line are not
//   part of it (every other byte is kept, for the reader to judge);
// - a line holds at most `longestLine` bytes, counted without its end and
//   with its blanks.
//
// The text may come in pieces cut anywhere (a CR LF split between two pieces
// is one line end); only a line cut by the end of a piece is held as text,
// and never more than `longestLine` bytes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace plix {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// `text` without the blanks at either end.
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One line of a text as a reader gets it.
struct TextLine {
    std::string_view text;     // without its end and its outer blanks
    std::uint64_t number = 0;  // from 1
    bool ended = true;         // false for a last line that stops without an end
    bool tooLong = false;      // over the limit: `text` is empty, the line is skipped

    // A line that says nothing: empty, blanks only, or a '#' comment.
    bool isBlankOrComment() const { return text.empty() || text.front() == '#'; }
};

class TextLines {
  public:
    explicit TextLines(std::size_t longestLine = std::numeric_limits<std::size_t>::max())
        : longestLine_(longestLine) {}

    // Cuts the next `piece` of the text into lines and hands each whole line
    // to `take(const TextLine&)`, in order; a line over the limit is handed
    // on once, as soon as it passes the limit, and its rest is skipped. False
    // once `take` returned false: the reader wants no more lines.
    template <typename Take>
    bool read(std::string_view piece, Take&& take);
    // The end of the text: hands on a last line that has no end.
    template <typename Take>
    bool finish(Take&& take);

    // The number of the last line handed on.
    std::uint64_t lineNumber() const { return number_; }

  private:
    template <typename Take>
    bool handOn(std::string_view raw, bool ended, Take& take);

    std::size_t longestLine_;
    std::uint64_t number_ = 0;
    std::string partial_;               // a line cut by the end of a piece
    bool afterCarriageReturn_ = false;  // a LF next ends nothing: it is part of a CR LF
    bool skippingLongLine_ = false;     // the rest of a line handed on as too long
    bool stopped_ = false;
};

template <typename Take>
bool TextLines::read(std::string_view piece, Take&& take) {
    while (!piece.empty() && !stopped_) {
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (piece.front() == '\n') {
                piece.remove_prefix(1);
                continue;
            }
        }
        std::size_t end = 0;
        while (end < piece.size() && piece[end] != '\n' && piece[end] != '\r') ++end;
        const std::string_view part = piece.substr(0, end);
        const bool atEnd = end < piece.size();
        if (atEnd) {
            afterCarriageReturn_ = piece[end] == '\r';
            piece.remove_prefix(end + 1);
        } else {
            piece = {};
        }
        if (skippingLongLine_) {
            skippingLongLine_ = !atEnd;
            continue;
        }
        if (partial_.size() + part.size() > longestLine_) {
            partial_.clear();
            skippingLongLine_ = !atEnd;
            ++number_;
            TextLine line;
            line.number = number_;
            line.tooLong = true;
            if (!take(static_cast<const TextLine&>(line))) stopped_ = true;
            continue;
        }
        if (!atEnd) {
            partial_ += part;
            break;
        }
        if (partial_.empty()) {
            handOn(part, true, take);
        } else {
            partial_ += part;
            handOn(partial_, true, take);
            partial_.clear();
        }
    }
    return !stopped_;
}

template <typename Take>
bool TextLines::finish(Take&& take) {
    if (!stopped_ && !partial_.empty()) {
        const std::string last = std::move(partial_);
        partial_.clear();
        handOn(last, false, take);
    }
    return !stopped_;
}

template <typename Take>
bool TextLines::handOn(std::string_view raw, bool ended, Take& take) {
    ++number_;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (number_ == 1 && raw.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        raw.remove_prefix(kByteOrderMark.size());
    }
    TextLine line;
    line.text = trimBlanks(raw);
    line.number = number_;
    line.ended = ended;
    if (!take(static_cast<const TextLine&>(line))) stopped_ = true;
    return !stopped_;
}

// Hands every line of a whole text to `take`, as TextLines does; false when
// `take` stopped the reading.
template <typename Take>
bool forEachLine(std::string_view text, std::size_t longestLine, Take&& take) {
    TextLines lines(longestLine);
    return lines.read(text, take) && lines.finish(take);
}

}  // namespace plix
