/*
 * Runs another program as a child process and talks with it one line at a time over two pipes.
 * `start` forks and execs it; `tell` only queues text, and `ask` sends the queue and gathers one
 * line, keeping surplus bytes in `received_` for the next call. When an exchange fails, `ask` ends
 * the child before it returns the Fault, and later calls then find `input_` at -1. `exitWords` and
 * `end` share `waited_`, so that a child already waited for is neither killed nor waited for
 * again. Under Emscripten the same members are stubs that start nothing.
 */
#include "bot/bot_process.hpp"

#ifdef __EMSCRIPTEN__

// The browser's build runs no other program.
namespace plix::bot {

std::variant<std::unique_ptr<BotProcess>, std::string> BotProcess::start(
    const std::vector<std::string>&) {
    // The string alternative means failure, so in this build no BotProcess object is ever made.
    return std::string("--bot needs the native program: this build cannot start one");
}
BotProcess::~BotProcess() = default;
void BotProcess::tell(std::string_view) {}
std::variant<std::string, BotProcess::Fault> BotProcess::ask(std::string_view,
                                                             std::chrono::milliseconds) {
    return Fault{"the bot has ended"};
}
void BotProcess::end(bool) {}
std::string BotProcess::exitWords(std::chrono::milliseconds) {
    return {};
}

}  // namespace plix::bot

#else

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>

#include "bot/protocol.hpp"
#include "shared/quoted.hpp"

namespace plix::bot {

namespace {

using Clock = std::chrono::steady_clock;

// Drops trailing zeros and an empty fraction: 1500 ms gives "1.5 s", 2000 ms gives "2 s".
std::string seconds(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 keeps the leading zeros: for 1050 ms the remainder 50 becomes "1050", then
        // "050", then "05", giving "1.05 s". The remainder is not zero here, so the loop below
        // stops at a digit.
        std::string decimals = std::to_string(1000 + ms % 1000).substr(1);
        while (decimals.back() == '0') decimals.pop_back();
        text += '.' + decimals;
    }
    return text + " s";
}

int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed gives 0 and not a negative number, which poll would take as a wait
    // without limit.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 60'000));
}

// The -1 makes a second call do nothing, which lets `end` run again from the destructor; `ask`
// also reads it as the mark of an ended bot.
void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the game: it is held back around the write, and taken if it came.
ssize_t writeWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeOnly;
    sigset_t before;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    // A SIGPIPE that was pending before the write is not ours, so it is noted here and left
    // pending.
    const bool wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    // The signal must be taken while still blocked, since restoring the mask would deliver it. The
    // zero timeout makes sigtimedwait return at once if none is there.
    if (written < 0 && error == EPIPE && !wasPending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The calls since the write may have changed errno, and `ask` tests it for EPIPE.
    errno = error;
    return written;
}

}  // namespace

