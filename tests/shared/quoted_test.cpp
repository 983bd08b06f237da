#include "shared/quoted.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace plix {
namespace {

TEST(Quoted, ShowsOnlyPrintableTextAndCutsItShort) {
    const std::string sixty(60, 'x');
    struct Case {
        std::string text;
        std::size_t longest;
        std::string shown;
    };
    const Case cases[] = {
        {"", kQuotedBytes, "''"},
        {"Space", kQuotedBytes, "'Space'"},
        {std::string("\0\x1f\x7f\x80\xff", 5), kQuotedBytes, "'\\x00\\x1f\\x7f\\x80\\xff'"},
        {"a\\x41 ~", kQuotedBytes, "'a\\\\x41 ~'"},  // a backslash cannot pass for an escape
        {sixty, kQuotedBytes, "'" + sixty + "'"},
        {sixty + "yz", kQuotedBytes, "'" + sixty + "'..."},
        {"\x1b\x1b\x1b", 2, "'\\x1b\\x1b'..."},  // cut before escaping, never inside \xHH
        {std::string(4096, 'p'), kQuotedPathBytes, "'" + std::string(4096, 'p') + "'"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoted(c.text, c.longest), c.shown) << c.shown;
}

// A file's name from outside (a key script's, a recording's, a settings
// file's) cannot steer the terminal or break the line, and is never cut.
TEST(FileLineMessage, QuotesTheFileNameWhole) {
    const std::string longName = "/tmp/" + std::string(200, 'n') + ".keys";
    struct Case {
        std::string name;
        std::uint64_t line;
        std::string shown;
    };
    const Case cases[] = {
        {"keys.txt", 3, "'keys.txt':3: bad"},
        {"keys.txt", 0, "'keys.txt': bad"},
        {"\x1b]0;pwned\x07\nplix3d: fine", 12, "'\\x1b]0;pwned\\x07\\x0aplix3d: fine':12: bad"},
        {longName, 1, "'" + longName + "':1: bad"},
    };
    for (const Case& c : cases) EXPECT_EQ(fileLineMessage(c.name, c.line, "bad"), c.shown);
}

}  // namespace
}  // namespace plix
