// What the program does around a window run, besides running it: the
// player's settings file (and --write-config), the replay history, where the
// window stood last, and loading the window module. A build without a
// window has these too, doing nothing: a window run there ends with one
// line saying so, and a headless run never needs them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "cli/options.hpp"
#include "media/byte_sink.hpp"
#include "shared/screen_shape.hpp"

namespace plix {

// The command line of a window run after the player's settings file (the
// default one, or --config's): its options; or the exit status when the run
// ends here (a settings file it was told to read and cannot, a bad option
// in the file's lines and the command line together, or --write-config done).
std::variant<Options, int> withSettings(const Options& given,
                                        const std::vector<std::string_view>& args,
                                        RunMessages& messages);

// A new file in the replay history ($XDG_DATA_HOME/plix3d/replays/, by
// default ~/.local/share/plix3d/replays/), named by the local time and the
// process: YYYYmmdd-HHMMSS-PID.replay, the history's own names. Empty when
// the run keeps no history: it is headless, records or replays already, the
// player said so, or there is no data folder; or the history's folder
// cannot be made, which one warning says, ending with kNoHistoryKept.
std::string replayHistoryFile(const Options& options, RunMessages& messages);

// How every warning about the history's file ends: the game plays on.
inline constexpr std::string_view kNoHistoryKept =
    "; the replay history keeps no recording of this run";

// After a window run whose window opened: removes the oldest recordings of
// the history that bear its own names (YYYYmmdd-HHMMSS-PID.replay) from the
// folder of `historyFile`, so that the newest `runsKept` stay, this run's
// among them if it was kept. Every other file there is the player's (a
// recording renamed, one saved from the page) and is neither removed nor
// counted.
void pruneReplayHistory(const std::string& historyFile, int runsKept);

// The history keeps only runs that played. The sink a window run records
// its history into, passing every byte on to `sink`, and noting whether a
// round was set up: whether the recording's round line (docs/REPLAYS.md)
// went by.
class RoundWatch final : public ByteSink {
  public:
    explicit RoundWatch(ByteSink& sink) : sink_(sink) {}

    bool sawRound() const { return sawRound_; }

    void write(std::span<const std::uint8_t> bytes) override {
        for (std::size_t i = 0; i < bytes.size() && !sawRound_; ++i) {
            watch(static_cast<char>(bytes[i]));
        }
        sink_.write(bytes);
    }
    bool canRewrite() const override { return sink_.canRewrite(); }
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        sink_.rewrite(offset, bytes);
    }
    void flush() override { sink_.flush(); }
    void endShort(std::string_view why) override { sink_.endShort(why); }

  private:
    static constexpr std::string_view kRoundLine = "round ";
    static constexpr std::size_t kInsideALine = kRoundLine.size() + 1;

    // The bytes come in pieces cut anywhere: how much of a line's start
    // matched is kept from one to the next.
    void watch(char c) {
        if (matched_ < kRoundLine.size() && c == kRoundLine[matched_]) {
            sawRound_ = ++matched_ == kRoundLine.size();
            return;
        }
        matched_ = c == '\n' ? 0 : kInsideALine;
    }

    ByteSink& sink_;
    std::size_t matched_ = 0;  // at the start of a line, nothing matched yet
    bool sawRound_ = false;
};

// The settings file a window run reads: --config's, or the default one in
// the config folder; empty when there is none (no home folder).
std::string settingsPath(const Options& options);

// The settings a window run's command line gives, by their options' names
// ("--volume"), each once, in the order they come: the menu marks them.
std::vector<std::string> settingsGiven(const std::vector<std::string_view>& args);

// Saves the settings the in-game menu changed (each with its whole new list
// of values) into the settings file at `path`, editing it in place
// (editSettingsText) through the one file writer, its folder made if need
// be; a missing file is made. Nothing when saved; else the one line that
// says why not (the file, a folder, a file there that cannot be read and so
// is never replaced, a value the file cannot hold), for the menu and the
// standard error to show: the game goes on with the change in force.
std::optional<std::string> saveSettings(const std::string& path,
                                        const std::vector<SettingInForce>& changed);

// What the last window run left in the state file: where the window stood,
// when this run does not say where it goes (by its scale or full screen),
// and whether the in-game menu was ever opened.
struct RememberedWindow {
    std::optional<WindowPlace> place;
    bool menuSeen = false;
};
RememberedWindow rememberedWindow(const Options& options);
// Remembers where the window stood at the end (`after`) and whether the menu
// has been opened (`menuSeen`: before this run or in it), when that changed;
// a menu another window opened meanwhile stays seen. A failure is a note.
void rememberWindow(const RememberedWindow& before, const WindowPlace& after, bool menuSeen,
                    RunMessages& messages);

// Where F12 saves the screen: plix3d/ in the player's pictures folder;
// empty when there is none.
std::string screenshotFolder();

// The entry called `entryName` of the window module `fileName`, loaded now
// that a window run starts; or the line that says why it cannot be.
std::variant<void*, std::string> loadWindowEntry(std::string_view fileName, const char* entryName);

}  // namespace plix
