#include "files/output_files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <utility>

#include "shared/quoted.hpp"

namespace plix {

namespace {

// ---- Temporary files and the signals that must remove them ----

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporary files on disk now, for the signal handler to remove. A
// handler reaches no state but a global one, so this table is the one
// process-wide state of the program; it is changed only while the signals
// are held back, and read only by the handler.
constexpr std::size_t kMostTemporaries = 8;
struct TemporaryTable {
    volatile sig_atomic_t used[kMostTemporaries];
    char paths[kMostTemporaries][PATH_MAX];
};
TemporaryTable temporaries;

extern "C" void endOnSignal(int signal) {
    for (std::size_t slot = 0; slot < kMostTemporaries; ++slot) {
        if (temporaries.used[slot] != 0) ::unlink(temporaries.paths[slot]);
    }
    ::_exit(128 + signal);
}

// Holds the ending signals back for its lifetime, so that a file and its
// entry in the table come and go together.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_;
};

// Called with the signals held. The slot of `path`, or none when the table is full.
std::optional<std::size_t> remember(const std::string& path) {
    for (std::size_t slot = 0; slot < kMostTemporaries; ++slot) {
        if (temporaries.used[slot] != 0) continue;
        std::memcpy(temporaries.paths[slot], path.c_str(), path.size() + 1);
        temporaries.used[slot] = 1;
        return slot;
    }
    return std::nullopt;
}

// For a file written outside a run, where no handler is set: while it
// lasts, an ending signal whose action is the default one (the process
// ends) removes the temporary files first, as a run's ending signals do. A
// signal with a handler of its own (the window's) or ignored is left so.
class RemovedOnSignals {
  public:
    RemovedOnSignals() {
        struct sigaction action {};
        action.sa_handler = endOnSignal;
        sigfillset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            struct sigaction& before = before_[i];
            if (sigaction(kEndingSignals[i], nullptr, &before) != 0) continue;
            if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL) continue;
            taken_[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
        }
    }
    ~RemovedOnSignals() {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            if (taken_[i]) sigaction(kEndingSignals[i], &before_[i], nullptr);
        }
    }
    RemovedOnSignals(const RemovedOnSignals&) = delete;
    RemovedOnSignals& operator=(const RemovedOnSignals&) = delete;

  private:
    struct sigaction before_[std::size(kEndingSignals)]{};
    bool taken_[std::size(kEndingSignals)] = {};
};

// ---- Paths ----

std::string reason(int error) {
    return std::strerror(error);
}

// The folder part of `path` ready to have a name appended ("", "/" or
// "dir/"), and its last part.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string folderOf(const std::string& path) {
    const std::string folder = splitPath(path).first;
    if (folder.empty()) return ".";
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

// The descriptor a name stands for: "-", /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N. These are the open file itself: renaming over
// what they point to would replace the caller's file.
std::optional<int> descriptorNamed(std::string_view path) {
    if (path == "-" || path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(folder)) continue;
        const std::string_view digits = path.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        if (!digits.empty() && error == std::errc{} && end == digits.data() + digits.size()) {
            return fd;
        }
    }
    return std::nullopt;
}

// Where an output's bytes go: an open descriptor, or a path with no
// symlink as its last part (it may not exist yet).
struct Place {
    std::optional<int> descriptor;
    std::string path;
};

// Follows the symlinks of the last part of `path`; the folders on the way
// are the system's to follow. An errno when that fails.
std::variant<Place, int> resolve(const std::string& path) {
    constexpr int kMostLinks = 40;  // as the system allows in one lookup
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        if (const std::optional<int> fd = descriptorNamed(current)) return Place{fd, {}};
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno == ENOENT) return Place{std::nullopt, current};
            return errno;
        }
        if (!S_ISLNK(status.st_mode)) return Place{std::nullopt, current};
        std::array<char, PATH_MAX> link{};
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == link.size()) return ENAMETOOLONG;
        const std::string target(link.data(), static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : splitPath(current).first + target;
    }
    return ELOOP;
}

// What two names are compared by: the file's device and inode where it
// exists, its path with the folder resolved where it does not yet.
struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;

    bool operator==(const Identity& other) const {
        if (!known || !other.known) return false;
        if (path.empty() != other.path.empty()) return false;
        return path.empty() ? device == other.device && inode == other.inode : path == other.path;
    }
};

