/*
 * Writes the screen as a PNG named after the local time and, when asked, a larger PNG beside it.
 * The plain image is encoded once, then numbered names are tried until one is free; the larger
 * image takes the same number, so the two names match. A failure comes back as text, beside the
 * path of whatever was saved before it.
 */
#include "hosts/desktop/screenshots.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "files/write_file.hpp"
#include "media/png.hpp"

namespace plix::desktop {

namespace {

std::string_view asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string screenshotName(const std::tm& local, int sameSecond, int scale) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "plix3d-%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string name = stamp;
    // The first shot of a second gets no number. The second one at 3 times the size ends in
    // "-2-x3.png", its plain image in "-2.png".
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
    if (folder.empty()) return {{}, {}, "no pictures folder (HOME is not set)"};
    if (std::optional<std::string> failure = makeFolders(folder)) return {{}, {}, *failure};
    std::tm local{};
    localtime_r(&when, &local);
    const std::vector<std::uint8_t> plain = encodePng(screen);
    if (plain.empty()) return {{}, {}, "cannot encode the screen"};
    for (int sameSecond = 1; sameSecond < 1000; ++sameSecond) {
        const std::string path = folder + "/" + screenshotName(local, sameSecond, 1);
        const std::optional<WriteFailure> failure =
            writeFile(path, asText(plain), WriteMode::CreateNew);
        // Just a taken name moves on to the next number; another failure, such as a full disk,
        // would meet every name alike and ends the search.
        if (failure && failure->taken) continue;
        if (failure) return {{}, {}, path + ": " + failure->reason};
        if (scale > 1) {
            const std::string larger = folder + "/" + screenshotName(local, sameSecond, scale);
            // The plain image is on disk by now, so a failure here still returns its path.
            if (const std::optional<WriteFailure> largerFailure = writeFile(
                    larger, asText(encodePngScaled(screen, scale)), WriteMode::CreateNew)) {
                return {path, {}, larger + ": " + largerFailure->reason};
            }
            return {path, larger, {}};
        }
        return {path, {}, {}};
    }
    return {{}, {}, "too many screenshots in one second"};
}

}  // namespace plix::desktop
