// The output files of a run: where each one's bytes go, what is refused,
// what two outputs may not share, and what a signal leaves behind.
#include "files/output_files.hpp"

#include <fcntl.h>
#include <grp.h>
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

std::variant<OutputFiles, OutputsNotOpened> openOne(const std::string& path,
                                                    OutputMode mode = OutputMode::Whole,
                                                    std::string_view keys = "") {
    const std::vector<OutputRequest> requests{{"--trace", path}};
    return OutputFiles::open(requests, keys, mode);
}

// Opens `path` as the one output, writes `text` and commits; the lines
// of what went wrong (empty when all was written), or the line that
// refused to open it.
std::vector<std::string> writeOne(const std::string& path, const std::string& text,
                                  OutputMode mode = OutputMode::Whole) {
    auto opened = openOne(path, mode);
    if (auto* refused = std::get_if<OutputsNotOpened>(&opened))
        return {"refused: " + refused->line};
    OutputFiles& outputs = std::get<OutputFiles>(opened);
    writeText(*outputs.sink(0), text);
    return outputs.commit();
}

struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// `body` in a child process run as the unprivileged user nobody: its exit
// status, or -1 where this process cannot drop to nobody (not root).
int asNobody(const std::function<int()>& body) {
    if (::geteuid() != 0) return -1;
    return testing::exitStatusInChild(
        [] { return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0; },
        body);
}

TEST(OutputFiles, DevicesAreWrittenIntoAndNeverReplaced) {
    const ScratchFolder folder;
    if (!folder.makeDevice("null", 3) || !folder.makeDevice("full", 7)) {
        GTEST_SKIP() << "cannot make device nodes (not root)";
    }
    for (const OutputMode mode : {OutputMode::Whole, OutputMode::InPlace}) {
        EXPECT_TRUE(writeOne(folder / "null", "{}\n", mode).empty());
        EXPECT_EQ(writeOne(folder / "full", "{}\n", mode),
                  std::vector<std::string>{"cannot write '" + (folder / "full") +
                                           "': No space left on device"});
        for (const char* device : {"null", "full"}) {
            EXPECT_TRUE(S_ISCHR(statusOf(folder / device).st_mode)) << device;
        }
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"full", "null"}));
}

TEST(OutputFiles, AFifoIsWrittenIntoAndStaysAFifo) {
    const ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const int reader = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(writeOne(folder / "fifo", "line\n").empty());
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "line\n");
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(statusOf(folder / "fifo").st_mode));
}

// A symlink is followed: its target is written (and, if new, made), the
// link stays as it was, relative links resolve from the link's folder.
TEST(OutputFiles, ASymlinksTargetIsWrittenAndTheLinkStays) {
    const ScratchFolder folder;
    fs::create_directory(folder / "sub");
    folder.write("real", "old");
    fs::create_symlink("../real", folder / "sub/link");
    fs::create_symlink("sub/link", folder / "chain");
    fs::create_symlink("new", folder / "dangling");
    for (const char* link : {"sub/link", "chain"}) {
        EXPECT_TRUE(writeOne(folder / link, link).empty());
        EXPECT_EQ(folder.read("real"), link);
    }
    EXPECT_TRUE(writeOne(folder / "dangling", "made").empty());
    EXPECT_EQ(folder.read("new"), "made");
    for (const char* link : {"sub/link", "chain", "dangling"}) {
        EXPECT_TRUE(S_ISLNK(statusOf(folder / link).st_mode)) << link;
    }
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"chain", "dangling", "new", "real", "sub"}));
}

// A replaced file has its new contents only when the run is done, keeps its
// mode, and nothing else is left beside it; a discarded run leaves it alone.
TEST(OutputFiles, ARegularFileIsReplacedWholeAndKeepsItsMode) {
    const ScratchFolder folder;
    folder.write("trace", "old");
    ASSERT_EQ(::chmod((folder / "trace").c_str(), 0640), 0);

    auto opened = openOne(folder / "trace");
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    writeText(*std::get<OutputFiles>(opened).sink(0), "new");
    std::get<OutputFiles>(opened).discard();
    EXPECT_EQ(folder.read("trace"), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"trace"});

    opened = openOne(folder / "trace");
    OutputFiles& outputs = std::get<OutputFiles>(opened);
    writeText(*outputs.sink(0), "new");
    outputs.sink(0)->flush();
    EXPECT_EQ(folder.read("trace"), "old");
    EXPECT_TRUE(outputs.commit().empty());
    EXPECT_EQ(folder.read("trace"), "new");
    EXPECT_EQ(statusOf(folder / "trace").st_mode & 07777, 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"trace"});
}

