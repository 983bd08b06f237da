/*
 * Splits a command into words by quoting rules like those of a POSIX shell, but expands no
 * variables or wildcards. One pass gathers characters in `word`, and a blank outside quotes closes
 * it. The result is either at least one word or a string saying what is wrong.
 */
#include "bot/command_words.hpp"

namespace plix::bot {

std::variant<std::vector<std::string>, std::string> commandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun (an empty '' is a word too)
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (i < command.size()) {
        const char c = command[i];
        if (blank(c)) {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no certain content, so it is emptied before reuse.
            word.clear();
            inWord = false;
            ++i;
        } else if (c == '\'') {
            const std::size_t close = command.find('\'', i + 1);
            if (close == std::string_view::npos) return std::string("a ' quote is not closed");
            // Appended and not pushed, so that touching pieces join: a'b c'd is the one word "ab
            // cd".
            word.append(command.substr(i + 1, close - i - 1));
            inWord = true;
            i = close + 1;
        } else if (c == '"') {
            ++i;
            for (;;) {
                if (i == command.size()) return std::string("a \" quote is not closed");
                const char d = command[i];
                if (d == '"') break;
                // Before other characters the backslash itself is kept: "a\b" in double quotes
                // gives all three characters.
                if (d == '\\' && i + 1 < command.size()) {
                    const char next = command[i + 1];
                    if (next == '\n') {
                        i += 2;
                        continue;
                    }
                    if (next == '$' || next == '`' || next == '"' || next == '\\') {
                        word += next;
                        i += 2;
                        continue;
                    }
                }
                word += d;
                ++i;
            }
            inWord = true;
            ++i;
        } else if (c == '\\') {
            if (i + 1 == command.size()) return std::string("a \\ ends the command");
            // A backslash and newline vanish together and begin no word.
            if (command[i + 1] != '\n') {
                word += command[i + 1];
                inWord = true;
            }
            i += 2;
        } else {
            word += c;
            inWord = true;
            ++i;
        }
    }
    // The last word has no blank after it to close it.
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) return std::string("the command has no word");
    return words;
}

}  // namespace plix::bot
