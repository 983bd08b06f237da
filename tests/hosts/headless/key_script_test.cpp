#include "hosts/headless/key_script.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "machine/clock.hpp"
#include "support/line_end_variants.hpp"

namespace plix {
namespace {

using namespace std::literals;

// A refused script is a non-fatal failure here and comes back empty, so a caller that indexes into
// lines must first ASSERT on their number.
KeyScript parsed(std::string_view text) {
    ParsedKeyScript result = parseKeyScript(text);
    if (const auto* error = std::get_if<KeyScriptError>(&result)) {
        ADD_FAILURE() << "line " << error->lineNumber << ": " << error->message;
        return {};
    }
    return std::get<KeyScript>(std::move(result));
}

// Of the eleven lines of text seven are kept; two comments, an empty line and one of blanks fall
// away. The last line has no line end and still counts.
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
        "99999999999 F12\n"
        "9007199254740992 z");  // the latest tick a script may name
    ASSERT_EQ(script.lines.size(), 7u);

    const KeyLine& first = script.lines[0];
    EXPECT_EQ(first.when, KeyLine::When::Tick);
    EXPECT_EQ(first.at, 0u);
    EXPECT_EQ(first.key, Key::character('2'));

    EXPECT_EQ(script.lines[1].when, KeyLine::When::AfterPlays);
    EXPECT_EQ(script.lines[1].key, Key::character(' '));
    EXPECT_EQ(script.lines[2].key, Key::extended(82));
    // Two lines may share a tick: this one and the next are both at 1200.
    EXPECT_EQ(script.lines[2].at, 1200u);
    EXPECT_EQ(script.lines[3].key, Key::character('#'));  // a key, not a comment
    EXPECT_TRUE(script.lines[4].isBreak);
    EXPECT_EQ(script.lines[4].at, 7u);
    EXPECT_EQ(script.lines[5].key, Key::extended(134));
    // This tick does not fit in 32 bits, so a narrower field or parse would show up here.
    EXPECT_EQ(script.lines[5].at, 99999999999u);
    EXPECT_EQ(script.lines[6].at, kLatestScriptTick);
}

TEST(KeyScript, TicksAndPlayCountsEachRunForwardOnTheirOwn) {
    // A tick line may follow a larger @N and the other way round; only each
    // kind among itself must not go back.
    const KeyScript mixed = parsed("100 a\n@500 b\n200 c\n@500 d\n@600 e\n300 f\n");
    // Taken apart, the ticks run 100, 200, 300 and the play counts 500, 500, 600. The repeated 500
    // shows that equal values are in order.
    EXPECT_EQ(mixed.lines.size(), 6u);
}

// Line numbers count from 1 and include blank and comment lines, as an editor shows them. The text
// is a view with its own length so that it can hold a zero byte.
struct BadScript {
    std::string_view text;
    std::uint64_t lineNumber;
    std::string_view message;
};

TEST(KeyScript, NamesTheLineOfEveryFault) {
    // Messages are compared whole, so any change of wording has to be made here too. Twenty nines
    // overflow 64 bits and are reported as no number at all, while 18446744073709551615 still fits
    // and is refused for being past the limit. A backslash in the script is shown doubled, which
    // keeps a typed \x41 apart from an escaped byte. Some literals are split in two because a hex
    // escape would otherwise swallow a following letter or digit, such as the a after \xb1.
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
        // Past 2^53 a tick would take the clock where its arithmetic fails.
        {"0 1\n18446744073709551615 Space\n@200 Space", 2,
         "tick 18446744073709551615 is past 9007199254740992 (2^53), the latest tick a script "
         "may name"},
        {"9007199254740993 a", 1,
         "tick 9007199254740993 is past 9007199254740992 (2^53), the latest tick a script may "
         "name"},
        // What the script holds is shown, never let loose on the terminal.
        {"10 \x1b]0;owned\x07", 1, "'\\x1b]0;owned\\x07' is not a key name"},
        {"10 a\0b"sv, 1, "'a\\x00b' is not a key name"},
        {"10 \\x41", 1, "'\\\\x41' is not a key name"},
        {"10 Espa\xc3\xb1"
         "a",
         1, "'Espa\\xc3\\xb1a' is not a key name"},
        {"0 a\n\xEF\xBB\xBF"
         "5 b",
         2,  // a byte-order mark is skipped only at the start
         "'\\xef\\xbb\\xbf5' is neither a tick (a whole number) nor @N (after the N-th Play)"},
        {"10 LongLongLongLongLongLongLongLongLongLongLongLongLongLongLongLongLongLongLong", 1,
         "'LongLongLongLongLongLongLongLongLongLongLongLongLongLongLong'... is not a key name"},
    };
    for (const BadScript& bad : cases) {
        const ParsedKeyScript result = parseKeyScript(bad.text);
        const auto* error = std::get_if<KeyScriptError>(&result);
        // The pointer is read just below, so a script wrongly accepted has to end the test here.
        ASSERT_NE(error, nullptr) << "accepted: " << bad.text;
        EXPECT_EQ(error->lineNumber, bad.lineNumber) << bad.text;
        EXPECT_EQ(error->message, bad.message) << bad.text;
    }
}

