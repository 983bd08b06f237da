/*
 * Saves the screen as PNG files in a folder of its own under the user's pictures folder. That
 * folder is read from the desktop's user-dirs.dirs setting, with Pictures in the home folder as
 * the fallback. Saving makes the missing folders, then tries numbered names until one is free, so
 * an earlier screenshot is never overwritten. Failures come back as text built from errno, which
 * the helpers must therefore leave as the failing call set it.
 */
#include "hosts/desktop/screenshots.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "media/png.hpp"

namespace plix::desktop {

namespace {

// The carriage return goes too, because lines are split at the newline alone and the closing quote
// must come last for the value to be accepted.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::string> fileText(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes every folder of `folder` that is missing.
bool makeFolders(const std::string& folder) {
    // The search starts at 1 to skip the root's slash: "/a/b" tries "/a", then the whole path once
    // no slash is left.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // A folder that is already there counts as made.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Taken is kept apart from Failed because the caller answers it with the next number instead of
// giving up.
enum class Written { Done, Taken, Failed };

// Writes a new file, never one that is there already.
Written writeNew(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // O_EXCL makes the test for an existing file and its creation one step, so two programs cannot
    // both claim a name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? Written::Taken : Written::Failed;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Closing and unlinking can change errno, so the write's own error is put back for the
            // caller's message. The partial file is removed.
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = error;
            return Written::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a write error only on close, so a failing close is a failure as
    // well.
    return ::close(fd) == 0 ? Written::Done : Written::Failed;
}

}  // namespace

std::optional<std::string> picturesFolderOf(std::string_view userDirs, std::string_view home) {
    std::optional<std::string> found;
    while (!userDirs.empty()) {
        const std::size_t end = userDirs.find('\n');
        const std::string_view line = trimmed(userDirs.substr(0, end));
        // The last line may lack a newline; then the rest is dropped whole, which ends the loop.
        userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string_view value = line.substr(kKey.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        // The character after $HOME is checked so that "$HOMES/x" is not taken for the home
        // folder. "$HOME/Art" with home "/home/me" becomes "/home/me/Art".
        if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
            path = std::string(home) + std::string(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            path = value;
        } else {
            continue;
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // The last entry counts, as the file is read by the shell.
        found = path;
    }
    std::string homeFolder(home);
    while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
    // An entry that points at the home folder itself means the folder is not in use, so the caller
    // falls back to its default. Both paths have lost their trailing slashes by now and compare
    // equal.
    if (found && *found == homeFolder) return std::nullopt;
    return found;
}

std::string screenshotFolder(const char* xdgConfigHome, const char* home) {
    // Without an absolute home there is no folder to name; the empty result makes saveScreenshot
    // refuse with a message.
    if (home == nullptr || *home != '/') return {};
    const std::string config = xdgConfigHome != nullptr && *xdgConfigHome == '/'
                                   ? std::string(xdgConfigHome)
                                   : std::string(home) + "/.config";
    std::optional<std::string> pictures;
    if (const std::optional<std::string> text = fileText(config + "/user-dirs.dirs")) {
        pictures = picturesFolderOf(*text, home);
    }
    return (pictures ? *pictures : std::string(home) + "/Pictures") + "/plix3d";
}

std::string screenshotName(const std::tm& local, int sameSecond, int scale) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "plix3d-%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string name = stamp;
    // The first shot of a second carries no number; the second one at scale 4 ends in "-2-x4.png".
    if (sameSecond > 1) {
        name += '-';
        name += std::to_string(sameSecond);
    }
    if (scale > 1) {
        name += "-x";
        name += std::to_string(scale);
    }
    name += ".png";
    return name;
}

SavedShot saveScreenshot(const Screen& screen, const std::string& folder, int scale,
                         std::time_t when) {
    if (folder.empty()) return {{}, "no pictures folder (HOME is not set)"};
    if (!makeFolders(folder)) return {{}, "cannot make " + folder + ": " + std::strerror(errno)};
    std::tm local{};
    localtime_r(&when, &local);
    // Encoded once, before the loop, as the bytes are the same whichever name turns out to be
    // free.
    const std::vector<std::uint8_t> plain = encodePng(screen);
    if (plain.empty()) return {{}, "cannot encode the screen"};
    for (int sameSecond = 1; sameSecond < 1000; ++sameSecond) {
        const std::string path = folder + "/" + screenshotName(local, sameSecond, 1);
        const Written written = writeNew(path, plain);
        if (written == Written::Taken) continue;
        if (written == Written::Failed) return {{}, path + ": " + std::strerror(errno)};
        if (scale > 1) {
            const std::string larger = folder + "/" + screenshotName(local, sameSecond, scale);
            if (writeNew(larger, encodePngScaled(screen, scale)) != Written::Done) {
                // The plain picture is already saved, so its path is returned together with the
                // error. A larger file whose name is taken ends here too, without trying another
                // number.
                return {path, larger + ": " + std::strerror(errno)};
            }
        }
        return {path, {}};
    }
    return {{}, "too many screenshots in one second"};
}

}  // namespace plix::desktop