// The file beside the target fits the name limit, and two runs writing one
// target at once never share it (a stale one from another run is no bother).
TEST(OutputFiles, FilesBesideTheTargetFitTheNameLimitAndAreUnique) {
    const ScratchFolder folder;
    const std::string longName(250, 'n');
    EXPECT_TRUE(writeOne(folder / longName, "long").empty());
    EXPECT_EQ(folder.read(longName), "long");

    auto first = openOne(folder / "out");
    auto second = openOne(folder / "out");
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(first));
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(second));
    writeText(*std::get<OutputFiles>(first).sink(0), "first");
    writeText(*std::get<OutputFiles>(second).sink(0), "second");
    EXPECT_EQ(folder.names().size(), 3u);  // the long one and two beside "out"
    EXPECT_TRUE(std::get<OutputFiles>(first).commit().empty());
    EXPECT_TRUE(std::get<OutputFiles>(second).commit().empty());
    EXPECT_EQ(folder.read("out"), "second");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{longName, "out"}));
}

// Refused before anything is made, each with a reason the user can act on.
TEST(OutputFiles, WhatCannotBeWrittenIsRefusedWithItsReason) {
    const ScratchFolder folder;
    fs::create_directory(folder / "folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {folder / "folder", "it is a directory"},
        {folder.path().string() + "/", "it is a directory"},
        {folder / "missing/trace", "No such file or directory"},
        // A long name is shown whole, as a "cannot read" line shows it.
        {folder / (std::string(100, 'd') + "/trace"), "No such file or directory"},
        {folder / "folder/../missing/x", "No such file or directory"},
        // A regular file of the kernel's, with no folder to make a file in.
        {"/proc/version", root ? "it is replaced through a new file made beside it, and its "
                                 "folder '/proc' lets none be made (No such file or "
                                 "directory): that folder must be writable"
                               : "Permission denied"},
    };
    for (const OutputMode mode : {OutputMode::Whole, OutputMode::InPlace}) {
        for (const Case& c : cases) {
            if (mode == OutputMode::InPlace && c.path == "/proc/version") continue;
            const std::vector<std::string> lines = writeOne(c.path, "x", mode);
            ASSERT_EQ(lines.size(), 1u) << c.path;
            EXPECT_EQ(lines[0], "refused: cannot write '" + c.path + "': " + c.reason);
        }
        EXPECT_EQ(folder.names(), std::vector<std::string>{"folder"});
        EXPECT_TRUE(fs::is_empty(folder / "folder"));
    }
}

// Root may write a 0444 file (and replacing it keeps it 0444); anyone else
// is refused with the system's reason, and the file stays as it was.
TEST(OutputFiles, AFileTheUserMayNotWriteIsRefusedNeverReplaced) {
    const ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    folder.write("readonly", "old");
    ASSERT_EQ(::chmod((folder / "readonly").c_str(), 0444), 0);
    const std::string path = folder / "readonly";
    const int refused = asNobody([&] {
        for (const OutputMode mode : {OutputMode::Whole, OutputMode::InPlace}) {
            auto opened = openOne(path, mode);
            const auto* failure = std::get_if<OutputsNotOpened>(&opened);
            if (failure == nullptr || failure->clash) return 1;
            if (failure->line != "cannot write '" + path + "': Permission denied") return 2;
        }
        return 0;
    });
    if (refused < 0) GTEST_SKIP() << "cannot run as nobody (not root)";
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(folder.read("readonly"), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"readonly"});

    // A file the user may write, in a folder the user may not: the line
    // says it is the folder that stands in the way.
    fs::create_directory(folder / "locked");
    folder.write("locked/writable", "old");
    ASSERT_EQ(::chmod((folder / "locked/writable").c_str(), 0666), 0);
    const std::string writable = folder / "locked/writable";
    EXPECT_EQ(asNobody([&] {
                  auto opened = openOne(writable);
                  const auto* failure = std::get_if<OutputsNotOpened>(&opened);
                  if (failure == nullptr || failure->clash) return 1;
                  return failure->line ==
                                 "cannot write '" + writable +
                                     "': it is replaced through a new file made beside it, and "
                                     "its folder '" +
                                     (folder / "locked") +
                                     "' lets none be made (Permission denied): that folder must "
                                     "be writable"
                             ? 0
                             : 2;
              }),
              0);
    EXPECT_EQ(folder.read("locked/writable"), "old");

    EXPECT_TRUE(writeOne(path, "root's").empty());
    EXPECT_EQ(folder.read("readonly"), "root's");
    EXPECT_EQ(statusOf(path).st_mode & 07777, 0444u);
}

