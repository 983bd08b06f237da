// The one writer: the folders on the way, then a file replaced whole by the
// rules of the run's outputs, or made new and never over another.
#include "files/write_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/scratch_folder.hpp"

namespace plix {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// Sets the umask for one test.
class Umask {
  public:
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t before_;
};

// `body` in a child process whose files may grow to 10 bytes at most (a
// write past that fails with EFBIG): its exit status.
int withFilesOfTenBytesAtMost(const std::function<int()>& body) {
    return testing::exitStatusInChild(
        [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{10, 10};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        body);
}

TEST(WriteFile, ReplaceMakesTheFoldersAndANewFileByTheUmask) {
    const ScratchFolder folder;
    const Umask mask(027);
    const std::string path = folder / "a/b/settings.ini";
    EXPECT_EQ(writeFile(path, "scale = 2\n", WriteMode::Replace), std::nullopt);
    EXPECT_EQ(folder.read("a/b/settings.ini"), "scale = 2\n");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(modeOf(folder / "a"), 0750u);
    EXPECT_EQ(modeOf(folder / "a/b"), 0750u);
    EXPECT_EQ(writeFile(folder / "empty", "", WriteMode::Replace), std::nullopt);
    EXPECT_EQ(folder.read("empty"), "");
}

// The old file goes only when the new one is whole: it keeps its mode, and
// nothing is left beside it.
TEST(WriteFile, ReplaceTakesTheOldFilesPlaceAndKeepsItsMode) {
    const ScratchFolder folder;
    folder.write("state.ini", "old");
    ASSERT_EQ(::chmod((folder / "state.ini").c_str(), 0600), 0);
    const ino_t before = inodeOf(folder / "state.ini");
    EXPECT_EQ(writeFile(folder / "state.ini", "new", WriteMode::Replace), std::nullopt);
    EXPECT_EQ(folder.read("state.ini"), "new");
    EXPECT_EQ(modeOf(folder / "state.ini"), 0600u);
    EXPECT_NE(inodeOf(folder / "state.ini"), before);  // a new file, renamed into place
    EXPECT_EQ(folder.names(), std::vector<std::string>{"state.ini"});

    // A file too large to be written leaves the old one as it was.
    const int status = withFilesOfTenBytesAtMost([&] {
        const auto failure =
            writeFile(folder / "state.ini", std::string(100, 'x'), WriteMode::Replace);
        if (!failure || failure->taken) return 1;
        return failure->reason == "File too large" ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.read("state.ini"), "new");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"state.ini"});
}

// A settings file linked from elsewhere (a dotfiles folder) stays a link:
// its target is what is replaced. A FIFO is written into, never replaced.
TEST(WriteFile, ReplaceFollowsALinkAndWritesIntoAFifo) {
    const ScratchFolder folder;
    fs::create_directory(folder / "dotfiles");
    folder.write("dotfiles/plix3d.ini", "old");
    fs::create_symlink("dotfiles/plix3d.ini", folder / "link.ini");
    EXPECT_EQ(writeFile(folder / "link.ini", "new", WriteMode::Replace), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
    EXPECT_EQ(folder.read("dotfiles/plix3d.ini"), "new");

    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const int reader = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeFile(folder / "fifo", "line\n", WriteMode::Replace), std::nullopt);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "line\n");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
}

