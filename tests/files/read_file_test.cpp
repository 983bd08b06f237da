// The one reader: a file in pieces, or whole up to a limit that no file, and
// no device that never ends, gets past.
#include "files/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <variant>
#include <vector>

#include "support/scratch_folder.hpp"

namespace plix {
namespace {

using testing::ScratchFolder;

// The file's bytes 0, 1, 2 ... 250, 0, 1 ...: a piece out of place shows.
std::string counting(std::size_t size) {
    std::string text(size, '\0');
    // The run length 251 does not divide the usual power-of-two buffer sizes, so equal-sized
    // pieces start on different values: the piece at 65536 starts with 25, since 65536 = 261 x 251
    // + 25. With a run of 256, pieces of 64 KiB would all look alike and a swapped pair would
    // pass.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i % 251);
    return text;
}

TEST(ReadFileInPieces, HandsOnTheWholeFileUntilTakeStops) {
    const ScratchFolder folder;
    const std::string text = counting(200 * 1024);
    folder.write("big", text);
    std::string got;
    std::size_t pieces = 0;
    EXPECT_EQ(readFileInPieces(folder / "big",
                               [&](std::string_view piece) {
                                   EXPECT_LE(piece.size(), 64 * kKiB);
                                   // The view is copied into got at once, so the later comparison
                                   // does not depend on the piece's memory outlasting the call.
                                   got += piece;
                                   ++pieces;
                                   return true;
                               }),
              std::nullopt);
    EXPECT_EQ(got, text);
    // 200 KiB in pieces of at most 64 KiB needs four: three full ones leave 8 KiB over. More are
    // allowed, because a read may return less than was asked for.
    EXPECT_GE(pieces, 4u);

    // A device that never ends is read only as long as the reader wants.
    std::size_t taken = 0;
    EXPECT_EQ(readFileInPieces("/dev/zero",
                               [&](std::string_view piece) {
                                   taken += piece.size();
                                   // Returning false ends the read, and a stop asked for this way
                                   // is no failure: the result is still nullopt.
                                   return taken < 1000;
                               }),
              std::nullopt);
    // At least, not exactly: the piece that crosses 1000 is counted whole.
    EXPECT_GE(taken, 1000u);
}

TEST(ReadFileInPieces, AFailureIsOneLineWithTheQuotedPath) {
    const ScratchFolder folder;
    ::mkdir((folder / "sub").c_str(), 0755);
    // It asks for more whenever it is called, so only a failure can end these reads with a
    // message.
    const auto never = [](std::string_view) { return true; };
    EXPECT_EQ(readFileInPieces(folder / "missing", never),
              "cannot read '" + (folder / "missing") + "': No such file or directory");
    EXPECT_EQ(readFileInPieces(folder / "sub", never),
              "cannot read '" + (folder / "sub") + "': Is a directory");
    // The line break in the name is shown as the four characters \x0a, followed by the name's own
    // b, which keeps the message on one line.
    EXPECT_EQ(readFileInPieces(folder / "a\nb", never),
              "cannot read '" + (folder / "a\\x0ab") + "': No such file or directory");
}

TEST(ReadWholeFile, TheWholeFileUpToItsLimitAndNoFurther) {
    const ScratchFolder folder;
    struct Case {
        std::size_t size;
        // The limit is inclusive: 1000 bytes pass a limit of 1000, and 1001 do not.
        std::uint64_t mostBytes;
        std::string refused;  // empty: read whole
    };
    // The refusal names the limit in the largest unit that divides it evenly: 1536 stays in bytes,
    // 65536 becomes 64 KiB, and 1 MiB + 1 KiB becomes 1025 KiB. A limit of one byte takes the
    // singular.
    const Case cases[] = {
        {0, 0, ""},
        {1, 0, "larger than 0 bytes"},
        {2, 1, "larger than 1 byte"},
        {1000, 1000, ""},
        {1001, 1000, "larger than 1000 bytes"},
        {1537, 1536, "larger than 1536 bytes"},
        {64 * 1024, 64 * kKiB, ""},
        {64 * 1024 + 1, 64 * kKiB, "larger than 64 KiB"},
        // More than one piece on either side of the limit.
        {300 * 1024, kMiB, ""},
        {kMiB, kMiB, ""},
        {kMiB + 1, kMiB, "larger than 1 MiB"},
        {3 * kMiB, 2 * kMiB, "larger than 2 MiB"},
        {3 * kMiB, kMiB + kKiB, "larger than 1025 KiB"},
    };
    for (const Case& c : cases) {
        const std::string text = counting(c.size);
        folder.write("file", text);
        const auto read = readWholeFile(folder / "file", c.mostBytes);
        const std::string what = std::to_string(c.size) + " of " + std::to_string(c.mostBytes);
        if (c.refused.empty()) {
            // The kind is asserted first because std::get throws when the variant holds the other
            // alternative.
            ASSERT_TRUE(std::holds_alternative<std::string>(read)) << what;
            EXPECT_EQ(std::get<std::string>(read), text) << what;
        } else {
            ASSERT_TRUE(std::holds_alternative<ReadFailure>(read)) << what;
            EXPECT_EQ(std::get<ReadFailure>(read).reason, c.refused) << what;
            EXPECT_FALSE(std::get<ReadFailure>(read).missing) << what;
            EXPECT_TRUE(std::get<ReadFailure>(read).tooLarge) << what;
        }
    }
}

TEST(ReadWholeFile, FailuresAreTheSystemsWordsWithoutThePath) {
    const ScratchFolder folder;
    ::mkdir((folder / "sub").c_str(), 0755);
    folder.write("file", "x");
    struct Case {
        std::string path;
        // Only the system's words are expected here, while readFileInPieces puts the quoted path
        // in front of them.
        std::string reason;
        // True only for the absent name; a path that leads through a regular file fails too, but
        // does not count as missing.
        bool missing;
    };
    const Case cases[] = {
        {folder / "missing", "No such file or directory", true},
        {folder / "sub", "Is a directory", false},
        {folder / "file/under", "Not a directory", false},
        // A device that never ends is refused at the limit, not read forever.
        {"/dev/zero", "larger than 64 KiB", false},
    };
    for (const Case& c : cases) {
        const auto read = readWholeFile(c.path, 64 * kKiB);
        ASSERT_TRUE(std::holds_alternative<ReadFailure>(read)) << c.path;
        EXPECT_EQ(std::get<ReadFailure>(read).reason, c.reason) << c.path;
        EXPECT_EQ(std::get<ReadFailure>(read).missing, c.missing) << c.path;
        // The device is the one row refused for its size, so the expected flag is worked out from
        // the path.
        EXPECT_EQ(std::get<ReadFailure>(read).tooLarge, c.path == "/dev/zero") << c.path;
    }
}

}  // namespace
}  // namespace plix
