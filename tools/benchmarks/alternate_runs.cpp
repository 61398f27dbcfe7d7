// Times whole commands against each other: every round runs each command
// once, in turn (the first command of a round moves on by one each round),
// so a slow spell of the machine falls on all of them alike. Prints, for
// each command in order, three figures in milliseconds: the median wall
// time, the fastest wall time, and the median processor time (user and
// system) of the command, which a busy machine disturbs less.
//
//   alternate_runs ROUNDS -- [--stdin=FILE] CMD ARGS... -- [--stdin=FILE] CMD ARGS...
//
// Each command starts without a shell, its output and errors go to
// /dev/null, its input comes from FILE (or /dev/null). A command that does
// not end with status 0 ends the measurement with status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string input = "/dev/null";
    std::vector<char*> argv;
    std::vector<double> times;
    std::vector<double> cpuTimes;
};

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

double median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void runOnce(Command& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, command.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "alternate_runs: cannot start %s: %s\n", command.argv[0], std::strerror(error));
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("alternate_runs: waitpid");
            std::exit(1);
        }
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "alternate_runs: %s did not end with status 0\n", command.argv[0]);
        std::exit(1);
    }
    command.times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    command.cpuTimes.push_back(milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fputs("usage: alternate_runs ROUNDS -- [--stdin=FILE] CMD ARGS... [-- ...]\n", stderr);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    std::vector<Command> commands(1);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
        } else if (commands.back().argv.empty() && std::strncmp(argv[i], "--stdin=", 8) == 0) {
            commands.back().input = argv[i] + 8;
        } else {
            commands.back().argv.push_back(argv[i]);
        }
    }
    for (Command& command : commands) {
        if (command.argv.empty()) {
            std::fputs("alternate_runs: an empty command\n", stderr);
            return 2;
        }
        command.argv.push_back(nullptr);
        runOnce(command);  // warm the caches
        command.times.clear();
        command.cpuTimes.clear();
    }
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < commands.size(); ++k) {
            Command& command = commands[(k + static_cast<std::size_t>(round)) % commands.size()];
            runOnce(command);
        }
    for (Command& command : commands) {
        const double wall = median(command.times);
        std::printf("%.3f %.3f %.3f\n", wall, command.times.front(), median(command.cpuTimes));
    }
    return 0;
}