Identity identityOf(const std::string& name) {
    const auto resolved = resolve(name);
    if (std::holds_alternative<int>(resolved)) return {};
    const Place& place = std::get<Place>(resolved);
    struct stat status {};
    if (place.descriptor) {
        if (::fstat(*place.descriptor, &status) != 0) return {};
        return {true, status.st_dev, status.st_ino, {}};
    }
    if (::stat(place.path.c_str(), &status) == 0) return {true, status.st_dev, status.st_ino, {}};
    char folder[PATH_MAX];
    if (::realpath(folderOf(place.path).c_str(), folder) == nullptr) {
        return {true, 0, 0, place.path};
    }
    return {true, 0, 0, std::string(folder) + "/" + splitPath(place.path).second};
}

// How an error line shows an output's file.
std::string shown(std::string_view path) {
    return path == "-" ? std::string("standard output") : quotedPath(path);
}

// ---- Writing ----

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

// A name for a new file beside `target` that fits the folder's name limit:
// ".NAME.XXXXXXXX.tmp", with NAME cut short where it must be.
std::string temporaryName(const std::string& target, std::mt19937_64& random) {
    const auto [folder, name] = splitPath(target);
    long nameLimit = ::pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
    if (nameLimit <= 0) nameLimit = 255;
    constexpr std::size_t kRandomLetters = 8;
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t fixed = std::string_view(".").size() * 2 + kRandomLetters + 4;
    const std::size_t kept =
        std::min(name.size(), static_cast<std::size_t>(std::max<long>(nameLimit - fixed, 0)));
    std::string result = folder + "." + name.substr(0, kept) + ".";
    for (std::size_t i = 0; i < kRandomLetters; ++i) result += kLetters[random() % kLetters.size()];
    return result + ".tmp";
}

}  // namespace

// One output: a byte sink over a descriptor, with a buffer, that keeps the
// first failure and reports it when the run is finished.
class OutputFile final : public ByteSink {
  public:
    OutputFile(std::string shownName, int fd, bool ownsFd)
        : shown_(std::move(shownName)), fd_(fd), ownsFd_(ownsFd) {}
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Written to `temporary` (listed in `slot`), which replaces `target` when done.
    void replaces(std::string target, std::string temporary, std::optional<std::size_t> slot) {
        target_ = std::move(target);
        temporary_ = std::move(temporary);
        slot_ = slot;
        rewritable_ = true;
    }
    // A regular file written in place: emptied when the first byte comes.
    void inPlace(std::string target, bool created) {
        target_ = std::move(target);
        created_ = created;
        emptied_ = false;
        rewritable_ = true;
    }
    void rewritableFrom(std::uint64_t base) {
        rewritable_ = true;
        base_ = base;
    }

