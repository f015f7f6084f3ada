// The files a player names, as the programs meet them: a pipe or a device
// that would wait is refused at once, a write past the size limit fails with
// its reason and leaves the old file, a hang-up is reported, and a save goes
// through symbolic links to their file with its owner and permissions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SavedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("pyoko-saved-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    struct Run {
        int status;  // the shell's: 128 + N for a signal
        std::string err;
    };
    // Under a hard time limit, so that a program waiting forever fails the
    // test (status 137) instead of hanging it. No display: the game refuses
    // or fails its start before it would open a window.
    Run run(const std::string& command) const {
        const fs::path err = folder / "stderr.txt";
        const std::string line = "cd '" + folder.string() +
                                 "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "
                                 "timeout -s KILL 30 " +
                                 command + " </dev/null >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(line.c_str());
        Run result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(err)};
        fs::remove(err);
        return result;
    }

    // Names in the folder besides the ones a test made: temporary files left.
    std::vector<std::string> namesBesides(const std::vector<std::string>& expected) const {
        std::vector<std::string> extra;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                extra.push_back(name);
            }
        }
        return extra;
    }

    fs::path folder;
};

const std::string kGame = PYOKO_PATH;
const std::string kSim = PYOKO_SIM_PATH;
const std::string kSolve = PYOKO_SOLVE_PATH;
const std::string kStage = PYOKO_EXAMPLE_STAGE;

TEST_F(SavedFiles, ANamedPipeOrAWaitingDeviceIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((folder / "p.fifo").c_str(), 0600), 0);
    std::ofstream(folder / "script.txt") << "1 -\n";
    const struct {
        std::string command;
        std::string words;
    } cases[] = {
        {kSim + " --stage-file 1=p.fifo script.txt", "p.fifo: cannot read: a named pipe"},
        {kSim + " p.fifo", "p.fifo: cannot read: a named pipe"},
        {kSim + " --link p.fifo", "p.fifo: cannot read: a named pipe"},
        {kSolve + " --stage-file p.fifo --beam 10", "p.fifo: cannot read: a named pipe"},
        {kSolve + " --stage-file '" + kStage + "' --beam 10 --out p.fifo",
         "cannot write 'p.fifo': a named pipe that nothing reads"},
        {kSim + " --trace p.fifo script.txt",
         "cannot write trace 'p.fifo': a named pipe that nothing reads"},
        {kGame + " --stage-file 1=p.fifo", "p.fifo: cannot read: a named pipe"},
        {kGame + " --demo p.fifo", "p.fifo': cannot read: a named pipe"},
        {kGame + " --edit p.fifo", "p.fifo: cannot read: a named pipe"},
        {kGame + " --record p.fifo --force",
         "cannot record to 'p.fifo': a pipe or a terminal, which cannot hold a recording"},
    };
    for (const auto& c : cases) {
        const Run result = run(c.command);
        EXPECT_EQ(result.status, 2) << c.command << "\n" << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << c.command << "\n" << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_TRUE(namesBesides({"p.fifo", "script.txt"}).empty());
}

TEST_F(SavedFiles, APipeSomeProgramWritesIntoIsStillRead) {
    // Standard input and a shell's <(...) are pipes already joined to their
    // writer, unlike a named one.
    const Run stage = run("bash -c \"" + kSim + " --link <(cat '" + kStage + "')\"");
    EXPECT_EQ(stage.status, 0) << stage.err;
    const Run script = run("bash -c \"printf '1 -\\n' | " + kSim + " /dev/stdin\"");
    EXPECT_EQ(script.status, 0) << script.err;
}

TEST_F(SavedFiles, AWritePastTheSizeLimitFailsWithItsReasonAndKeepsTheOldFile) {
    const std::string before = "# kept\n";
    std::ofstream(folder / "clear.txt") << before;
    std::ofstream(folder / "run.txt") << before;
    const struct {
        std::string command;
        std::string words;
    } cases[] = {
        {kSolve + " --stage-file '" + kStage + "' --beam 1000 --out clear.txt",
         "pyoko-solve: cannot write 'clear.txt': File too large"},
        {kGame + " --record run.txt --force", "pyoko: cannot record to 'run.txt': File too large"},
    };
    for (const auto& c : cases) {
        // The limit is the program's alone: its words go out through a pipe.
        const Run result =
            run("bash -o pipefail -c \"(ulimit -f 0; exec " + c.command + ") 2>&1 | cat >&2\"");
        EXPECT_EQ(result.status, 2) << c.command << "\n" << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << c.command << "\n" << result.err;
    }
    EXPECT_EQ(readText(folder / "clear.txt"), before);
    EXPECT_EQ(readText(folder / "run.txt"), before);
    EXPECT_EQ(namesBesides({"clear.txt", "run.txt"}), std::vector<std::string>{});
}

