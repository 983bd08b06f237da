// A command line split into words by the shell's quoting rules, so that a
// bot's command runs without a shell: blanks (space, tab, newline) separate
// words; '...' keeps everything inside as it stands; "..." keeps everything
// but a backslash before $ ` " \ or a newline; a backslash outside quotes
// keeps the next character (and before a newline joins the lines). Nothing
// is expanded: no variables, no ~, no patterns, no pipelines.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plix::bot {

// The words, or one line saying what is wrong (an unclosed quote, no word).
std::variant<std::vector<std::string>, std::string> commandWords(std::string_view command);

}  // namespace plix::bot