    void write(std::span<const std::uint8_t> bytes) override {
        if (!failure_.empty()) return;
        if (bytes.size() > kBufferBytes - held_) drain();
        if (bytes.size() >= kBufferBytes) {
            pass(bytes);
            return;
        }
        // The usual write, a trace line or a piece of sound, is one copy.
        if (!buffer_) buffer_.reset(new std::uint8_t[kBufferBytes]);
        std::memcpy(buffer_.get() + held_, bytes.data(), bytes.size());
        held_ += bytes.size();
    }
    bool canRewrite() const override { return rewritable_; }
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        drain();
        if (!failure_.empty() || !rewritable_) return;
        if (!writeAllAt(fd_, bytes, base_ + offset)) failure_ = reason(errno);
    }
    void flush() override { drain(); }
    void endShort(std::string_view why) override {
        if (endedShort_.empty()) endedShort_ = why;
    }

    // A side file of the run (OutputRequest::sideFile): not written whole,
    // it is not kept.
    void isSideFile() { sideFile_ = true; }

    // Adds the lines that say what went wrong, if anything: to `lines`, or
    // for a side file to `warnings`.
    void commit(std::vector<std::string>& lines, std::vector<std::string>& warnings) {
        const bool made = created_;
        const std::string failure = finish();
        std::vector<std::string>& said = sideFile_ ? warnings : lines;
        if (!failure.empty()) said.push_back("cannot write " + shown_ + ": " + failure);
        if (!endedShort_.empty()) said.push_back(shown_ + " is cut short: " + endedShort_);
        // Half a side file is none: it would not even replay.
        if (sideFile_ && made && !failure.empty()) ::unlink(target_.c_str());
    }

    // Not kept after all: closed, and removed if this run made it, whatever
    // was written to it.
    void drop() {
        const bool made = created_;
        discard();
        if (made) ::unlink(target_.c_str());
    }

    // Ends the file: it takes its place, or is left out if any of its bytes
    // could not be written. The system's reason for that, else empty.
    std::string finish() {
        drain();
        if (failure_.empty()) empty();
        if (!temporary_.empty() && synced_ && failure_.empty() && ::fsync(fd_) != 0) {
            failure_ = reason(errno);
        }
        if (ownsFd_ && ::close(fd_) != 0 && failure_.empty()) failure_ = reason(errno);
        ownsFd_ = false;
        if (!temporary_.empty()) {
            SignalsHeld held;
            if (failure_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
                failure_ = reason(errno);
            }
            if (!failure_.empty()) ::unlink(temporary_.c_str());
            forget();
        }
        created_ = false;
        return failure_;
    }

    // A file that replaces another reaches the disk before it takes the
    // old one's place, so that a crash never leaves it empty. A run's
    // outputs are not synced: they are remade by running again.
    void syncBeforeReplacing() { synced_ = true; }

    void discard() {
        if (ownsFd_) ::close(fd_);
        ownsFd_ = false;
        if (!temporary_.empty()) {
            SignalsHeld held;
            ::unlink(temporary_.c_str());
            forget();
        }
        if (created_ && !emptied_) ::unlink(target_.c_str());
        created_ = false;
    }

  private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    void drain() {
        if (held_ == 0) return;
        pass(std::span(buffer_.get(), held_));
        held_ = 0;
    }
    void pass(std::span<const std::uint8_t> bytes) {
        if (!failure_.empty()) return;
        empty();
        if (failure_.empty() && !writeAll(fd_, bytes)) failure_ = reason(errno);
    }
    // A file written in place loses its old contents only once the run writes.
    void empty() {
        if (emptied_) return;
        emptied_ = true;
        if (::ftruncate(fd_, 0) != 0) failure_ = reason(errno);
    }
    void forget() {
        if (slot_) temporaries.used[*slot_] = 0;
        slot_.reset();
        temporary_.clear();
    }

    std::string shown_;
    int fd_;
    bool ownsFd_;
    std::string target_;
    std::string temporary_;
    std::optional<std::size_t> slot_;
    bool created_ = false;
    bool emptied_ = true;
    bool rewritable_ = false;
    bool synced_ = false;
    bool sideFile_ = false;
    std::uint64_t base_ = 0;
    // The bytes held back, the first `held_` of kBufferBytes (made at the first write).
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t held_ = 0;
    std::string failure_;
    std::string endedShort_;
};

namespace {

// Why an output could not be opened: the system's reason, fit to follow
// "cannot write 'PATH': ", and whether a new file's name was taken.
struct Refusal {
    std::string reason;
    bool exists = false;
};

using Opened = std::variant<std::unique_ptr<OutputFile>, Refusal>;

Opened openDescriptor(const std::string& path, int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return Refusal{reason(errno)};
    if ((flags & O_ACCMODE) == O_RDONLY) return Refusal{"it is open for reading only"};
    auto file = std::make_unique<OutputFile>(shown(path), fd, false);
    struct stat status {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (flags & O_APPEND) == 0 &&
        at >= 0) {
        file->rewritableFrom(static_cast<std::uint64_t>(at));
    }
    return file;
}

Opened openBeside(const std::string& path, const std::string& target, const struct stat* old,
                  std::optional<mode_t> fileMode) {
    std::mt19937_64 random(std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32) ^
                           static_cast<std::uint64_t>(::getpid()));
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string temporary = temporaryName(target, random);
        // The signal handler's table holds no longer path: a system that
        // takes one (the WebAssembly build's) must not overrun it.
        if (temporary.size() >= PATH_MAX) return Refusal{reason(ENAMETOOLONG)};
        SignalsHeld held;
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            const std::string why = reason(errno);
            if (old == nullptr) return Refusal{why};
            // The file itself may be writable: what stands in the way is
            // its folder, and that is what the user can change.
            return Refusal{"it is replaced through a new file made beside it, and its folder " +
                           quotedPath(folderOf(target)) + " lets none be made (" + why +
                           "): that folder must be writable"};
        }
        const std::optional<std::size_t> slot = remember(temporary);
        if (!slot) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return Refusal{"too many output files"};
        }
        auto file = std::make_unique<OutputFile>(shown(path), fd, true);
        file->replaces(target, temporary, slot);
        if (old != nullptr) {
            // The file that takes the old one's place keeps its owner (where
            // the system allows). By path: the WebAssembly build's file
            // system has no descriptor-based calls for these.
            [[maybe_unused]] const int owned = ::chown(temporary.c_str(), old->st_uid, old->st_gid);
        }
        // And its mode, or the one asked for, before a byte is in it.
        if (fileMode || old != nullptr) {
            if (::chmod(temporary.c_str(), fileMode ? *fileMode : old->st_mode & 07777) != 0) {
                return Refusal{reason(errno)};
            }
        }
        return file;
    }
    return Refusal{"no unused name for a file beside it"};
}

