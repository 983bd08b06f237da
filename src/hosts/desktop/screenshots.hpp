// The window's screenshots: the 320 x 200 screen as the headless run writes
// it, saved to the folder the program chose (plix3d/ in the player's pictures
// folder) under the date and time.
#pragma once

#include <ctime>
#include <string>

#include "machine/screen.hpp"

namespace plix::desktop {

// "plix3d-2026-12-23-20-45-07" for that local time; "-2", "-3"... follow
// for further shots in the same second, "-x3" for the image 3 times larger.
std::string screenshotName(const std::tm& local, int sameSecond, int scale);

// Saves the screen to `folder` (made if missing; empty: there is no pictures
// folder) as its PNG, and also `scale` times larger when `scale` is above 1,
// never replacing a file. The files saved (the plain image's, then the
// larger one's), and the reason one could not be.
struct SavedShot {
    std::string path;        // empty: none was saved
    std::string largerPath;  // empty: none was asked for, or it could not be saved
    std::string problem;
};
SavedShot saveScreenshot(const Screen& screen, const std::string& folder, int scale,
                         std::time_t when);

}  // namespace plix::desktop
