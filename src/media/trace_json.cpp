#include "media/trace_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace plix {

namespace {

// A line is written straight into room sized beforehand for the longest line
// its parts can make, so that no byte is checked for room.

// The most characters a number takes: "-9223372036854775808", or the largest
// tick, "18446744073709551615".
constexpr std::size_t kNumberRoom = 20;
// The round's line has the most fixed characters and the most numbers.
constexpr std::size_t kFixedRoom =
    sizeof "{\"ev\":\"round\",\"tick\":,\"round\":,\"level\":,\"wall\":,\"seed\":,\"ms\":}\n" - 1;
constexpr std::size_t kMostNumbers = 6;

// The most characters a text of `size` bytes takes as a JSON string literal:
// every byte escaped as \u00XX, and the quotes.
constexpr std::size_t jsonRoom(std::size_t size) {
    return 6 * size + 2;
}

// A fixed part of a line.
template <std::size_t N>
char* put(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

// A number in decimal; `out` has kNumberRoom characters of room.
template <class Number>
char* putNumber(char* out, Number number) {
    return std::to_chars(out, out + kNumberRoom, number).ptr;
}

// The bytes a JSON string literal holds as they are: printable ASCII but
// the quote and the backslash.
constexpr std::array<bool, 256> kStandsForItself = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// `text` as a JSON string literal, quotes included (trace_json.hpp); `out`
// has jsonRoom(text.size()) characters of room.
char* putJsonString(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (kStandsForItself[c]) [[likely]] {
            *out++ = byte;
        } else if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = byte;
        } else {
            out = put(out, "\\u00");
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 0xF];
        }
    }
    *out++ = '"';
    return out;
}

// The text an event of `event.kind` carries, if any.
std::string_view textOf(const TraceEvent& event) {
    switch (event.kind) {
        case TraceKind::Play:
            return event.music;
        case TraceKind::Fatal:
            return event.message;
        default:
            return {};
    }
}

}  // namespace

std::string_view TraceJson::line(const TraceEvent& event) {
    const std::size_t room =
        kFixedRoom + kMostNumbers * kNumberRoom + jsonRoom(textOf(event).size());
    // The buffer keeps the room of the longest line so far.
    if (line_.size() < room) line_.resize(std::max(room, 2 * line_.size()));
    char* const start = line_.data();
    char* out = start;
    switch (event.kind) {
        case TraceKind::Play:
            out = put(out, "{\"ev\":\"play\",\"tick\":");
            out = putNumber(out, event.tick);
            out = put(out, ",\"s\":");
            out = putJsonString(out, event.music);
            break;
        case TraceKind::Start:
            out = put(out, "{\"ev\":\"start\",\"tick\":");
            out = putNumber(out, event.tick);
            break;
        case TraceKind::Round:
            out = put(out, "{\"ev\":\"round\",\"tick\":");
            out = putNumber(out, event.tick);
            out = put(out, ",\"round\":");
            out = putNumber(out, event.round);
            out = put(out, ",\"level\":");
            out = putNumber(out, event.level);
            out = put(out, ",\"wall\":");
            out = putNumber(out, event.wall);
            out = put(out, ",\"seed\":");
            out = putNumber(out, event.seed);
            break;
        case TraceKind::Crash:
            out = put(out, "{\"ev\":\"crash\",\"tick\":");
            out = putNumber(out, event.tick);
            out = put(out, ",\"racer\":");
            out = putNumber(out, event.racer);
            out = put(out, ",\"col\":");
            out = putNumber(out, event.column);
            out = put(out, ",\"row\":");
            out = putNumber(out, event.row);
            break;
        case TraceKind::Idle:
            out = put(out, "{\"ev\":\"idle\",\"tick\":");
            out = putNumber(out, event.tick);
            break;
        case TraceKind::Fatal:
            out = put(out, "{\"ev\":\"fatal\",\"tick\":");
            out = putNumber(out, event.tick);
            out = put(out, ",\"msg\":");
            out = putJsonString(out, event.message);
            break;
        case TraceKind::End:
            out = put(out, "{\"ev\":\"end\",\"tick\":");
            out = putNumber(out, event.tick);
            break;
    }
    if (event.millis >= 0) {
        out = put(out, ",\"ms\":");
        out = putNumber(out, event.millis);
    }
    out = put(out, "}\n");
    return {start, static_cast<std::size_t>(out - start)};
}

}  // namespace plix
