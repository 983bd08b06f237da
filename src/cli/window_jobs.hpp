// What the program does around a window run, besides running it: the
// player's settings file (and --write-config), the replay history, where the
// window stood last, and loading the window module. A build without a
// window has these too, doing nothing: a window run there ends with one
// line saying so, and a headless run never needs them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/finish.hpp"
#include "cli/options.hpp"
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
// process, after pruning the oldest so that with it the newest
// `options.historyRuns` are kept. Empty when the run keeps no history: it
// is headless, records or replays already, the player said so, or there is no such folder
// and none can be made.
std::string replayHistoryFile(const Options& options);

// Where the last window run left the window, when this run does not say
// where it goes (by its scale or full screen).
std::optional<WindowPlace> rememberedPlace(const Options& options);
// Remembers where the window stood at the end, when that changed; a failure
// is a note.
void rememberPlace(const std::optional<WindowPlace>& before, const WindowPlace& after,
                   RunMessages& messages);

// Where F12 saves the screen: plix3d/ in the player's pictures folder;
// empty when there is none.
std::string screenshotFolder();

// The entry called `entryName` of the window module `fileName`, loaded now
// that a window run starts; or the line that says why it cannot be.
std::variant<void*, std::string> loadWindowEntry(std::string_view fileName, const char* entryName);

}  // namespace plix
