// The program entry: reads the command line and hands the run to the window
// or to the headless backend.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/options.hpp"
#include "hosts/headless/headless.hpp"
#ifdef PLIX_HAVE_DESKTOP
#include "hosts/desktop/desktop.hpp"
#endif

namespace {

constexpr int kUsageError = 2;

int run(const plix::Options& options) {
    if (options.help) {
        std::fputs(plix::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("plix3d " PLIX_VERSION);
        return 0;
    }
    if (options.headless) return plix::runHeadless(options);
#ifdef PLIX_HAVE_DESKTOP
    return plix::runDesktop(options);
#else
    std::fputs("plix3d: this build has no window; run it with --headless (see --help)\n", stderr);
    return kUsageError;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    plix::ParsedCommandLine parsed = plix::parseCommandLine(args);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "plix3d: %s\n", problem->c_str());
        return kUsageError;
    }
    try {
        return run(std::get<plix::Options>(parsed));
    } catch (const std::exception& error) {
        // Nothing the game does throws this far; a failure of the host itself
        // (out of memory) still ends with a line and a failure status.
        std::fprintf(stderr, "plix3d: %s\n", error.what());
        return 1;
    }
}