Opened openInPlace(const std::string& path, const std::string& target, bool exists) {
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (exists ? 0 : O_CREAT | O_EXCL);
    const int fd = ::open(target.c_str(), flags, 0666);
    if (fd < 0) return Refusal{reason(errno)};
    auto file = std::make_unique<OutputFile>(shown(path), fd, true);
    file->inPlace(target, !exists);
    return file;
}

// A file that may not exist yet, made here under the name it is given and
// written in place: never a file that is there already, nor what a link of
// that name points to.
Opened openNew(const std::string& path, std::optional<mode_t> fileMode = std::nullopt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return Refusal{"it exists already", true};
        return Refusal{reason(errno)};
    }
    auto file = std::make_unique<OutputFile>(shown(path), fd, true);
    file->inPlace(path, true);
    if (fileMode && ::chmod(path.c_str(), *fileMode) != 0) return Refusal{reason(errno)};
    return file;
}

Opened openOutput(const std::string& path, OutputMode mode,
                  std::optional<mode_t> fileMode = std::nullopt) {
    const auto resolved = resolve(path);
    if (const auto* error = std::get_if<int>(&resolved)) return Refusal{reason(*error)};
    const Place& place = std::get<Place>(resolved);
    if (place.descriptor) return openDescriptor(path, *place.descriptor);

    struct stat status {};
    if (::stat(place.path.c_str(), &status) != 0) {
        if (errno != ENOENT) return Refusal{reason(errno)};
        return mode == OutputMode::Whole ? openBeside(path, place.path, nullptr, fileMode)
                                         : openInPlace(path, place.path, false);
    }
    if (S_ISDIR(status.st_mode)) return Refusal{"it is a directory"};
    if (!S_ISREG(status.st_mode)) {
        // A device or a FIFO: written into, never replaced.
        const int fd = ::open(place.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return Refusal{reason(errno)};
        return std::make_unique<OutputFile>(shown(path), fd, true);
    }
    if (mode == OutputMode::InPlace) return openInPlace(path, place.path, true);
    // Root may write where the mode says no; everyone else is refused here,
    // before anything is made.
    if (::access(place.path.c_str(), W_OK) != 0) return Refusal{reason(errno)};
    return openBeside(path, place.path, &status, fileMode);
}

}  // namespace

OutputFiles::OutputFiles() = default;
OutputFiles::OutputFiles(OutputFiles&&) noexcept = default;
OutputFiles& OutputFiles::operator=(OutputFiles&&) noexcept = default;
OutputFiles::~OutputFiles() {
    discard();
}

std::variant<OutputFiles, OutputsNotOpened> OutputFiles::open(
    std::span<const OutputRequest> requests, std::string_view keysPath, OutputMode mode) {
    const InputRequest keys{"the key script", std::string(keysPath)};
    return open(requests, std::span(&keys, 1), mode);
}

