// The player's folders by the XDG base directory rules, and the pictures
// folder that user-dirs.dirs names.
#include "files/user_folders.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/scratch_folder.hpp"

namespace plix {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

TEST(UserFolder, AnAbsoluteVariableElseTheDefaultUnderAnAbsoluteHome) {
    struct Case {
        const char* what;
        // The braces below fill home, config, data and state in that order; an empty string means
        // the variable gives nothing.
        UserEnvironment env;
        std::string config, data, state;
    };
    // Only a leading slash makes a value absolute, so "~/state" falls back to the default like any
    // relative one. Trailing slashes are cut, but "/" keeps its only slash, and a home of "/"
    // gives "/.config" without a doubled slash. Without an absolute home there is no default, and
    // the answer is empty.
    const Case cases[] = {
        {"the defaults under HOME",
         {"/home/p", "", "", ""},
         "/home/p/.config",
         "/home/p/.local/share",
         "/home/p/.local/state"},
        {"each variable its own",
         {"/home/p", "/x/config", "/x/data", "/x/state"},
         "/x/config",
         "/x/data",
         "/x/state"},
        {"relative variables are ignored",
         {"/home/p", "config", "./data", "~/state"},
         "/home/p/.config",
         "/home/p/.local/share",
         "/home/p/.local/state"},
        {"trailing slashes go",
         {"/home/p//", "/x/config/", "/x/data//", "/"},
         "/x/config",
         "/x/data",
         "/"},
        {"a home of /", {"/", "", "", ""}, "/.config", "/.local/share", "/.local/state"},
        {"no home: only absolute variables", {"", "/x/config", "data", ""}, "/x/config", "", ""},
        {"a relative home is no home", {"home/p", "", "", "/x/state"}, "", "", "/x/state"},
        {"nothing at all", {"", "", "", ""}, "", "", ""},
    };
    // All three folders are asked for on each row, so a variable that leaked into another folder's
    // answer would show.
    for (const Case& c : cases) {
        EXPECT_EQ(userFolder(UserFolder::Config, c.env), c.config) << c.what;
        EXPECT_EQ(userFolder(UserFolder::Data, c.env), c.data) << c.what;
        EXPECT_EQ(userFolder(UserFolder::State, c.env), c.state) << c.what;
    }
}

TEST(UserFolder, TheProcessEnvironmentIsReadAsItStands) {
    ::setenv("HOME", "/home/p/", 1);
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("XDG_DATA_HOME", "", 1);
    ::unsetenv("XDG_STATE_HOME");
    // ofProcess only copies the values: the trailing slash and the relative path come through
    // unchanged, and userFolder is what judges them. An unset variable and an empty one both read
    // as "".
    const UserEnvironment env = UserEnvironment::ofProcess();
    EXPECT_EQ(env.home, "/home/p/");
    EXPECT_EQ(env.configHome, "relative");
    EXPECT_EQ(env.dataHome, "");
    EXPECT_EQ(env.stateHome, "");
}

TEST(PicturesFolder, ThePicturesFolderIsTheUserDirsEntry) {
    struct Case {
        const char* what;
        const char* userDirs;
        // Without a value, the text names no usable pictures folder.
        std::optional<std::string> folder;
    };
    // $HOME is replaced only as a whole name, so "$HOMEWORK/x" is not taken for the home followed
    // by "WORK/x". An entry that comes out as the home itself counts as none, which is how
    // user-dirs.dirs switches a folder off.
    const Case cases[] = {
        {"the usual entry",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/p/Bilder"},
        {"an absolute folder, a trailing slash", "XDG_PICTURES_DIR=\"/data/pics/\"\n",
         "/data/pics"},
        {"the last entry counts", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n",
         "/home/p/b"},
        {"the home itself means none", "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        {"no entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        {"not quoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"another variable", "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
        {"windows line ends", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\r\n", "/home/p/Fotos"},
        {"blanks around, no last line end", "  XDG_PICTURES_DIR=\"$HOME/Fotos\"\t",
         "/home/p/Fotos"},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picturesFolderOf(c.userDirs, "/home/p"), c.folder) << c.what;
        // A home with a trailing slash must give the same answer, not "/home/p//Bilder".
        EXPECT_EQ(picturesFolderOf(c.userDirs, "/home/p/"), c.folder) << c.what << " (home/)";
    }
    // With a home of "/" the join must not double the slash, and a bare $HOME is still the home
    // itself and so means none.
    EXPECT_EQ(picturesFolderOf("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/"), "/Pictures");
    EXPECT_EQ(picturesFolderOf("XDG_PICTURES_DIR=\"$HOME\"\n", "/"), std::nullopt);
}

// A home of the test's own, with user-dirs.dirs where the config folder is.
class PicturesFolderOfAHome : public ::testing::Test {
  protected:
    void SetUp() override {
        // This makes the home folder as well as .config inside it. The second config folder lies
        // outside the home, so each can hold its own user-dirs.dirs.
        fs::create_directories(home + "/.config");
        fs::create_directories(scratch / "config");
    }
    // The folder is given relative to the scratch folder, unlike home and config, which are full
    // paths.
    void userDirs(const std::string& folder, const std::string& text) const {
        scratch.write(folder + "/user-dirs.dirs", text);
    }

    // It must stay the first member: members are initialised in the order of declaration, and the
    // two paths below are built from it.
    const ScratchFolder scratch;
    const std::string home = scratch / "home";
    const std::string config = scratch / "config";
};

TEST_F(PicturesFolderOfAHome, TheConfigFoldersUserDirsElseHomePictures) {
    // The two files name different folders, so the answer tells which of them was read.
    userDirs("home/.config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    userDirs("config", "XDG_PICTURES_DIR=\"/data/Fotos\"\n");
    struct Case {
        const char* what;
        UserEnvironment env;
        std::string folder;
    };
    // With a usable home but no user-dirs.dirs, the answer falls back to Pictures under the home.
    // Without an absolute home it is empty, even though the config folder's file names the
    // absolute /data/Fotos.
    const Case cases[] = {
        {"HOME's .config", {home, "", "", ""}, home + "/Bilder"},
        {"XDG_CONFIG_HOME's", {home, config, "", ""}, "/data/Fotos"},
        {"a relative XDG_CONFIG_HOME is ignored", {home, "config", "", ""}, home + "/Bilder"},
        {"HOME with a trailing slash", {home + "/", "", "", ""}, home + "/Bilder"},
        {"no user-dirs.dirs", {home, scratch / "none", "", ""}, home + "/Pictures"},
        {"no home", {"", config, "", ""}, ""},
        {"a relative home", {"home", config, "", ""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(picturesFolder(c.env), c.folder) << c.what;
}

// user-dirs.dirs is held to the settings file's limit: as large may be read,
// a byte more is as none.
TEST_F(PicturesFolderOfAHome, AUserDirsFileOverThePlayersFileLimitIsAsNone) {
    const UserEnvironment env{home, config, "", ""};
    const std::string entry = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // Padding and entry together are exactly the limit. The first file gives up one # for the line
    // break between them and so hits the limit; the second keeps them all and is one byte over.
    // The break also ends the comment line, so that the entry starts a line of its own.
    const std::string padding(kMostPlayerFileBytes - entry.size(), '#');
    userDirs("config", padding.substr(0, padding.size() - 1) + "\n" + entry);
    EXPECT_EQ(picturesFolder(env), home + "/Bilder");
    // Cutting the file at the limit would lose only its last line break, and the entry would still
    // be found; the fallback shows that the whole file is refused.
    userDirs("config", padding + "\n" + entry);
    EXPECT_EQ(picturesFolder(env), home + "/Pictures");
    // Nor is a folder where the file should be.
    fs::remove(config + "/user-dirs.dirs");
    fs::create_directory(config + "/user-dirs.dirs");
    EXPECT_EQ(picturesFolder(env), home + "/Pictures");
}

}  // namespace
}  // namespace plix
