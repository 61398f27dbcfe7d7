// Child processes for the terminal tests. A child that is only forked
// inherits this program's threads' state half-way (libchafa keeps a pool of
// worker threads once used), so each child starts afresh: it executes this
// test program again with VARN_TERMINAL_SCENARIO set, and a static
// initializer in the file that owns the scenario runs it and exits before
// the test framework starts.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace terminal_scenario {

inline constexpr const char* kVariable = "VARN_TERMINAL_SCENARIO";

struct Scenario {
    const char* name;
    void (*run)();
};

// Runs the scenario the environment names, if it is one of `scenarios`,
// and ends the process; returns false otherwise.
inline bool runIfAsked(std::initializer_list<Scenario> scenarios) {
    const char* asked = std::getenv(kVariable);
    if (!asked) return false;
    for (const Scenario& s : scenarios) {
        if (std::strcmp(s.name, asked) == 0) {
            s.run();
            _exit(0);
        }
    }
    return false;
}

// An integer the parent passed in the environment (a file descriptor).
inline int number(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? std::atoi(value) : -1;
}

// Forks and executes this program again to run `name`, with `environment`
// added. `terminal` (if not -1) becomes standard input and output;
// `ownGroup` puts the child in a process group of its own, so that it can
// be stopped.
inline pid_t spawn(const char* name, const std::vector<std::pair<const char*, std::string>>& environment,
                   int terminal = -1, bool ownGroup = false) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (ownGroup) setpgid(0, 0);
    if (terminal >= 0) {
        dup2(terminal, STDIN_FILENO);
        dup2(terminal, STDOUT_FILENO);
    }
    setenv(kVariable, name, 1);
    for (const auto& [variable, value] : environment) setenv(variable, value.c_str(), 1);
    char program[] = "terminal_tests";
    char* argv[] = {program, nullptr};
    execv("/proc/self/exe", argv);
    _exit(96);
}

}  // namespace terminal_scenario