// A named descriptor (here /proc/self/fd/N; the system's /dev is never
// named in a test) is the open file itself: written from where it stands,
// never replaced; a file's header can still be rewritten through it, from
// where the output began.
TEST(OutputFiles, NamedDescriptorsAreWrittenStraightIntoTheOpenFile) {
    const ScratchFolder folder;
    folder.write("shell", "");
    const int fd = ::open((folder / "shell").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "before|", 7), 7);
    const ino_t inode = statusOf(folder / "shell").st_ino;
    // Twice, one output after the other, as a shell's file takes two runs.
    for (const std::string& name :
         {"/proc/self/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
        auto opened = openOne(name);
        ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened)) << name;
        ByteSink& sink = *std::get<OutputFiles>(opened).sink(0);
        ASSERT_TRUE(sink.canRewrite());
        writeText(sink, "0123|");
        const std::uint8_t header[] = {'H'};
        sink.rewrite(0, header);
        EXPECT_TRUE(std::get<OutputFiles>(opened).commit().empty());
    }
    EXPECT_EQ(folder.read("shell"), "before|H123|H123|");
    EXPECT_EQ(statusOf(folder / "shell").st_ino, inode);
    ::close(fd);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    auto opened = openOne("/proc/self/fd/" + std::to_string(pipe[1]));
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    EXPECT_FALSE(std::get<OutputFiles>(opened).sink(0)->canRewrite());
    writeText(*std::get<OutputFiles>(opened).sink(0), "piped");
    EXPECT_TRUE(std::get<OutputFiles>(opened).commit().empty());
    char got[8] = {};
    EXPECT_EQ(::read(pipe[0], got, sizeof got), 5);
    EXPECT_STREQ(got, "piped");

    // A descriptor that is not open, or open for reading only, is refused.
    ::close(pipe[1]);
    EXPECT_EQ(writeOne("/proc/self/fd/" + std::to_string(pipe[1]), "x"),
              std::vector<std::string>{"refused: cannot write '/proc/self/fd/" +
                                       std::to_string(pipe[1]) + "': Bad file descriptor"});
    EXPECT_EQ(writeOne("/proc/self/fd/" + std::to_string(pipe[0]), "x"),
              std::vector<std::string>{"refused: cannot write '/proc/self/fd/" +
                                       std::to_string(pipe[0]) + "': it is open for reading only"});
    ::close(pipe[0]);
}

TEST(OutputFiles, OutputsThatShareAFileOrNameTheKeyScriptAreAUsageError) {
    const ScratchFolder folder;
    folder.write("keys", "0 Esc\n");
    folder.write("old", "");
    fs::create_symlink("old", folder / "link");
    fs::create_directory(folder / "sub");
    struct Case {
        std::string trace, wav;
        std::string line;  // empty: no clash
    };
    const std::string keys = folder / "keys";
    const Case cases[] = {
        {folder / "same", folder / "same",
         "--trace and --wav name the same file ('" + (folder / "same") +
             "'); each output needs a file of its own"},
        {folder / "sub/../new", folder / "new",
         "--trace and --wav name the same file ('" + (folder / "sub/../new") + "', '" +
             (folder / "new") + "'); each output needs a file of its own"},
        {folder / "link", folder / "old",
         "--trace and --wav name the same file ('" + (folder / "link") + "', '" + (folder / "old") +
             "'); each output needs a file of its own"},
        {"-", "-",
         "--trace and --wav name the same file (standard output); each output needs a file of "
         "its own"},
        {"-", "/proc/self/fd/1",
         "--trace and --wav name the same file (standard output, '/proc/self/fd/1'); each "
         "output needs a file of its own"},
        {"", keys, "--wav names the key script ('" + keys + "'); it would be lost"},
        {folder / "sub/../keys", "",
         "--trace names the key script ('" + keys + "'); it would be lost"},
        {folder / "a", folder / "b", ""},
        {folder / "same", "", ""},
    };
    for (const Case& c : cases) {
        const std::vector<OutputRequest> requests{{"--trace", c.trace}, {"--wav", c.wav}};
        auto opened = OutputFiles::open(requests, keys, OutputMode::Whole);
        if (c.line.empty()) {
            EXPECT_TRUE(std::holds_alternative<OutputFiles>(opened)) << c.trace << " " << c.wav;
            continue;
        }
        const auto* failure = std::get_if<OutputsNotOpened>(&opened);
        ASSERT_NE(failure, nullptr) << c.line;
        EXPECT_TRUE(failure->clash);
        EXPECT_EQ(failure->line, c.line);
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"keys", "link", "old", "sub"}));
}

