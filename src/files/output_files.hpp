// The output files of a run (--trace, --screenshot, --wav): opened by the
// program before the run starts, written by the run's host through byte
// sinks, and finished by the program after the run ends. No host touches
// the file system for its outputs.
//
// Where each output goes:
//   - "-", /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are the
//     open descriptor itself, written straight into;
//   - a file that exists and is not a regular file (a device, a FIFO) is
//     written straight into, never replaced;
//   - a symlink is followed, and its target written as below;
//   - a regular file, new or old, is written to a new file beside it that
//     takes its place only when the run has ended and every byte is written
//     (OutputMode::Whole), or in place as the run goes (OutputMode::InPlace).
//     A file the user may not write is refused with the system's reason;
//     a replaced file keeps its mode;
//   - an output asked for as a new file (OutputRequest::createNew) is made
//     under the name it is given, never over a file or a link already there.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files/write_file.hpp"
#include "media/byte_sink.hpp"

namespace plix {

// One output a command line asks for: the option that names it, and its
// file as given (empty: that output is not made).
struct OutputRequest {
    std::string_view option;
    std::string path;
    // A log (the recording) is written in place as the run goes whatever
    // the mode of the others: a run killed half-way still leaves what it
    // had flushed.
    bool log = false;
    // A new file, written in place as a log, that may not exist yet: the
    // window's replay history names a file of its own, and never writes
    // over another run's (or follows a link put there). Refused when the
    // name is taken.
    bool createNew = false;
    // A file the run keeps beside what it was asked for (the replay
    // history's recording), whose loss is no failure of the run: one that
    // cannot be opened is not made, and one not written whole is removed;
    // either is said by a warning (OutputFiles::takeWarnings) instead.
    bool sideFile = false;
};

// A file the run reads (the key script, a recording): no output may name it.
struct InputRequest {
    std::string_view what;  // "the key script"
    std::string path;       // empty: none
};

enum class OutputMode {
    // Each regular file is written whole or not at all: a run that fails to
    // start, is stopped by a signal or cannot write leaves the old file as
    // it was. The headless run's outputs.
    Whole,
    // Each file is written in place as the run goes, so that a watcher can
    // follow it; the old contents go when the run writes its first byte. The
    // trace of a windowed run.
    InPlace,
};

// Why the outputs could not be opened, in words fit for one error line: two
// of them (or one and the key script) name one file, which is a usage
// error, or one cannot be written.
struct OutputsNotOpened {
    bool clash = false;
    std::string line;
};

class OutputFile;

// Every output of one run.
class OutputFiles {
  public:
    // Checks that no two requests, and no request and the key script
    // (`keysPath`, empty for none), name one file, then opens each.
    static std::variant<OutputFiles, OutputsNotOpened> open(std::span<const OutputRequest> requests,
                                                            std::string_view keysPath,
                                                            OutputMode mode);
    // The same with any number of inputs.
    static std::variant<OutputFiles, OutputsNotOpened> open(std::span<const OutputRequest> requests,
                                                            std::span<const InputRequest> inputs,
                                                            OutputMode mode);

    OutputFiles(OutputFiles&&) noexcept;
    OutputFiles& operator=(OutputFiles&&) noexcept;
    ~OutputFiles();

    // The sink of the request at `index`; null when it asked for nothing.
    ByteSink* sink(std::size_t index);

    // The run has ended: each file takes its place, or is left out if any
    // of its bytes could not be written. One line for each output that was
    // not written whole: the file's name and the system's reason (a side
    // file's line is a warning instead).
    std::vector<std::string> commit();
    // The lines about side files not made or not kept (each "cannot write
    // 'PATH': REASON"), said by open and by commit, and not yet taken.
    std::vector<std::string> takeWarnings();
    // The output at `index` is not kept after all: it is closed, and a file
    // this run made for it (a new file, createNew) is removed whatever was
    // written to it. Its sink is gone.
    void drop(std::size_t index);
    // The run never started or did not end: no output takes its place, and
    // a file this run made in place is removed if nothing was written to it.
    void discard();

  private:
    OutputFiles();
    std::vector<std::unique_ptr<OutputFile>> files_;  // null where nothing was asked or made
    std::vector<std::string> warnings_;
};

// One file written at once by the rules above, outside any run: the core
// of writeFile (write_file.hpp), which makes the folders on the way first.
// WriteMode::Replace writes it as OutputMode::Whole writes an output, and
// WriteMode::CreateNew as a new file, removed again if any byte of it could
// not be written. A regular file written gets `fileMode` where given (see
// writeFile). An ending signal that comes while the file beside the target
// is there removes it, as endRunOnSignals does, unless the signal has a
// handler of its own or is ignored.
std::optional<WriteFailure> writeOneOutput(const std::string& path,
                                           std::span<const std::uint8_t> bytes, WriteMode mode,
                                           std::optional<unsigned> fileMode = std::nullopt);

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE end the process at once
// with exit status 128 + the signal's number, after removing every file an
// output of OutputMode::Whole made beside its target: a run ended by a
// signal writes no output. A signal the process was started ignoring (as
// nohup starts it) stays ignored. A windowed run keeps SDL's own handling, in
// which closing the window, SIGINT, SIGTERM and SIGHUP end the program normally.
void endRunOnSignals();

}  // namespace plix