TEST(WriteFile, CreateNewMakesANewFileAndNeverTouchesAnother) {
    const ScratchFolder folder;
    const Umask mask(022);
    EXPECT_EQ(writeFile(folder / "shots/one.png", "png", WriteMode::CreateNew), std::nullopt);
    EXPECT_EQ(folder.read("shots/one.png"), "png");
    EXPECT_EQ(modeOf(folder / "shots/one.png"), 0644u);

    // A taken name, whether a file or a link (even one to nothing), is left
    // alone and said to be taken.
    fs::create_symlink("nowhere.png", folder / "shots/link.png");
    for (const char* name : {"shots/one.png", "shots/link.png"}) {
        const auto failure = writeFile(folder / name, "other", WriteMode::CreateNew);
        ASSERT_TRUE(failure.has_value()) << name;
        EXPECT_TRUE(failure->taken) << name;
        EXPECT_EQ(failure->reason, "it exists already") << name;
    }
    EXPECT_EQ(folder.read("shots/one.png"), "png");
    EXPECT_FALSE(fs::exists(folder / "shots/nowhere.png"));

    // Half a new file is removed again.
    const int status = withFilesOfTenBytesAtMost([&] {
        const auto failure =
            writeFile(folder / "shots/two.png", std::string(100, 'x'), WriteMode::CreateNew);
        if (!failure || failure->taken) return 1;
        return failure->reason == "File too large" ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(folder / "shots/two.png"));
}

// A copy of a file keeps the original's mode from its first byte: a file
// only its owner may read never has a copy others may read.
TEST(WriteFile, AModeAskedForIsTheFilesWhateverTheUmask) {
    const ScratchFolder folder;
    const Umask mask(022);
    folder.write("old.bak", "older");
    ASSERT_EQ(::chmod((folder / "old.bak").c_str(), 0644), 0);
    struct Case {
        const char* name;
        WriteMode mode;
        unsigned fileMode;
    };
    const Case cases[] = {
        {"new.bak", WriteMode::Replace, 0600},
        {"old.bak", WriteMode::Replace, 0600},
        {"made.bak", WriteMode::CreateNew, 0640},
        {"open.bak", WriteMode::Replace, 0666},  // the umask does not apply
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeFile(folder / c.name, "copy", c.mode, c.fileMode), std::nullopt) << c.name;
        EXPECT_EQ(folder.read(c.name), "copy");
        EXPECT_EQ(modeOf(folder / c.name), c.fileMode) << c.name;
    }
}

// The signal to raise when the file size limit is passed, in a child.
int raisedOnFileSizeLimit = 0;

// An ending signal that comes while the new file is being written (here
// raised when a file size limit stops the write) removes that file: the
// old one stays as it was and nothing is left beside it. Once written, the
// signals are as they were.
TEST(WriteFile, ASignalWhileWritingLeavesNothingBeside) {
    const ScratchFolder folder;
    folder.write("settings.ini", "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        raisedOnFileSizeLimit = signal;
        const int status = testing::exitStatusInChild(
            [] {
                ::signal(SIGXFSZ, [](int) { ::raise(raisedOnFileSizeLimit); });
                const rlimit limit{10, 10};
                return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            },
            [&] {
                writeFile(folder / "settings.ini", std::string(100, 'x'), WriteMode::Replace);
                return 1;
            });
        EXPECT_EQ(status, 128 + signal) << "signal " << signal;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"settings.ini"}) << "signal " << signal;
        EXPECT_EQ(folder.read("settings.ini"), "old");
    }
    const auto handlers = [] {
        std::vector<void (*)(int)> found;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            found.push_back(now.sa_handler);
        }
        return found;
    };
    const auto before = handlers();
    EXPECT_EQ(writeFile(folder / "settings.ini", "new", WriteMode::Replace), std::nullopt);
    EXPECT_EQ(handlers(), before);
}

TEST(WriteFile, WhatCannotBeWrittenIsRefusedWithItsReason) {
    const ScratchFolder folder;
    folder.write("file", "kept");
    fs::create_directory(folder / "folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {folder / "folder", "it is a directory"},
        {folder / "file/under/x",
         "cannot make the folder '" + (folder / "file") + "': File exists"},
    };
    for (const Case& c : cases) {
        const auto failure = writeFile(c.path, "x", WriteMode::Replace);
        ASSERT_TRUE(failure.has_value()) << c.path;
        EXPECT_EQ(failure->reason, c.reason);
        EXPECT_FALSE(failure->taken);
    }
    EXPECT_EQ(folder.read("file"), "kept");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"file", "folder"}));
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
}

TEST(MakeFolders, MakesWhatIsMissingAndNamesWhatCannotBe) {
    const ScratchFolder folder;
    folder.write("file", "");
    struct Case {
        std::string folder;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {folder / "a/b/c", std::nullopt},
        {folder / "a/b/c", std::nullopt},  // there already
        {folder / "d/e/", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {folder / "file", "cannot make the folder '" + (folder / "file") + "': File exists"},
        {folder / "file/x", "cannot make the folder '" + (folder / "file") + "': File exists"},
    };
    for (const Case& c : cases) EXPECT_EQ(makeFolders(c.folder), c.line) << c.folder;
    EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(folder / "d/e"));
}

}  // namespace
}  // namespace plix
