// Loading the window module: its entry, with SDL2 behind it, only now that a
// window run starts.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "cli/window_jobs.hpp"

namespace plix {

namespace {

// The folder of the running program, with its final slash; empty when the
// system does not say.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    const std::string_view exe(path, static_cast<std::size_t>(length));
    return std::string(exe.substr(0, exe.rfind('/') + 1));
}

// How the window module is loaded: its functions bound when first called,
// as they were when the program linked SDL2 itself, and its symbols kept to
// itself. Its own libraries (SDL2's fifty-odd) look up symbols among
// themselves before the program's: otherwise every lookup of theirs first
// walks the program's libraries and then the same ones again in the
// module's list, which makes the window start more slowly than the program
// linked with SDL2 did. The sanitizers' runtimes refuse that order.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLIX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLIX_SANITIZED 1
#endif
#ifdef PLIX_SANITIZED
constexpr int kWindowModuleFlags = RTLD_LAZY | RTLD_LOCAL;
#else
constexpr int kWindowModuleFlags = RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

}  // namespace

// The module is looked for beside the program (the build, or an installed
// program moved with its module), then in the library folder beside an
// installed program's bin folder, then where this build installs it. The
// first module found is the one loaded; when it cannot be, the loader's
// reason says why.
std::variant<void*, std::string> loadWindowEntry(std::string_view fileName, const char* entryName) {
    const std::string folder = programFolder();
    const std::string name(fileName);
    std::vector<std::string> candidates;
    if (!folder.empty()) {
        candidates.push_back(folder + name);
        candidates.push_back(folder + "../" PLIX_WINDOW_MODULE_RELATIVE_DIR "/" + name);
    }
    candidates.push_back(std::string(PLIX_WINDOW_MODULE_DIR "/") + name);
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        void* module = dlopen(path.c_str(), kWindowModuleFlags);
        // The module stays loaded until the program exits: SDL2 keeps
        // threads and exit handlers of its own.
        if (module == nullptr) return "cannot load the window module: " + std::string(dlerror());
        void* entry = dlsym(module, entryName);
        if (entry == nullptr) return "cannot load the window module: " + std::string(dlerror());
        return entry;
    }
    return "cannot find the window module " + name + " beside " +
           (folder.empty() ? std::string("the program") : folder) + " or in " +
           PLIX_WINDOW_MODULE_DIR + "; run with --headless for no window";
}

}  // namespace plix