TEST(KeyScript, AByteOrderMarkAtTheStartIsSkipped) {
    const KeyScript script = parsed(
        "\xEF\xBB\xBF"
        "0 a\r\n5 b\r\n");
    ASSERT_EQ(script.lines.size(), 2u);
    EXPECT_EQ(script.lines[0].key, Key::character('a'));
    // The mark alone counts as no text: the result is an empty script, not a line with a bad tick.
    EXPECT_TRUE(parsed("\xEF\xBB\xBF").lines.empty());
    EXPECT_TRUE(parsed("\xEF\xBB\xBF# only a comment\n").lines.empty());
}

// The outcome of a parse, as one line to compare.
std::string outcome(const ParsedKeyScript& result) {
    if (const auto* error = std::get_if<KeyScriptError>(&result)) {
        return "line " + std::to_string(error->lineNumber) + ": " + error->message;
    }
    // Each line becomes its tick or @count, then the key name or B for Break, then a semicolon: "0
    // a" gives "0a;" and "@2 Break" gives "@2B;". An empty script gives an empty string.
    std::string events;
    for (const KeyLine& line : std::get<KeyScript>(result).lines) {
        events += (line.when == KeyLine::When::Tick ? "" : "@") + std::to_string(line.at) +
                  (line.isBreak ? "B" : keyName(line.key)) + ";";
    }
    return events;
}

TEST(KeyScript, PiecesCutAnywhereReadAsTheWholeText) {
    // Cuts fall inside the byte-order mark, inside CR LF, inside names and
    // numbers, and in front of the line that is too long or bad.
    const std::string_view scripts[] = {
        "\xEF\xBB\xBF"
        "0 a\r\n# note\r\n\r\n@3 Break\r\n120 PgDn\n@3 F12",
        "0 a\n5 b\n0123456789 c\n",
        "0 a\n5 Frob\n6 b\n",
    };
    const KeyScriptLimits limits{64, 12};
    for (const std::string_view text : scripts) {
        const std::string whole = outcome(parseKeyScript(text, limits));
        // Sizes run from single bytes up to the whole text in one piece, so each position in the
        // text is a cut for at least one size, the start and end aside.
        for (std::size_t size = 1; size <= text.size(); ++size) {
            KeyScriptReader reader(limits);
            // The body moves on only after a piece was taken. When read returns false the loop
            // ends early, and finish must still give the error that the whole text gives. The last
            // piece may be shorter, as substr stops at the end.
            for (std::size_t at = 0; at < text.size() && reader.read(text.substr(at, size));) {
                at += size;
            }
            EXPECT_EQ(outcome(reader.finish()), whole) << "pieces of " << size << ": " << text;
        }
    }
}

// Line ends, a byte-order mark and blanks change nothing a script says, nor
// the line a fault is reported on.
TEST(KeyScript, EveryWayOfWritingTheLinesReadsAlike) {
    const std::vector<std::string> good = {"# keys", "0 2", "", "@3 Space", "900 Ins"};
    const std::vector<std::string> bad = {"0 a", "# a note", "", "5 Frob", "6 b"};
    for (const auto& [lines, expected] : {std::pair{good, "02;@3Space;900Ins;"s},
                                          std::pair{bad, "line 4: 'Frob' is not a key name"s}}) {
        for (const testing::WrittenText& written : testing::writtenEveryWay(lines)) {
            EXPECT_EQ(outcome(parseKeyScript(written.text)), expected) << written.how;
        }
    }
}

// The text is an owned string because some cases are joined at run time, and a view of such a
// temporary would dangle. The outcomes are literals, so views will do.
struct LimitCase {
    std::string text;
    std::string_view outcome;
};

