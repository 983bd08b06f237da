// How the emulated machine ends the program from deep inside a service.
//
// A service called outside its precondition does not return: it throws
// FatalError, which the program's top level catches once, writes through the
// text output (the fatal error stop) and turns into exit status 1. The other
// two throwables end a run from inside a wait: ProgramEnd is the game's own
// End program, RunStop is a backend deciding that a run is over (a headless
// stop option, a key script that ran out, a window that was closed).
#pragma once

#include <string>
#include <utility>

namespace plix {

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kBreakMessage = "*Break*";

// A service found its precondition broken, or the break key ended the program.
struct FatalError {
    std::string message;   // "Illegal function call", "Overflow" or "*Break*"
    std::string location;  // which service failed; empty for "*Break*"
};

// The fatal stop's message as the screen shows it ("Illegal function call in
// Put block", "*Break*"); the window, the page and stderr all show this text.
inline std::string fatalStopText(const FatalError& error) {
    if (error.location.empty()) return error.message;
    return error.message + " in " + error.location;
}

[[noreturn]] inline void illegalFunctionCall(std::string location) {
    throw FatalError{kIllegalFunctionCall, std::move(location)};
}

// End program was called: sound off, display back to text mode, exit status 0.
struct ProgramEnd {};

// A backend ends the run early; `idle` means a key wait found no key left.
struct RunStop {
    bool idle = false;
};

}  // namespace plix