std::variant<std::unique_ptr<BotProcess>, std::string> BotProcess::start(
    const std::vector<std::string>& words) {
    // Built before the fork, because the child must not allocate memory before exec. The pointers
    // borrow from `words`, which must hold at least one word: the first is used unchecked as the
    // program's name.
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int toBot[2];
    int fromBot[2];
    // Tells the parent whether exec worked: success closes the child's writing end through
    // O_CLOEXEC and the parent reads end of file, while failure writes errno into it.
    int execError[2];
    // Without O_CLOEXEC the bot would keep a writing end of its own input open and never see that
    // input end.
    if (::pipe2(toBot, O_CLOEXEC) != 0)
        return "cannot start the bot: " + std::string(strerror(errno));
    if (::pipe2(fromBot, O_CLOEXEC) != 0) {
        // Saved because the closes may overwrite errno.
        const int error = errno;
        ::close(toBot[0]);
        ::close(toBot[1]);
        return "cannot start the bot: " + std::string(strerror(error));
    }
    if (::pipe2(execError, O_CLOEXEC) != 0) {
        const int error = errno;
        for (const int fd : {toBot[0], toBot[1], fromBot[0], fromBot[1]}) ::close(fd);
        return "cannot start the bot: " + std::string(strerror(error));
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child: only calls that are safe between fork and exec.
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the game died before prctl took effect, no death signal would come; a changed parent
        // shows that case.
        if (::getppid() != parent) ::_exit(127);
#endif
        // Blocked and ignored signals pass through exec, so the bot is given an empty mask and the
        // default SIGPIPE.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // The copies made by dup2 do not carry O_CLOEXEC, so 0 and 1 stay open in the bot.
        if (::dup2(toBot[0], 0) < 0 || ::dup2(fromBot[1], 1) < 0) {
            const int error = errno;
            (void)!::write(execError[1], &error, sizeof error);
            ::_exit(127);
        }
        ::execvp(argv[0], argv.data());
        const int error = errno;
        (void)!::write(execError[1], &error, sizeof error);
        ::_exit(127);
    }
    // Kept before the closes. The parent must drop its own writing end of `execError`, or the read
    // below would never reach end of file.
    const int forkError = errno;
    ::close(toBot[0]);
    ::close(fromBot[1]);
    ::close(execError[1]);
    if (pid < 0) {
        for (const int fd : {toBot[1], fromBot[0], execError[0]}) ::close(fd);
        return "cannot start the bot: " + std::string(strerror(forkError));
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(execError[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(execError[0]);
    // A whole int means that the child failed and is exiting; it is waited for here because no
    // object will exist to do so.
    if (got == static_cast<ssize_t>(sizeof error)) {
        for (const int fd : {toBot[1], fromBot[0]}) ::close(fd);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return "--bot cannot run " + plix::quoted(words[0]) + ": " + strerror(error);
    }
    ::fcntl(toBot[1], F_SETFL, ::fcntl(toBot[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(fromBot[0], F_SETFL, ::fcntl(fromBot[0], F_GETFL) | O_NONBLOCK);
    // Both of our ends are non-blocking by now, so one read or write in `ask` cannot hang past the
    // deadline.
    return std::unique_ptr<BotProcess>(new BotProcess(pid, toBot[1], fromBot[0]));
}

BotProcess::~BotProcess() {
    end(false);
}

// Nothing is written here: text told after the last `ask` never reaches the bot, as `end` does not
// send it.
void BotProcess::tell(std::string_view line) {
    toSend_.append(line);
    toSend_ += '\n';
}

std::variant<std::string, BotProcess::Fault> BotProcess::ask(std::string_view line,
                                                             std::chrono::milliseconds timeout) {
    // One deadline covers the sending and the answer, so partial writes and interrupted polls do
    // not extend it.
    const Clock::time_point deadline = Clock::now() + timeout;
    tell(line);
    if (input_ < 0) return Fault{"the bot has ended"};
    std::size_t sent = 0;
    // Writes and reads together: a bot may answer before it has read all.
    for (;;) {
        // Looked for before polling, since an earlier read may have left a whole line. It counts
        // as the answer only once everything queued has been sent.
        const std::size_t newline = received_.find('\n');
        if (newline != std::string::npos && sent == toSend_.size()) {
            if (newline > kLongestAnswer) break;
            std::string answer = received_.substr(0, newline);
            received_.erase(0, newline + 1);
            toSend_.clear();
            return answer;
        }
        // Over the limit with no newline yet, the line is too long already. One of exactly
        // `kLongestAnswer` bytes is still accepted.
        if (newline == std::string::npos && received_.size() > kLongestAnswer) break;
        if (newline != std::string::npos && newline > kLongestAnswer) break;
        // A line already here waits for the sending to end: nothing more is
        // read meanwhile, so a bot that floods its output fills no memory.
        const bool reading = newline == std::string::npos;
        const bool writing = sent < toSend_.size();
        // poll skips an entry whose descriptor is -1. At least one is real, since a line received
        // with nothing left to send has left the loop above.
        pollfd fds[2] = {{reading ? output_ : -1, POLLIN, 0}, {writing ? input_ : -1, POLLOUT, 0}};
        const int ready = ::poll(fds, 2, millisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            end(true);
            return Fault{writing ? "the bot did not read its input within " + seconds(timeout)
                                 : "the bot did not answer within " + seconds(timeout)};
        }
        // POLLERR and POLLHUP lead to the write as well, so that its EPIPE reports the closed
        // pipe.
        if (writing && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t wrote =
                writeWithoutSigpipe(input_, toSend_.data() + sent, toSend_.size() - sent);
            if (wrote > 0) {
                sent += static_cast<std::size_t>(wrote);
            } else if (wrote < 0 && errno == EPIPE) {
                // Asked before `end`, which would kill the bot and discard its status. The 200 ms
                // let a bot that is just exiting finish, so the fault can name how.
                std::string how = exitWords(std::chrono::milliseconds(200));
                end(true);
                return Fault{how.empty() ? "the bot closed its input"
                                         : "the bot " + how + " without answering"};
            }
        }
        if (reading && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            char buffer[8192];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got > 0) {
                received_.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                std::string how = exitWords(std::chrono::milliseconds(200));
                end(true);
                return Fault{how.empty() ? "the bot closed its output without answering"
                                         : "the bot " + how + " without answering"};
            }
        }
    }
    // Only a line that is too long gets here by `break`; the other outcomes return inside the
    // loop.
    const std::string start = received_.substr(0, 41);
    end(true);
    return Fault{"the bot sent a line of more than " + std::to_string(kLongestAnswer) +
                 " bytes, starting " + plix::quoted(start, 40)};
}

// Looks every 2 ms until `grace` is over, and at least once even if it is zero. Empty means still
// running, already waited for, or a failed waitpid; otherwise the words fit after "the bot ", as
// in "exited with status 3".
std::string BotProcess::exitWords(std::chrono::milliseconds grace) {
    if (waited_) return {};
    const Clock::time_point deadline = Clock::now() + grace;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Once waited for, the pid may be given to another process, so `end` must not signal
            // it any more.
            waited_ = true;
            if (WIFEXITED(status))
                return "exited with status " + std::to_string(WEXITSTATUS(status));
            if (WIFSIGNALED(status)) {
                return "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                       strsignal(WTERMSIG(status)) + ")";
            }
            return "ended";
        }
        if (done < 0 && errno != EINTR) return {};
        if (Clock::now() >= deadline) return {};
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// Closing the input first shows the bot end of file, its cue to leave within the 500 ms. The
// output stays open until the process is gone, so a last write meets no closed pipe.
void BotProcess::end(bool atOnce) {
    closeQuietly(input_);
    if (!waited_ && !atOnce) exitWords(std::chrono::milliseconds(500));
    if (!waited_) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
    }
    closeQuietly(output_);
}

}  // namespace plix::bot

#endif
