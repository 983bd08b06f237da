// The bot's process: started without a shell from its command's words
// (found on PATH as execvp finds them), with the game's environment, its
// standard input and output on pipes of ours and its standard error the
// game's. It is ended and waited for when this object goes; on Linux it is
// also killed by the system if the game dies first (a signal, even SIGKILL),
// so that it never outlives the game.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plix::bot {

class BotProcess {
  public:
    // The started process, or one line saying why it could not be run.
    static std::variant<std::unique_ptr<BotProcess>, std::string> start(
        const std::vector<std::string>& words);
    ~BotProcess();
    BotProcess(const BotProcess&) = delete;
    BotProcess& operator=(const BotProcess&) = delete;

    // Sends `line` (after what `tell` left to send), then reads one answer
    // line, all within `timeout`: the answer without its newline, or a fault
    // in words ("the bot ...").
    struct Fault {
        std::string line;
    };
    std::variant<std::string, Fault> ask(std::string_view line, std::chrono::milliseconds timeout);
    // A line with no answer, sent before the next asked one.
    void tell(std::string_view line);

    // Ends the bot: after a fault at once (SIGKILL); else its input is
    // closed and it has a moment to exit on its own first. Then waits for it.
    void end(bool atOnce);

    pid_t pid() const { return pid_; }

  private:
    BotProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
    // How the process ended if it has (waiting up to `grace`), in words.
    std::string exitWords(std::chrono::milliseconds grace);

    // The browser's build starts no process and uses none of these.
    pid_t pid_;
    [[maybe_unused]] int input_;   // its standard input, our writing end
    [[maybe_unused]] int output_;  // its standard output, our reading end
    [[maybe_unused]] bool waited_ = false;
    std::string toSend_;
    std::string received_;  // read past the last answer
};

}  // namespace plix::bot