std::variant<OutputFiles, OutputsNotOpened> OutputFiles::open(
    std::span<const OutputRequest> requests, std::span<const InputRequest> inputs,
    OutputMode mode) {
    std::vector<Identity> inputIdentities;
    for (const InputRequest& input : inputs) {
        inputIdentities.push_back(input.path.empty() ? Identity{} : identityOf(input.path));
    }
    std::vector<Identity> seen;
    for (const OutputRequest& request : requests) {
        seen.push_back(request.path.empty() ? Identity{} : identityOf(request.path));
        const Identity& identity = seen.back();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i].path.empty() || !(identity == inputIdentities[i])) continue;
            return OutputsNotOpened{true, std::string(request.option) + " names " +
                                              std::string(inputs[i].what) + " (" +
                                              quotedPath(inputs[i].path) + "); it would be lost"};
        }
        for (std::size_t earlier = 0; earlier + 1 < seen.size(); ++earlier) {
            if (!(seen[earlier] == identity)) continue;
            const std::string names =
                requests[earlier].path == request.path
                    ? shown(request.path)
                    : shown(requests[earlier].path) + ", " + shown(request.path);
            return OutputsNotOpened{true, std::string(requests[earlier].option) + " and " +
                                              std::string(request.option) +
                                              " name the same file (" + names +
                                              "); each output needs a file of its own"};
        }
    }

    OutputFiles outputs;
    for (const OutputRequest& request : requests) {
        if (request.path.empty()) {
            outputs.files_.emplace_back();
            continue;
        }
        Opened opened = request.createNew
                            ? openNew(request.path)
                            : openOutput(request.path, request.log ? OutputMode::InPlace : mode);
        if (const auto* refusal = std::get_if<Refusal>(&opened)) {
            std::string line = "cannot write " + shown(request.path) + ": " + refusal->reason;
            if (!request.sideFile) return OutputsNotOpened{false, std::move(line)};
            outputs.warnings_.push_back(std::move(line));
            outputs.files_.emplace_back();
            continue;
        }
        outputs.files_.push_back(std::get<std::unique_ptr<OutputFile>>(std::move(opened)));
        if (request.sideFile) outputs.files_.back()->isSideFile();
    }
    return outputs;
}

ByteSink* OutputFiles::sink(std::size_t index) {
    return index < files_.size() ? files_[index].get() : nullptr;
}

std::vector<std::string> OutputFiles::commit() {
    std::vector<std::string> lines;
    // A signal now comes after every file has taken its place, never between two.
    SignalsHeld held;
    for (const auto& file : files_) {
        if (file) file->commit(lines, warnings_);
    }
    files_.clear();
    return lines;
}

std::vector<std::string> OutputFiles::takeWarnings() {
    return std::exchange(warnings_, {});
}

void OutputFiles::drop(std::size_t index) {
    if (index >= files_.size() || !files_[index]) return;
    files_[index]->drop();
    files_[index].reset();
}

void OutputFiles::discard() {
    for (const auto& file : files_) {
        if (file) file->discard();
    }
    files_.clear();
}

std::optional<WriteFailure> writeOneOutput(const std::string& path,
                                           std::span<const std::uint8_t> bytes, WriteMode mode,
                                           std::optional<unsigned> fileMode) {
    const RemovedOnSignals removed;
    const bool createNew = mode == WriteMode::CreateNew;
    // A mode always, so that no optional is copied half set (GCC's release
    // builds take that for a read of an uninitialised value).
    const mode_t modeAsked = fileMode ? static_cast<mode_t>(*fileMode & 07777) : mode_t{0};
    const std::optional<mode_t> asked =
        fileMode ? std::make_optional(modeAsked) : std::optional<mode_t>{};
    Opened opened = createNew ? openNew(path, asked) : openOutput(path, OutputMode::Whole, asked);
    if (const auto* refusal = std::get_if<Refusal>(&opened)) {
        return WriteFailure{refusal->reason, refusal->exists};
    }
    OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(opened);
    file.syncBeforeReplacing();
    file.write(bytes);
    const std::string failure = file.finish();
    if (failure.empty()) return std::nullopt;
    // Half a new file is no file: the name is free again for the next try.
    if (createNew) ::unlink(path.c_str());
    return WriteFailure{failure};
}

void endRunOnSignals() {
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    sigfillset(&action.sa_mask);
    for (const int signal : kEndingSignals) {
        // A signal the caller chose to ignore (nohup, a background job's
        // SIGINT) stays ignored.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace plix
