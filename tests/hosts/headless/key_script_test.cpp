#include "hosts/headless/key_script.hpp"

#include <gtest/gtest.h>

namespace plix {
namespace {

KeyScript parsed(std::string_view text) {
    ParsedKeyScript result = parseKeyScript(text);
    if (const auto* error = std::get_if<KeyScriptError>(&result)) {
        ADD_FAILURE() << "line " << error->lineNumber << ": " << error->message;
        return {};
    }
    return std::get<KeyScript>(std::move(result));
}

TEST(KeyScript, ReadsTicksPlayCountsKeysAndBreakSkippingCommentsAndBlanks) {
    const KeyScript script = parsed(
        "# a comment\n"
        "\n"
        "0 2\n"
        "   \t\n"
        "  # an indented comment\n"
        "@0 Space\r\n"
        "1200\tIns\n"
        "1200 #\n"
        "@7   Break  \n"
        "99999999999 F12");
    ASSERT_EQ(script.lines.size(), 6u);

    const KeyLine& first = script.lines[0];
    EXPECT_EQ(first.when, KeyLine::When::Tick);
    EXPECT_EQ(first.at, 0u);
    EXPECT_EQ(first.key, Key::character('2'));
    EXPECT_EQ(first.lineNumber, 3);

    EXPECT_EQ(script.lines[1].when, KeyLine::When::AfterPlays);
    EXPECT_EQ(script.lines[1].key, Key::character(' '));
    EXPECT_EQ(script.lines[2].key, Key::extended(82));
    EXPECT_EQ(script.lines[2].at, 1200u);
    EXPECT_EQ(script.lines[3].key, Key::character('#'));  // a key, not a comment
    EXPECT_TRUE(script.lines[4].isBreak);
    EXPECT_EQ(script.lines[4].at, 7u);
    EXPECT_EQ(script.lines[4].lineNumber, 9);
    EXPECT_EQ(script.lines[5].key, Key::extended(134));
    EXPECT_EQ(script.lines[5].at, 99999999999u);
}

TEST(KeyScript, TicksAndPlayCountsEachRunForwardOnTheirOwn) {
    // A tick line may follow a larger @N and the other way round; only each
    // kind among itself must not go back.
    const KeyScript mixed = parsed("100 a\n@500 b\n200 c\n@500 d\n@600 e\n300 f\n");
    EXPECT_EQ(mixed.lines.size(), 6u);
}

struct BadScript {
    std::string_view text;
    int lineNumber;
    std::string_view message;
};

TEST(KeyScript, NamesTheLineOfEveryFault) {
    const BadScript cases[] = {
        {"100", 1, "expected WHEN KEY, for example '120 Space' or '@3 1', not '100'"},
        {"# c\n\n100 a b", 3, "expected one key after '100', not 'a b'"},
        {"x a", 1, "'x' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"-5 a", 1, "'-5' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"+5 a", 1, "'+5' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"@ a", 1, "'@' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"@@1 a", 1, "'@@1' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"99999999999999999999 a", 1,
         "'99999999999999999999' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"10 a\n20 Insert", 2, "'Insert' is not a key name"},
        {"10 space", 1, "'space' is not a key name"},
        {"10 F13", 1, "'F13' is not a key name"},
        {"10 a\n20 b\n\n15 c", 4,
         "tick 15 comes after tick 20 above it; lines must be in time order"},
        {"@5 a\n@4 b", 2, "@4 comes after @5 above it; lines must be in time order"},
        {"@5 a\r\n1 b\r\n@4 b", 3, "@4 comes after @5 above it; lines must be in time order"},
    };
    for (const BadScript& bad : cases) {
        const ParsedKeyScript result = parseKeyScript(bad.text);
        const auto* error = std::get_if<KeyScriptError>(&result);
        ASSERT_NE(error, nullptr) << "accepted: " << bad.text;
        EXPECT_EQ(error->lineNumber, bad.lineNumber) << bad.text;
        EXPECT_EQ(error->message, bad.message) << bad.text;
    }
}

TEST(KeyScript, EmptyTextIsAnEmptyScript) {
    EXPECT_TRUE(parsed("").lines.empty());
    EXPECT_TRUE(parsed("\n\n# nothing\n").lines.empty());
}

}  // namespace
}  // namespace plix