// The recording is a log: written in place however the run's other outputs
// are written, and under the rule that no output names an input or another.
TEST(OutputFiles, TheRecordingIsALogInPlaceAndClashesLikeAnOutput) {
    const ScratchFolder folder;
    folder.write("keys", "0 Esc\n");
    folder.write("old.replay", "plix3d-replay 1\n");
    folder.write("record", "old contents");
    const std::string keys = folder / "keys", old = folder / "old.replay";
    const InputRequest inputs[] = {{"the key script", keys}, {"the recording to replay", old}};
    struct Case {
        std::string trace, record;
        std::string line;
    };
    const Case cases[] = {
        {folder / "t", keys, "--record names the key script ('" + keys + "'); it would be lost"},
        {folder / "t", old,
         "--record names the recording to replay ('" + old + "'); it would be lost"},
        {folder / "same", folder / "same",
         "--trace and --record name the same file ('" + (folder / "same") +
             "'); each output needs a file of its own"},
    };
    for (const Case& c : cases) {
        const std::vector<OutputRequest> requests{{"--trace", c.trace},
                                                  {"--record", c.record, true}};
        auto opened = OutputFiles::open(requests, inputs, OutputMode::Whole);
        const auto* failure = std::get_if<OutputsNotOpened>(&opened);
        ASSERT_NE(failure, nullptr) << c.line;
        EXPECT_TRUE(failure->clash);
        EXPECT_EQ(failure->line, c.line);
    }

    const ino_t inode = statusOf(folder / "record").st_ino;
    const std::vector<OutputRequest> requests{{"--record", folder / "record", true}};
    auto opened = OutputFiles::open(requests, inputs, OutputMode::Whole);
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    OutputFiles& outputs = std::get<OutputFiles>(opened);
    writeText(*outputs.sink(0), "plix3d-replay 1\n");
    outputs.sink(0)->flush();
    // Before the run ends, the file itself already holds what was flushed.
    EXPECT_EQ(statusOf(folder / "record").st_ino, inode);
    EXPECT_EQ(folder.read("record"), "plix3d-replay 1\n");
    EXPECT_TRUE(outputs.commit().empty());
}

// A windowed run's trace is written in place for whoever follows it: the
// same file throughout, its old contents kept until the run writes, and a
// file the run made removed again if the run never started.
TEST(OutputFiles, InPlaceOutputsAreTheTargetItself) {
    const ScratchFolder folder;
    folder.write("trace", "old contents");
    const ino_t inode = statusOf(folder / "trace").st_ino;
    auto opened = openOne(folder / "trace", OutputMode::InPlace);
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    OutputFiles& outputs = std::get<OutputFiles>(opened);
    EXPECT_EQ(folder.read("trace"), "old contents");
    writeText(*outputs.sink(0), "line\n");
    outputs.sink(0)->flush();
    EXPECT_EQ(folder.read("trace"), "line\n");
    EXPECT_TRUE(outputs.commit().empty());
    EXPECT_EQ(statusOf(folder / "trace").st_ino, inode);

    auto unused = openOne(folder / "made", OutputMode::InPlace);
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(unused));
    EXPECT_TRUE(fs::exists(folder / "made"));
    std::get<OutputFiles>(unused).discard();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"trace"});
}

