/*
 * Checks how screenshots are named and saved, using real files in temporary folders. The naming
 * test fixes the exact text built from a broken-down time, a sequence number and a scale. The
 * saving tests draw on a Screen in graphics mode 1, save it at a fixed time so that names collide
 * on purpose, then read the files back and compare them with what encodePng gives for the same
 * screen.
 */
#include "hosts/desktop/screenshots.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/png.hpp"
#include "support/scratch_folder.hpp"

namespace plix::desktop {
namespace {

TEST(Screenshots, NamedByDateAndTime) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so month 11 becomes the 12 in the expected
    // names.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 3;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    // A sequence number or scale of 1 adds nothing to the name; with 12 and 4 both suffixes
    // appear, the sequence number first.
    EXPECT_EQ(screenshotName(local, 1, 1), "plix3d-2026-12-03-09-05-07.png");
    EXPECT_EQ(screenshotName(local, 2, 1), "plix3d-2026-12-03-09-05-07-2.png");
    EXPECT_EQ(screenshotName(local, 1, 3), "plix3d-2026-12-03-09-05-07-x3.png");
    EXPECT_EQ(screenshotName(local, 12, 4), "plix3d-2026-12-03-09-05-07-12-x4.png");
}

// Stream buffer iterators keep whitespace bytes, which formatted reading would skip. A file that
// cannot be opened gives an empty vector.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Screenshots, SavedAsTheHeadlessPngNeverOverAnother) {
    char scratch[] = "/tmp/plix3d-shots-test.XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    // Neither level below the scratch folder exists yet, so the save has to create both.
    const std::string folder = std::string(scratch) + "/Pictures/plix3d";
    Screen screen;
    screen.selectGraphicsMode(1);
    screen.setPixel(5, 7, 2);
    screen.setPixel(319, 199, 3);
    const std::time_t when = 1'800'000'000;
    const SavedShot first = saveScreenshot(screen, folder, 1, when);
    ASSERT_EQ(first.problem, "");
    EXPECT_EQ(first.largerPath, "");
    EXPECT_EQ(fileBytes(first.path), encodePng(screen));
    // The same second again: a name of its own, and the larger image beside it.
    const SavedShot second = saveScreenshot(screen, folder, 3, when);
    ASSERT_EQ(second.problem, "");
    EXPECT_NE(second.path, first.path);
    EXPECT_EQ(fileBytes(first.path), encodePng(screen));
    // Dropping the 4 characters of ".png" keeps the sequence suffix in the larger image's name.
    const std::string larger = second.path.substr(0, second.path.size() - 4) + "-x3.png";
    EXPECT_EQ(second.largerPath, larger);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> bytes = fileBytes(larger);
    const auto pixels = decodePng(bytes, width, height);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 600);
    int plainWidth = 0;
    int plainHeight = 0;
    const auto plain = decodePng(encodePng(screen), plainWidth, plainHeight);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each source pixel must fill a 3 x 3 block: (959, 599) maps to (319, 199), the corner
            // pixel set above.
            ASSERT_EQ((*pixels)[y * width + x], (*plain)[(y / 3) * 320 + x / 3]) << x << "," << y;
        }
    }
    // A folder that cannot be made: the reason, and no file.
    const SavedShot refused = saveScreenshot(screen, first.path + "/under", 1, when);
    EXPECT_EQ(refused.path, "");
    // first.path is a regular file, so no folder can be made there.
    EXPECT_EQ(refused.problem, "cannot make the folder '" + first.path + "': File exists");
    // No pictures folder: nothing is saved anywhere.
    const SavedShot nowhere = saveScreenshot(screen, "", 1, when);
    EXPECT_EQ(nowhere.path, "");
    EXPECT_EQ(nowhere.problem, "no pictures folder (HOME is not set)");
    std::system(("rm -rf " + std::string(scratch)).c_str());
}

// A name another program took in the same second is passed over, its file
// left as it was.
TEST(Screenshots, ATakenNameIsPassedOver) {
    const testing::ScratchFolder folder;
    const std::time_t when = 1'800'000'000;
    std::tm local{};
    // The expected name depends on the machine's time zone, so it is worked out here instead of
    // written as a literal.
    localtime_r(&when, &local);
    folder.write(screenshotName(local, 1, 1), "not ours");
    Screen screen;
    screen.selectGraphicsMode(1);
    const SavedShot shot = saveScreenshot(screen, folder.path().string(), 1, when);
    ASSERT_EQ(shot.problem, "");
    EXPECT_EQ(shot.path, folder / screenshotName(local, 2, 1));
    EXPECT_EQ(folder.read(screenshotName(local, 1, 1)), "not ours");
    EXPECT_EQ(fileBytes(shot.path), encodePng(screen));
}

}  // namespace
}  // namespace plix::desktop
