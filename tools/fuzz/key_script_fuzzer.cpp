// Fuzzes the key-script parser with any text. A script is either refused
// with a printable message naming one of its lines, or parsed into lines
// that are in time order and name real keys; the text read in two pieces
// gives the same result, and a parsed script written out again in its
// plainest form parses to the very same events.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hosts/headless/key_script.hpp"
#include "machine/clock.hpp"
#include "machine/keyboard.hpp"

namespace plix {
namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

// The name the parser knows `key` by; every key it gives has one.
std::string scriptKeyName(Key key) {
    std::string name = plix::keyName(key);
    require(!name.empty());
    return name;
}

std::string writeOut(const KeyScript& script) {
    std::string text;
    for (const KeyLine& line : script.lines) {
        if (line.when == KeyLine::When::AfterPlays) text += '@';
        text += std::to_string(line.at);
        text += ' ';
        text += line.isBreak ? std::string("Break") : scriptKeyName(line.key);
        text += '\n';
    }
    return text;
}

bool sameEvents(const KeyLine& a, const KeyLine& b) {
    return a.when == b.when && a.at == b.at && a.isBreak == b.isBreak &&
           (a.isBreak || a.key == b.key);
}

}  // namespace
}  // namespace plix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plix;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // At most one line more than the text has line ends (a CR, a LF, or both).
    std::uint64_t lineCount = 1;
    for (const char c : text) lineCount += c == '\n' || c == '\r' ? 1 : 0;

    // Limits low enough for the fuzzer to reach: both must be kept.
    const KeyScriptLimits limits{512, 64};
    const ParsedKeyScript parsed = parseKeyScript(text, limits);
    // Read in two pieces cut anywhere, the text gives the same result.
    KeyScriptReader pieces(limits);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    if (pieces.read(text.substr(0, cut))) pieces.read(text.substr(cut));
    const ParsedKeyScript piecewise = pieces.finish();
    require(parsed.index() == piecewise.index());

    if (const auto* error = std::get_if<KeyScriptError>(&parsed)) {
        const auto& again = std::get<KeyScriptError>(piecewise);
        require(error->lineNumber == again.lineNumber && error->message == again.message);
        // Line 0 is the script as a whole: only a script over the size limit.
        require(error->lineNumber <= lineCount);
        require(error->lineNumber != 0 || size > limits.scriptBytes);
        require(!error->message.empty());
        // An error line shows only printable text, whatever the script held.
        for (const char c : error->message) require(c >= 0x20 && c < 0x7f);
        return 0;
    }
    const KeyScript& script = std::get<KeyScript>(parsed);
    require(std::get<KeyScript>(piecewise).lines.size() == script.lines.size());
    std::optional<std::uint64_t> lastTick;
    std::optional<std::uint64_t> lastPlays;
    for (const KeyLine& line : script.lines) {
        if (line.when == KeyLine::When::Tick) require(line.at <= kLatestScriptTick);
        std::optional<std::uint64_t>& last =
            line.when == KeyLine::When::Tick ? lastTick : lastPlays;
        require(!last || line.at >= *last);
        last = line.at;
    }

    const ParsedKeyScript again = parseKeyScript(writeOut(script));
    const auto* reparsed = std::get_if<KeyScript>(&again);
    require(reparsed != nullptr && reparsed->lines.size() == script.lines.size());
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        require(sameEvents(script.lines[i], reparsed->lines[i]));
        require(sameEvents(script.lines[i], std::get<KeyScript>(piecewise).lines[i]));
    }
    return 0;
}
