// The same lines written every way a text reaches the program: LF, CR LF and
// lone-CR line ends (mixed too), a UTF-8 byte-order mark, blanks around each
// line, no end after the last line. Every reader of a text must read each of
// them as it reads the plain LF form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plix::testing {

struct WrittenText {
    const char* how;
    std::string text;
};

inline std::vector<WrittenText> writtenEveryWay(const std::vector<std::string>& lines) {
    const auto joined = [&lines](std::string_view before, std::string_view after,
                                 const std::vector<std::string_view>& ends, bool lastEnded) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += before;
            text += lines[i];
            text += after;
            if (i + 1 < lines.size() || lastEnded) text += ends[i % ends.size()];
        }
        return text;
    };
    return {
        {"LF", joined("", "", {"\n"}, true)},
        {"CR LF", joined("", "", {"\r\n"}, true)},
        {"lone CR", joined("", "", {"\r"}, true)},
        {"mixed ends", joined("", "", {"\r\n", "\n", "\r"}, true)},
        {"no end after the last line", joined("", "", {"\n"}, false)},
        {"lone CR, no end after the last line", joined("", "", {"\r"}, false)},
        {"byte-order mark", "\xEF\xBB\xBF" + joined("", "", {"\n"}, true)},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF" + joined("", "", {"\r\n"}, true)},
        {"blanks around each line", joined(" \t ", "\t  ", {"\n"}, true)},
        {"blanks and lone CR", joined("  ", " \t", {"\r"}, true)},
    };
}

}  // namespace plix::testing