// The window's replay history: a file of its own, made new and written in
// place as a log; a name already taken (a file, a link) is refused, and
// nothing is written through it.
TEST(OutputFiles, ANewFileOutputIsMadeNewOrRefused) {
    const ScratchFolder folder;
    folder.write("taken.replay", "another run's");
    fs::create_symlink("elsewhere", folder / "link.replay");
    const auto openNew = [&](const std::string& name) {
        const std::vector<OutputRequest> requests{
            {.option = "--record", .path = folder / name, .log = true, .createNew = true}};
        return OutputFiles::open(requests, "", OutputMode::Whole);
    };
    for (const char* name : {"taken.replay", "link.replay"}) {
        auto opened = openNew(name);
        const auto* failure = std::get_if<OutputsNotOpened>(&opened);
        ASSERT_NE(failure, nullptr) << name;
        EXPECT_FALSE(failure->clash);
        EXPECT_EQ(failure->line, "cannot write '" + (folder / name) + "': it exists already");
    }
    EXPECT_EQ(folder.read("taken.replay"), "another run's");
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));

    auto opened = openNew("new.replay");
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    OutputFiles& outputs = std::get<OutputFiles>(opened);
    writeText(*outputs.sink(0), "plix3d-replay 1\n");
    outputs.sink(0)->flush();
    EXPECT_EQ(folder.read("new.replay"), "plix3d-replay 1\n");
    EXPECT_TRUE(outputs.commit().empty());
    EXPECT_EQ(folder.read("new.replay"), "plix3d-replay 1\n");

    // A run that never started leaves no empty file behind.
    auto unused = openNew("unused.replay");
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(unused));
    std::get<OutputFiles>(unused).discard();
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"link.replay", "new.replay", "taken.replay"}));
}

// A side file (the replay history's recording) is no failure of the run:
// one that cannot be made is left out, one not written whole is removed,
// one dropped is removed whatever it holds; each loss is a warning.
TEST(OutputFiles, ASideFileIsLostWithAWarningAndLeavesNothing) {
    const ScratchFolder folder;
    const auto openWithSide = [&](const std::string& side) {
        const std::vector<OutputRequest> requests{
            {"--trace", folder / "trace"},
            {.option = "--record", .path = side, .log = true, .createNew = true, .sideFile = true}};
        return OutputFiles::open(requests, "", OutputMode::Whole);
    };

    auto opened = openWithSide(folder / "missing/h.replay");
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(opened));
    OutputFiles& notMade = std::get<OutputFiles>(opened);
    EXPECT_EQ(notMade.sink(1), nullptr);
    EXPECT_EQ(notMade.takeWarnings(),
              std::vector<std::string>{"cannot write '" + (folder / "missing/h.replay") +
                                       "': No such file or directory"});
    writeText(*notMade.sink(0), "trace");
    EXPECT_TRUE(notMade.commit().empty());
    EXPECT_TRUE(notMade.takeWarnings().empty());
    EXPECT_EQ(folder.read("trace"), "trace");

    // Not written whole (a disk full, here a file size limit): removed.
    const int status = testing::exitStatusInChild(
        [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{10, 10};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&] {
            auto full = openWithSide(folder / "full.replay");
            if (!std::holds_alternative<OutputFiles>(full)) return 1;
            OutputFiles& outputs = std::get<OutputFiles>(full);
            writeText(*outputs.sink(1), std::string(100, 'x'));
            if (!outputs.commit().empty()) return 2;
            const std::vector<std::string> warnings = outputs.takeWarnings();
            return warnings ==
                           std::vector<std::string>{"cannot write '" + (folder / "full.replay") +
                                                    "': File too large"}
                       ? 0
                       : 3;
        });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(folder / "full.replay"));

    // Dropped after the run: removed, the other outputs kept.
    auto dropped = openWithSide(folder / "dropped.replay");
    ASSERT_TRUE(std::holds_alternative<OutputFiles>(dropped));
    OutputFiles& outputs = std::get<OutputFiles>(dropped);
    writeText(*outputs.sink(1), "plix3d-replay 1\n");
    outputs.sink(1)->flush();
    outputs.drop(1);
    EXPECT_EQ(outputs.sink(1), nullptr);
    EXPECT_TRUE(outputs.commit().empty());
    EXPECT_TRUE(outputs.takeWarnings().empty());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"trace"});
}

// A signal ends the process with 128 + its number, and removes every file
// made beside a target: the old file stays as it was, no new one appears.
TEST(OutputFiles, ASignalLeavesNoOutputBehind) {
    const ScratchFolder folder;
    folder.write("old", "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        const pid_t child = ::fork();
        if (child == 0) {
            endRunOnSignals();
            const std::vector<OutputRequest> requests{{"--trace", folder / "old"},
                                                      {"--wav", folder / "new"}};
            auto opened = OutputFiles::open(requests, "", OutputMode::Whole);
            if (!std::holds_alternative<OutputFiles>(opened)) ::_exit(90);
            writeText(*std::get<OutputFiles>(opened).sink(0), "half");
            std::get<OutputFiles>(opened).sink(0)->flush();
            ::raise(signal);
            ::_exit(91);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"old"}) << "signal " << signal;
        EXPECT_EQ(folder.read("old"), "old");
    }
}

}  // namespace
}  // namespace plix