TEST(KeyScript, ScriptsAndLinesPastTheirLimitsAreRefused) {
    // Limits lowered to 24 bytes a script and 8 a line (its '\n' not counted).
    const std::string blanks(16, '\n');
    const LimitCase cases[] = {
        {"0 a    \r\n", "0a;"},
        {"0 a\n1 b      \n", "line 2: the line is longer than 8 bytes, the most a line may hold"},
        {"#23456789", "line 1: the line is longer than 8 bytes, the most a line may hold"},
        {"0 a\n" + blanks + "1 b\n", "0a;1b;"},  // 24 bytes
        {"0 a\n" + blanks + "1 b\n\n",
         "line 0: the script is larger than 24 bytes, the most a key script may hold"},
        // The first fault in the text is the one reported.
        {"0 Frob\n" + blanks + "\n\n\n", "line 1: 'Frob' is not a key name"},
        {"\n\n0 abcdefghij" + blanks,
         "line 3: the line is longer than 8 bytes, the most a line may hold"},
    };
    for (const LimitCase& c : cases) {
        EXPECT_EQ(outcome(parseKeyScript(c.text, {24, 8})), c.outcome) << c.text;
    }

    // The real limits: 1024 bytes a line, 64 MiB a script.
    const std::string longest = "0 a" + std::string(1021, ' ');
    // 3 + 1021 = 1024 bytes, the longest line allowed; the next check adds a single space to go
    // over.
    EXPECT_EQ(outcome(parseKeyScript(longest)), "0a;");
    EXPECT_EQ(outcome(parseKeyScript(longest + " ")),
              "line 1: the line is longer than 1024 bytes, the most a line may hold");
    // Each piece is 1 + 1022 + 1 = 1024 bytes, so 65536 of them make exactly 67108864 bytes. All
    // must be taken, and the single byte after them must be refused. Comments are used so that no
    // key lines pile up in memory.
    const std::string kibibyte = "#" + std::string(1022, '-') + "\n";
    KeyScriptReader reader;
    for (int i = 0; i < 65536; ++i) ASSERT_TRUE(reader.read(kibibyte));
    EXPECT_FALSE(reader.read("\n"));
    EXPECT_EQ(outcome(reader.finish()),
              "line 0: the script is larger than 67108864 bytes (64 MiB), the most a key script "
              "may hold");
}

TEST(KeyScript, EmptyTextIsAnEmptyScript) {
    EXPECT_TRUE(parsed("").lines.empty());
    EXPECT_TRUE(parsed("\n\n# nothing\n").lines.empty());
}

// Script files in a scratch folder of their own.
class KeyScriptFileTest : public ::testing::Test {
  protected:
    // mkdtemp writes the chosen name over the X's, hence the writable string. The folder is stored
    // only after success, so a failed set-up leaves TearDown an empty path and nothing to delete.
    void SetUp() override {
        std::string name =
            (std::filesystem::temp_directory_path() / "plix_key_script_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    // The outcome of loading `file`, as one line to compare.
    static std::string loaded(const std::string& file, KeyScriptLimits limits = {}) {
        const auto result = loadKeyScript(file, limits);
        if (const auto* error = std::get_if<std::string>(&result)) return *error;
        // The script converts to a ParsedKeyScript on its way in, being one of that variant's
        // choices.
        return outcome(std::get<KeyScript>(result));
    }

    std::filesystem::path dir_;
};

TEST_F(KeyScriptFileTest, EachFaultNamesTheFileAndWhereItLies) {
    std::ofstream(path("good")) << "\xEF\xBB\xBF"
                                   "0 a\r\n@2 Break\r\n";
    std::ofstream(path("bad")) << "0 a\n# fine\n5 \x1b[2J\n";
    std::ofstream(path("large")) << "0 a" << std::string(24, '\n');
    std::filesystem::create_directory(path("folder"));
    const struct {
        std::string file;
        std::string outcome;
    } cases[] = {
        {path("good"), "0a;@2B;"},
        {path("bad"), "'" + path("bad") + "':3: '\\x1b[2J' is not a key name"},
        {path("large"), "'" + path("large") +
                            "': the script is larger than 24 bytes, the most a key "
                            "script may hold"},
        {path("missing"),
         "key script: cannot read '" + path("missing") + "': No such file or directory"},
        {path("folder"), "key script: cannot read '" + path("folder") + "': Is a directory"},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded(c.file, {24, 12}), c.outcome);
}

// A pipe that goes on and on is refused at the size limit: reading stops
// there instead of taking in all the writer has. `written` tells how far
// the writer got.
TEST_F(KeyScriptFileTest, AnEndlessPipeIsRefusedAtTheSizeLimit) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // The reader going away must end the writer's write, not the test.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    std::uint64_t written = 0;
    std::thread writer([&fifo, &written] {
        // Waits for the reader without blocking for ever should it not come.
        int fd = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        std::string comments;
        for (int i = 0; i < 1024; ++i) comments += "#" + std::string(1022, '-') + "\n";
        while (written < (std::uint64_t{1} << 31)) {
            const ssize_t n = ::write(fd, comments.data(), comments.size());
            if (n <= 0) break;
            written += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
    });
    const std::string result = loaded(fifo);
    writer.join();
    std::signal(SIGPIPE, oldHandler);
    EXPECT_EQ(result,
              "'" + fifo +
                  "': the script is larger than 67108864 bytes (64 MiB), the most a key script "
                  "may hold");
    EXPECT_LT(written, std::uint64_t{1} << 30);
}

// A device that never ends a line (a zero device, of our own making) is
// refused after its first kibibyte.
TEST_F(KeyScriptFileTest, AnEndlessDeviceIsRefusedAtItsFirstLine) {
    const std::string zero = path("zero");
    if (::mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    const int probe = ::open(zero.c_str(), O_RDONLY);
    if (probe < 0) GTEST_SKIP() << "device nodes do not open here: " << std::strerror(errno);
    ::close(probe);
    EXPECT_EQ(loaded(zero),
              "'" + zero + "':1: the line is longer than 1024 bytes, the most a line may hold");
}

}  // namespace
}  // namespace plix
