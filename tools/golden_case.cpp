// Runs one golden case of the headless game and compares its transcript with
// the recorded one, or records it.
//
//   golden_case --binary PATH --case DIR [--record]
//
// A case folder holds `args` (one option per line, an option and its value
// separated by a blank, e.g. "--pacing queue"; '#' lines are comments),
// optionally `keys` (a key script, passed as --keys), the recorded
// `expected.jsonl` (the trace) and `expected.png` (the screen at the end),
// and `status`, the exit status the run ends with (0, or 1 for a case that
// records a fatal stop or the break). The run gets --headless, --trace and
// --screenshot on top of the args. The status must be the recorded one, the
// trace is compared line by line and the screenshot as palette colours pixel
// by pixel (a colour outside the screen's four fails); the first difference
// of each is printed. With --record the run's outputs become the expected
// files instead.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "media/png.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Arguments {
    std::string binary;
    fs::path caseDir;
    bool record = false;
};

std::optional<Arguments> readArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--record") {
            arguments.record = true;
        } else if (arg == "--binary" && i + 1 < argc) {
            arguments.binary = argv[++i];
        } else if (arg == "--case" && i + 1 < argc) {
            arguments.caseDir = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (arguments.binary.empty() || arguments.caseDir.empty()) return std::nullopt;
    return arguments;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The case's args file as command-line words: each line one option, split at
// its first blank into the option and its value.
std::vector<std::string> caseOptions(const std::string& text) {
    std::vector<std::string> words;
    for (std::string line : lines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line.erase(0, start);
        const std::size_t blank = line.find_first_of(" \t");
        words.push_back(line.substr(0, blank));
        if (blank == std::string::npos) continue;
        const std::size_t value = line.find_first_not_of(" \t", blank);
        if (value != std::string::npos) words.push_back(line.substr(value));
    }
    return words;
}

// Runs the program with `words` as its arguments (no shell in between, so
// nothing in a case file is ever interpreted as a command); its exit status,
// or -1 when it could not run or did not exit normally.
int runProgram(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool compareTraces(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = lines(expected);
    const std::vector<std::string> got = lines(actual);
    for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string* wanted = i < want.size() ? &want[i] : nullptr;
        const std::string* had = i < got.size() ? &got[i] : nullptr;
        if (wanted && had && *wanted == *had) continue;
        std::cerr << "trace differs at line " << i + 1 << ":\n"
                  << "  expected: " << (wanted ? *wanted : "(end of trace)") << "\n"
                  << "  actual:   " << (had ? *had : "(end of trace)") << "\n";
        return false;
    }
    return true;
}

std::optional<std::vector<plix::Rgb>> decode(const std::string& bytes, int& width, int& height) {
    return plix::decodePng(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), width,
        height);
}

// The screen's four colours, by palette index, as the screenshot writes them.
constexpr plix::Rgb kPalette[] = {{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}};

std::string colour(const plix::Rgb& rgb);

// Each pixel's palette index; nothing, with a line saying where, when a
// pixel has a colour outside the palette.
std::optional<std::vector<int>> paletteIndices(const std::vector<plix::Rgb>& pixels, int width,
                                               const char* which) {
    std::vector<int> indices;
    indices.reserve(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const plix::Rgb& p = pixels[i];
        int index = 0;
        while (index < 4 && !(kPalette[index].r == p.r && kPalette[index].g == p.g &&
                              kPalette[index].b == p.b)) {
            ++index;
        }
        if (index == 4) {
            std::cerr << which << " has " << colour(p) << " at pixel (" << i % width << ", "
                      << i / width << "), which is none of the screen's four colours\n";
            return std::nullopt;
        }
        indices.push_back(index);
    }
    return indices;
}

std::string colour(const plix::Rgb& rgb) {
    std::string text = "(";
    text += std::to_string(rgb.r);
    text += ',';
    text += std::to_string(rgb.g);
    text += ',';
    text += std::to_string(rgb.b);
    text += ')';
    return text;
}