// Until the program has its handler (as /proc shows), a hang-up would end it
// before it could say anything. A program that never installs one is given
// the signal after a while all the same, and fails the test by its silence.
void waitForHandler(pid_t pid, int signal) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (int look = 0; look < 10000; ++look) {
        std::istringstream lines(readText(status));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.starts_with("SigCgt:") &&
                (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0) {
                return;
            }
        }
        ::usleep(1000);
    }
}

TEST_F(SavedFiles, EveryProgramSaysItWasHungUp) {
    const std::vector<std::vector<std::string>> commands = {
        {kSim, "/dev/stdin"},
        {kSolve, "--stage-file", "/dev/stdin"},
        {kGame, "--demo", "/dev/stdin"},
    };
    for (const auto& command : commands) {
        // Each waits for its script or stage on a pipe kept open.
        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        const fs::path err = folder / "stderr.txt";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(input[0], STDIN_FILENO);
            const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(errFile, STDERR_FILENO);
            std::vector<char*> argv;
            for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        waitForHandler(pid, SIGHUP);
        ::kill(pid, SIGHUP);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(input[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << command[0];
        const std::string name = fs::path(command[0]).filename().string();
        EXPECT_EQ(readText(err), name + ": ended by SIGHUP (the terminal or session closed)\n");
    }
}

bool isLinkTo(const fs::path& link, const fs::path& target) {
    return fs::is_symlink(link) && fs::read_symlink(link) == target;
}

// A recording as the game makes one: beside its name, then published.
int record(const fs::path& path, const std::string& text) {
    int error = 0;
    const int file = platform::posix::createRecordingFile(path.c_str(), true, error);
    if (file < 0) return error;
    error = platform::posix::writeRecordingFile(file, text.data(), text.size(), 0);
    if (error == 0) error = platform::posix::publishRecordingFile(file);
    const int closed = platform::posix::closeRecordingFile(file);
    return error != 0 ? error : closed;
}

int save(const fs::path& path, const std::string& text) {
    return platform::writeWholeFile(path.c_str(), text.data(), text.size());
}

TEST_F(SavedFiles, ASaveGoesThroughSymbolicLinksAndKeepsOwnerAndMode) {
    fs::create_directories(folder / "kept");
    for (const auto write : {record, save}) {
        const struct {
            fs::path link;
            fs::path target;  // as the link holds it
            fs::path file;    // the file it leads to
            bool exists;
        } cases[] = {
            {folder / "to-file", folder / "file.txt", folder / "file.txt", true},
            {folder / "relative", "kept/stage.txt", folder / "kept/stage.txt", true},
            {folder / "dangling", "kept/new.txt", folder / "kept/new.txt", false},
            {folder / "chain", "relative", folder / "kept/stage.txt", true},
        };
        for (const auto& c : cases) {
            if (c.exists) std::ofstream(c.file) << "old\n";
            fs::create_symlink(c.target, c.link);
            EXPECT_EQ(write(c.link, "new\n"), 0) << c.link;
            EXPECT_TRUE(isLinkTo(c.link, c.target)) << c.link << " is still a link";
            EXPECT_EQ(readText(c.file), "new\n") << c.link;
        }
        for (const auto& c : cases) {
            fs::remove(c.link);
            fs::remove(c.file);
        }
    }

    // Permissions and owner stay the file's, whoever saves it.
    const fs::path shared = folder / "shared.txt";
    for (const auto write : {record, save}) {
        std::ofstream(shared) << "old\n";
        ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(write(shared, "new\n"), 0);
        struct stat status {};
        ASSERT_EQ(::stat(shared.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(status.st_uid, 65534u);
            EXPECT_EQ(status.st_gid, 65534u);
        }
        fs::remove(shared);
    }
}

TEST_F(SavedFiles, TheSolversClearGoesThroughALinkThatLeadsNowhereYet) {
    fs::create_symlink("clear.txt", folder / "link.txt");
    const Run result = run(kSolve + " --stage-file '" + kStage + "' --beam 1000 --out link.txt");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(isLinkTo(folder / "link.txt", "clear.txt"));
    EXPECT_FALSE(readText(folder / "clear.txt").empty());
}

TEST_F(SavedFiles, ASaveReplacesTheNameGivenAndLeavesItsHardLinksAsTheyWere) {
    // The rule the manual states: all or nothing needs a new file, so the
    // file's other names keep the old contents.
    std::ofstream(folder / "stage.txt") << "old\n";
    fs::create_hard_link(folder / "stage.txt", folder / "other-name.txt");
    EXPECT_EQ(save(folder / "stage.txt", "new\n"), 0);
    EXPECT_EQ(readText(folder / "stage.txt"), "new\n");
    EXPECT_EQ(readText(folder / "other-name.txt"), "old\n");
}

}  // namespace
