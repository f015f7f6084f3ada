#include "platform/posix_solver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/solver_arguments.h"

namespace platform::posix {
namespace {

struct Child {
    pid_t pid = -1;       // until reaped
    int output = -1;      // the read end of its standard output, until it ends
    std::string partial;  // a line still without its newline
};
Child child;

// As much as the search may take: a quarter of the machine's memory, within
// pyoko-solve's own default and its least.
long affordableMiB() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 256;
    const long quarter = pages / 4 / (1024 * 1024 / pageSize);
    return std::clamp(quarter, 128L, 1024L);
}

void closeOutput() {
    if (child.output >= 0) ::close(child.output);
    child.output = -1;
}

// The child's exit status once it has ended, without waiting: -1 while it
// runs, or when a signal ended it.
bool reap(int& status) {
    int raw = 0;
    const pid_t done = ::waitpid(child.pid, &raw, WNOHANG);
    if (done == 0) return false;
    child.pid = -1;
    status = done > 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

void takeLines(std::string_view text, SolverOutput& output) {
    child.partial.append(text);
    std::size_t start = 0;
    for (std::size_t end; (end = child.partial.find('\n', start)) != std::string::npos;) {
        output.lines.push_back(child.partial.substr(start, end - start));
        start = end + 1;
    }
    child.partial.erase(0, start);
}

}  // namespace

std::string besideThisProgram(const std::string& name) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return name;
    return (self.parent_path() / name).string();
}

bool startSolver(const std::string& program, const std::vector<std::string>& arguments) {
    if (child.pid > 0) {
        std::fprintf(stderr, "pyoko: the solver is already running\n");
        return false;
    }
    std::vector<std::string> words{program};
    const std::vector<std::string> bounded = withMemoryBound(arguments, affordableMiB());
    words.insert(words.end(), bounded.begin(), bounded.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "pyoko: cannot start the solver: %s\n", std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // Nothing else of the game's (the instance lock, the display, sound) is
    // the solver's to hold.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The game's own signal handling is not the solver's: a closed pipe or
    // an interrupt ends it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(pipeEnds[0]);
        std::fprintf(stderr, "pyoko: cannot start '%s': %s\n", program.c_str(),
                     std::strerror(error));
        return false;
    }
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    child = Child{pid, pipeEnds[0], {}};
    return true;
}

void readSolverOutput(SolverOutput& output) {
    if (child.pid <= 0) return;
    char buffer[4096];
    while (child.output >= 0) {
        const ssize_t got = ::read(child.output, buffer, sizeof buffer);
        if (got > 0) {
            takeLines(std::string_view(buffer, static_cast<std::size_t>(got)), output);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            // The end of its output: it has ended, or is about to.
            if (!child.partial.empty()) output.lines.push_back(child.partial);
            child.partial.clear();
            closeOutput();
        }
    }
    int status = 0;
    if (reap(status)) {
        output.ended = true;
        output.status = status;
    }
}

void stopSolver() {
    if (child.pid > 0) {
        ::kill(child.pid, SIGKILL);
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    closeOutput();
    child = Child{};
}

}  // namespace platform::posix
