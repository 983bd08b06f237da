#include "shared/quoted.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace plix
