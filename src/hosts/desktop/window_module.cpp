// The window module's one entry (see RunDesktopEntry): the window run for a
// program that loads this module at run time.
#include <functional>
#include <string_view>
#include <type_traits>

#include "hosts/desktop/desktop.hpp"

extern "C" __attribute__((visibility("default"))) void plix_run_desktop(
    const plix::DesktopConfig& config, const std::function<void(std::string_view)>& warn,
    plix::RunReport& report) {
    report = plix::runDesktop(config, warn);
}

// The entry has the type the loader casts it to.
static_assert(std::is_same_v<decltype(plix_run_desktop), plix::RunDesktopEntry>);
