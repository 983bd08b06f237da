// Runs part of a test in a child process of its own, so that what it
// changes of the process (its user, its limits, its signals) ends with it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace plix::testing {

// `body` in a forked child, after `setUp` (which returns false when the
// child cannot be made as asked: the child then exits with 90): the
// child's exit status, or 100 + the signal that ended it.
inline int exitStatusInChild(const std::function<bool()>& setUp, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!setUp()) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace plix::testing