bool compareScreens(const std::string& expected, const std::string& actual) {
    int wantWidth = 0, wantHeight = 0, gotWidth = 0, gotHeight = 0;
    const auto want = decode(expected, wantWidth, wantHeight);
    const auto got = decode(actual, gotWidth, gotHeight);
    if (!want || !got) {
        std::cerr << (want ? "the run's screenshot" : "expected.png") << " is not a readable PNG\n";
        return false;
    }
    if (wantWidth != gotWidth || wantHeight != gotHeight) {
        std::cerr << "screenshot is " << gotWidth << " x " << gotHeight << ", expected "
                  << wantWidth << " x " << wantHeight << "\n";
        return false;
    }
    const auto wantIndices = paletteIndices(*want, wantWidth, "expected.png");
    const auto gotIndices = paletteIndices(*got, gotWidth, "the run's screenshot");
    if (!wantIndices || !gotIndices) return false;
    for (std::size_t i = 0; i < wantIndices->size(); ++i) {
        if ((*wantIndices)[i] == (*gotIndices)[i]) continue;
        std::cerr << "screenshot differs first at pixel (" << i % wantWidth << ", " << i / wantWidth
                  << "): expected colour " << (*wantIndices)[i] << ", actual colour "
                  << (*gotIndices)[i] << "\n";
        return false;
    }
    return true;
}

// Removes the scratch folder however the case ends.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

int runCase(const Arguments& arguments) {
    const fs::path& dir = arguments.caseDir;
    const std::optional<std::string> argsText = readFile(dir / "args");
    if (!argsText) {
        std::cerr << "golden_case: " << (dir / "args").string() << " cannot be read\n";
        return 2;
    }

    std::string scratchTemplate = (fs::temp_directory_path() / "golden_case.XXXXXX").string();
    if (mkdtemp(scratchTemplate.data()) == nullptr) {
        std::perror("golden_case: cannot make a scratch folder");
        return 2;
    }
    const ScratchFolder scratch{scratchTemplate};
    const fs::path tracePath = scratch.path / "trace.jsonl";
    const fs::path screenPath = scratch.path / "screen.png";

    std::vector<std::string> words{arguments.binary};
    for (std::string& word : caseOptions(*argsText)) words.push_back(std::move(word));
    if (fs::exists(dir / "keys")) {
        words.push_back("--keys");
        words.push_back((dir / "keys").string());
    }
    for (const char* word : {"--headless", "--trace"}) words.push_back(word);
    words.push_back(tracePath.string());
    words.push_back("--screenshot");
    words.push_back(screenPath.string());

    const int status = runProgram(words);
    if (status < 0) {
        std::cerr << "golden_case: " << arguments.binary << " did not run or exit\n";
        return 1;
    }
    const std::optional<std::string> trace = readFile(tracePath);
    const std::optional<std::string> screen = readFile(screenPath);
    if (!trace || !screen) {
        std::cerr << "golden_case: the run wrote no " << (trace ? "screenshot" : "trace") << "\n";
        return 1;
    }

    if (arguments.record) {
        if (!writeFile(dir / "expected.jsonl", *trace) ||
            !writeFile(dir / "expected.png", *screen) ||
            !writeFile(dir / "status", std::to_string(status) + "\n")) {
            std::cerr << "golden_case: cannot write the expected files in " << dir.string() << "\n";
            return 2;
        }
        std::cout << "recorded " << dir.string() << " (" << lines(*trace).size()
                  << " trace lines, exit status " << status << ")\n";
        return 0;
    }

    const std::optional<std::string> expectedTrace = readFile(dir / "expected.jsonl");
    const std::optional<std::string> expectedScreen = readFile(dir / "expected.png");
    if (!expectedTrace && !expectedScreen) {
        std::cerr << "golden_case: " << dir.string()
                  << " has nothing recorded yet (run with --record)\n";
        return 1;
    }
    const std::optional<std::string> statusText = readFile(dir / "status");
    const std::vector<std::string> statusLines =
        statusText ? lines(*statusText) : std::vector<std::string>{};
    if (statusLines.size() != 1 || statusLines[0].empty() ||
        statusLines[0].find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "golden_case: " << (dir / "status").string()
                  << " does not hold one exit status\n";
        return 1;
    }
    bool same = true;
    if (std::to_string(status) != statusLines[0]) {
        std::cerr << "exit status " << status << ", expected " << statusLines[0] << "\n";
        same = false;
    }
    if (expectedTrace) same = compareTraces(*expectedTrace, *trace) && same;
    if (expectedScreen) same = compareScreens(*expectedScreen, *screen) && same;
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = readArguments(argc, argv);
    if (!arguments) {
        std::cerr << "usage: golden_case --binary PATH --case DIR [--record]\n";
        return 2;
    }
    return runCase(*arguments);
}
