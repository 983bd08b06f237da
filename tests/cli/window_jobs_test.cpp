#include "cli/window_jobs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/settings.hpp"
#include "support/memory_sink.hpp"
#include "support/scratch_folder.hpp"

namespace plix {
namespace {

class NotedLines final : public RunMessages {
  public:
    void note(std::string_view line) override { lines.emplace_back(line); }
    void fatalStop(std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

// The settings a window run starts with from `words` (its command line),
// or the exit status it ended with; what it said goes to `noted`.
std::variant<Options, int> settle(const std::vector<std::string>& words, NotedLines& noted) {
    const std::vector<std::string_view> args(words.begin(), words.end());
    const ParsedCommandLine parsed = parseCommandLine(args);
    EXPECT_TRUE(std::holds_alternative<Options>(parsed));
    return withSettings(std::get<Options>(parsed), args, noted);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteConfig, WritesEverySettingInForceAndKeepsTheOldFile) {
    testing::ScratchFolder scratch;
    const std::string ini = scratch / "c.ini";
    scratch.write("c.ini", "# my own words\nvolume = 40\n");
    NotedLines noted;
    const auto ended = settle(
        {"--config", ini, "--speaker", "classic", "--history-runs=4", "--write-config"}, noted);
    ASSERT_TRUE(std::holds_alternative<int>(ended));
    EXPECT_EQ(std::get<int>(ended), kExitEnded);
    const std::string written = scratch.read("c.ini");
    for (const char* line : {"\nspeaker = classic\n", "\nvolume = 40\n", "\nhistory_runs = 4\n",
                             "\nno_replay_history = no\n", "\n# scale = 3\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(scratch.read("c.ini.bak"), "# my own words\nvolume = 40\n");
    ASSERT_EQ(noted.lines.size(), 1u);
    EXPECT_EQ(noted.lines[0],
              "wrote the settings to '" + ini + "'; the old file is kept as '" + ini + ".bak'");

    // Written again, the file reads back as the same settings.
    NotedLines again;
    const auto reread = settle({"--config", ini}, again);
    ASSERT_TRUE(std::holds_alternative<Options>(reread));
    const Options& back = std::get<Options>(reread);
    EXPECT_EQ(back.speaker, Speaker::Classic);
    EXPECT_EQ(back.volumePercent, 40);
    EXPECT_EQ(back.historyRuns, 4);
    EXPECT_EQ(back.scale, 0);
    EXPECT_TRUE(again.lines.empty()) << again.lines.front();
}

TEST(WriteConfig, FollowsALinkKeepsTheModeAndNeedsNoOldFile) {
    testing::ScratchFolder scratch;
    scratch.write("real.ini", "volume = 10\n");
    ASSERT_EQ(::chmod((scratch / "real.ini").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.ini", (scratch / "link.ini").c_str()), 0);
    NotedLines noted;
    EXPECT_EQ(std::get<int>(settle({"--config", scratch / "link.ini", "--write-config"}, noted)),
              kExitEnded);
    struct stat status {};
    ASSERT_EQ(::lstat((scratch / "link.ini").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::stat((scratch / "real.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(scratch.read("real.ini").find("\nvolume = 10\n"), std::string::npos);
    // The old settings kept are as private as they were.
    EXPECT_EQ(scratch.read("link.ini.bak"), "volume = 10\n");
    ASSERT_EQ(::stat((scratch / "link.ini.bak").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A settings file that is not there yet is made, with nothing to keep.
    NotedLines fresh;
    const std::string made = scratch / "new/folder/plix3d.ini";
    EXPECT_EQ(std::get<int>(settle({"--config", made, "--write-config"}, fresh)), kExitEnded);
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_FALSE(std::filesystem::exists(made + ".bak"));
    EXPECT_EQ(fresh.lines, std::vector<std::string>{"wrote the settings to '" + made + "'"});
}

// A device is written into, and there is no old file of it to keep.
TEST(WriteConfig, WritesIntoADeviceAndKeepsNoCopyOfIt) {
    testing::ScratchFolder scratch;
    if (!scratch.makeDevice("null", 3)) GTEST_SKIP() << "cannot make a device node (not root)";
    NotedLines noted;
    EXPECT_EQ(std::get<int>(settle({"--config", scratch / "null", "--write-config"}, noted)),
              kExitEnded);
    EXPECT_EQ(noted.lines,
              std::vector<std::string>{"wrote the settings to '" + (scratch / "null") + "'"});
    struct stat status {};
    ASSERT_EQ(::lstat((scratch / "null").c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(namesIn(scratch.path().string()), std::vector<std::string>{"null"});
}

TEST(WriteConfig, NeverReplacesAFileItCannotRead) {
    testing::ScratchFolder scratch;
    // Too large to be a settings file: perhaps not one at all.
    const std::string large = "# large\n" + std::string(std::size_t{1} << 20, '#');
    scratch.write("large.ini", large);
    NotedLines noted;
    EXPECT_EQ(std::get<int>(settle({"--config", scratch / "large.ini", "--write-config"}, noted)),
              kExitOutputFailed);
    EXPECT_EQ(scratch.read("large.ini"), large);
    ASSERT_EQ(noted.lines.size(), 1u);
    EXPECT_NE(noted.lines[0].find("larger than 1 MiB; it is not replaced"), std::string::npos)
        << noted.lines[0];

    // One the player may not read (root reads every file).
    if (::geteuid() == 0) return;
    scratch.write("c.ini", "# unreadable\n");
    ASSERT_EQ(::chmod((scratch / "c.ini").c_str(), 0200), 0);
    NotedLines refused;
    EXPECT_EQ(std::get<int>(settle({"--config", scratch / "c.ini", "--write-config"}, refused)),
              kExitOutputFailed);
    ::chmod((scratch / "c.ini").c_str(), 0600);
    EXPECT_EQ(scratch.read("c.ini"), "# unreadable\n");
    EXPECT_FALSE(std::filesystem::exists(scratch / "c.ini.bak"));
}

// Sets an environment variable for the life of the object.
class Environment {
  public:
    Environment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ReplayHistory, NamesANewFileOfItsOwnOrNoneWithOneWarning) {
    testing::ScratchFolder scratch;
    {
        const Environment data("XDG_DATA_HOME", scratch.path().string());
        NotedLines noted;
        const std::string next = replayHistoryFile(Options{}, noted);
        const std::filesystem::path file(next);
        EXPECT_EQ(file.parent_path(), scratch / "plix3d/replays");
        EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
        const std::string name = file.filename().string();
        EXPECT_EQ(name, name.substr(0, 16) + std::to_string(::getpid()) + ".replay");
        EXPECT_TRUE(std::all_of(name.begin(), name.begin() + 15, [](char c) {
            return c == '-' || (c >= '0' && c <= '9');
        })) << name;
        EXPECT_TRUE(noted.lines.empty());

        // No history where the run records or replays already, or is told not to.
        for (const auto& words : std::vector<std::vector<std::string>>{{"--record", "r.replay"},
                                                                       {"--replay", "r.replay"},
                                                                       {"--no-replay-history"},
                                                                       {"--headless"}}) {
            const std::vector<std::string_view> args(words.begin(), words.end());
            EXPECT_EQ(replayHistoryFile(std::get<Options>(parseCommandLine(args)), noted), "")
                << words[0];
        }
        EXPECT_TRUE(noted.lines.empty());
    }
    // A folder that cannot be made: the run goes on without, and says so once.
    scratch.write("file", "");
    const Environment data("XDG_DATA_HOME", scratch / "file");
    NotedLines noted;
    EXPECT_EQ(replayHistoryFile(Options{}, noted), "");
    EXPECT_EQ(noted.lines,
              std::vector<std::string>{"cannot make the folder '" + (scratch / "file") +
                                       "': File exists" + std::string(kNoHistoryKept)});
}

// Only the history's own names are pruned, and only as many as make room
// for the newest; what the player put there stays and does not count.
TEST(ReplayHistory, PrunesOnlyItsOwnNamesToTheNewest) {
    const std::vector<std::string> players = {"0-best.replay",
                                              "1st-place.replay",
                                              "best-run.replay",
                                              "notes.txt",
                                              "20000101-000001-1 (best).replay",
                                              "20000101-000001.replay",
                                              "2000010-000001-1.replay",
                                              "plix3d-20000101-000000.replay"};
    const std::vector<std::string> ours = {"20000101-000001-1.replay", "20000101-000002-77.replay",
                                           "20000101-000003-1.replay", "20000101-000004-123.replay",
                                           "20000102-000000-9.replay"};
    struct Case {
        int runsKept;
        std::size_t oursKept;  // the newest
    };
    for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{10, 5}, Case{5, 5}, Case{0, 1}}) {
        testing::ScratchFolder scratch;
        for (const std::string& name : players) scratch.write(name, "mine");
        for (const std::string& name : ours) scratch.write(name, "plix3d-replay 1\n");
        // A link or a folder of the history's form is not one of its recordings.
        std::filesystem::create_symlink("best-run.replay", scratch / "19990101-000000-1.replay");
        std::filesystem::create_directory(scratch / "19990101-000000-2.replay");
        pruneReplayHistory(scratch / ours.back(), c.runsKept);

        std::vector<std::string> expected = players;
        expected.insert(expected.end(), ours.end() - static_cast<std::ptrdiff_t>(c.oursKept),
                        ours.end());
        expected.push_back("19990101-000000-1.replay");
        expected.push_back("19990101-000000-2.replay");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(scratch.path().string()), expected) << c.runsKept;
        for (const std::string& name : players) EXPECT_EQ(scratch.read(name), "mine") << name;
    }
}

std::vector<SettingInForce> changed(std::string_view option, std::vector<std::string> values) {
    return {{findOption(option), std::move(values)}};
}

// What the menu saves, the next start reads, with the player's own lines
// still in the file; a file that cannot be read or written is left as it
// was, and one line says why.
TEST(MenuSave, EditsTheSettingsFileInPlaceOrSaysWhyNot) {
    testing::ScratchFolder scratch;
    scratch.write("a-file", "not a folder\n");
    ASSERT_TRUE(std::filesystem::create_directory(scratch / "a-folder.ini"));
    struct Case {
        const char* what;
        std::string path;
        std::optional<std::string> before;  // the file's text, if it is there
        std::vector<SettingInForce> changed;
        std::optional<std::string> problem;
        std::optional<std::string> after;  // the file's text afterwards
    };
    const std::string mine = scratch / "mine.ini";
    const std::string other = scratch / "other.ini";
    const std::string made = scratch / "new/folder/plix3d.ini";
    const Case cases[] = {
        {"the player's file, their comment kept", mine, "# my comment\nvolume = 80\nscale = 3\n",
         changed("--volume", {"40"}), std::nullopt, "# my comment\nvolume = 40\nscale = 3\n"},
        {"no file yet: made, with its folders", made, std::nullopt, changed("--bind", {"z=Ins"}),
         std::nullopt, "bind = z=Ins\n"},
        {"a folder where the file should be: not read, not replaced", scratch / "a-folder.ini",
         std::nullopt, changed("--volume", {"40"}),
         "cannot save the settings in '" + (scratch / "a-folder.ini") +
             "': Is a directory; it is not replaced",
         std::nullopt},
        {"a file where a folder should be", scratch / "a-file/plix3d.ini", std::nullopt,
         changed("--volume", {"40"}),
         "cannot save the settings in '" + (scratch / "a-file/plix3d.ini") + "': Not a directory",
         std::nullopt},
        {"a value the file cannot hold: nothing written", other, "volume = 80\n",
         changed("--bind", {"a ;b=Ins"}),
         "cannot save the settings in '" + other + "': the file cannot hold 'bind = a ;b=Ins'",
         "volume = 80\n"},
        {"no settings file at all", "", std::nullopt, changed("--volume", {"40"}),
         "cannot save the settings: neither XDG_CONFIG_HOME nor HOME is set", std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.before) scratch.write(std::filesystem::path(c.path).filename().string(), *c.before);
        EXPECT_EQ(saveSettings(c.path, c.changed), c.problem) << c.what;
        if (c.after) {
            const std::string name =
                std::filesystem::path(c.path).lexically_relative(scratch.path()).string();
            EXPECT_EQ(scratch.read(name), *c.after) << c.what;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "a-folder.ini"));

    // The next start reads what was saved, and the comment is still there.
    NotedLines noted;
    const auto next = settle({"--config", mine}, noted);
    ASSERT_TRUE(std::holds_alternative<Options>(next));
    EXPECT_EQ(std::get<Options>(next).volumePercent, 40);
    EXPECT_EQ(std::get<Options>(next).scale, 3);
    EXPECT_TRUE(noted.lines.empty());
    EXPECT_EQ(scratch.read("mine.ini").substr(0, 13), "# my comment\n");
}

TEST(MenuSave, SavesIntoTheFileTheRunRead) {
    testing::ScratchFolder scratch;
    Environment config("XDG_CONFIG_HOME", scratch / "config");
    Options options;
    EXPECT_EQ(settingsPath(options), scratch / "config/plix3d/plix3d.ini");
    options.configPath = scratch / "other.ini";
    EXPECT_EQ(settingsPath(options), scratch / "other.ini");
}

TEST(MenuSave, KnowsTheSettingsTheCommandLineGave) {
    const struct {
        std::vector<std::string_view> args;
        std::vector<std::string> given;
    } cases[] = {
        {{}, {}},
        {{"--volume", "40", "--scale=3"}, {"--volume", "--scale"}},
        // Options that are no settings are not marked; each setting once.
        {{"--trace", "t.jsonl", "--bind", "z=Ins", "--bind=x=Del", "--fullscreen", "--config",
          "c.ini"},
         {"--bind", "--fullscreen"}},
        {{"--laptop-keys", "--pause-on-focus-loss", "no"},
         {"--laptop-keys", "--pause-on-focus-loss"}},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsGiven(c.args), c.given);
}

// The window's state file keeps whether the menu was ever opened, with the
// window's place; a file from before the menu still reads.
TEST(WindowState, RemembersThatTheMenuWasOpened) {
    testing::ScratchFolder scratch;
    Environment state("XDG_STATE_HOME", scratch.path().string());
    const std::string file = scratch / "plix3d/window.ini";
    const WindowPlace place{10, 20, 640, 480, false};
    NotedLines noted;
    Options options;

    EXPECT_EQ(rememberedWindow(options).menuSeen, false);
    rememberWindow({}, place, false, noted);
    EXPECT_NE(scratch.read("plix3d/window.ini").find("\nmenu_seen = no\n"), std::string::npos);
    EXPECT_FALSE(rememberedWindow(options).menuSeen);

    // The same place, the menu opened: written.
    rememberWindow({place, false}, place, true, noted);
    EXPECT_NE(scratch.read("plix3d/window.ini").find("\nmenu_seen = yes\n"), std::string::npos);
    RememberedWindow remembered = rememberedWindow(options);
    EXPECT_EQ(remembered.place, place);
    EXPECT_TRUE(remembered.menuSeen);

    // Another window that never opened it moves: the menu stays seen.
    const WindowPlace moved{30, 40, 640, 480, false};
    rememberWindow({place, false}, moved, false, noted);
    remembered = rememberedWindow(options);
    EXPECT_EQ(remembered.place, moved);
    EXPECT_TRUE(remembered.menuSeen);

    // A file from before the menu; and a run told its size keeps no place
    // from the file but still knows of the menu.
    scratch.write("plix3d/window.ini",
                  "x = 1\ny = 2\nwidth = 300\nheight = 200\nfullscreen = no\n");
    remembered = rememberedWindow(options);
    EXPECT_EQ(remembered.place, (WindowPlace{1, 2, 300, 200, false}));
    EXPECT_FALSE(remembered.menuSeen);
    scratch.write("plix3d/window.ini", windowStateText({moved, true}));
    options.scale = 2;
    remembered = rememberedWindow(options);
    EXPECT_EQ(remembered.place, std::nullopt);
    EXPECT_TRUE(remembered.menuSeen);
    EXPECT_TRUE(noted.lines.empty());
    (void)file;
}

// The bytes pass through unchanged, and a round line is seen wherever the
// pieces are cut; a line that only holds the word elsewhere is no round.
TEST(RoundWatch, SeesARoundLineInPiecesCutAnywhere) {
    const std::string head = "plix3d-replay 1\nversion 1.0.0\nstart host=window speed=100\n";
    struct Case {
        std::string text;
        bool round;
    };
    const Case cases[] = {
        {head, false},
        {head + "time 1 4320000 0\nkey 1 1 0 0\nend ended 0 0 0f6e56838b807bcf 1 2 3\n", false},
        {head + "key 1 round 0 0\nstart round 1\n#round 1 49 22 0 0\nrounds 1\n", false},
        {head + "time 1 4320000 0\nround 1 49 22 0 0\n", true},
        {"round 1 49 22 0 0\n", true},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            testing::MemorySink sink;
            RoundWatch watch(sink);
            writeText(watch, std::string_view(c.text).substr(0, cut));
            watch.flush();
            writeText(watch, std::string_view(c.text).substr(cut));
            EXPECT_EQ(watch.sawRound(), c.round) << c.text << " cut at " << cut;
            EXPECT_EQ(sink.text(), c.text);
            EXPECT_EQ(sink.flushedAt, std::vector<std::size_t>{cut});
        }
    }
}

}  // namespace
}  // namespace plix
