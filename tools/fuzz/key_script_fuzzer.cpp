// Fuzzes the key-script parser with any text. A script is either refused
// with a message naming one of its lines, or parsed into lines that are in
// time order and name real keys; a parsed script written out again in its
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
    std::size_t lineCount = 1;
    for (const char c : text) lineCount += c == '\n' ? 1 : 0;

    const ParsedKeyScript parsed = parseKeyScript(text);
    if (const auto* error = std::get_if<KeyScriptError>(&parsed)) {
        require(error->lineNumber >= 1 && static_cast<std::size_t>(error->lineNumber) <= lineCount);
        require(!error->message.empty());
        return 0;
    }
    const KeyScript& script = std::get<KeyScript>(parsed);
    std::optional<std::uint64_t> lastTick;
    std::optional<std::uint64_t> lastPlays;
    int lastLine = 0;
    for (const KeyLine& line : script.lines) {
        require(line.lineNumber > lastLine);
        require(static_cast<std::size_t>(line.lineNumber) <= lineCount);
        lastLine = line.lineNumber;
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
    }
    return 0;
}
