// The one way the program writes a file of its own outside a run's outputs
// (the settings, the window's place, screenshots), by the rules of the run's
// outputs (output_files.hpp), after making the folders on the way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plix {

enum class WriteMode {
    // Written whole or not at all, as a run's output: a symlink is followed
    // (its target replaced, the link kept); a device or a FIFO is written
    // straight into; a regular file is replaced through a new file beside it
    // that keeps the old one's mode; a file that may not be written is
    // refused.
    Replace,
    // A new file, never one that exists (nor a link of that name): a taken
    // name touches nothing and says so.
    CreateNew,
};

// Why a file was not written: the system's words, fit to follow
// "cannot write 'PATH': ".
struct WriteFailure {
    std::string reason;
    bool taken = false;  // CreateNew found the name taken
};

// Writes `bytes` as the file at `path`, making its folders first (0755); a
// new file gets 0666 less the umask, a replaced one keeps its mode; with
// `fileMode`, a regular file gets that mode instead (its permission bits,
// the umask not applied), before a byte of it is written: a copy of a file
// only its owner may read is never readable by others. Nothing when every
// byte is written.
std::optional<WriteFailure> writeFile(const std::string& path, std::string_view bytes,
                                      WriteMode mode,
                                      std::optional<unsigned> fileMode = std::nullopt);

// Makes each folder of `folder` that is missing, with mode 0755. Nothing when
// all are there or made, else the one line that says which could not be:
// "cannot make the folder 'X': REASON".
std::optional<std::string> makeFolders(const std::string& folder);

}  // namespace plix
