// The command lines of the game and its tools, run as programs: --help and
// --version on each, and the game refusing a bad stage file before it
// reaches for a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitStatus;
    std::string out;
    std::string err;
};

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Without any display: the game fails its platform start-up with -1 (255)
// if it ever gets that far.
ProgramRun runProgram(const std::string& arguments) {
    const fs::path out = fs::temp_directory_path() / ("pyoko-cli-" + std::to_string(getpid()));
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                                arguments + " >'" + out.string() + ".out' 2>'" + out.string() +
                                ".err' </dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out.string() + ".out"),
                   readText(out.string() + ".err")};
    fs::remove(out.string() + ".out");
    fs::remove(out.string() + ".err");
    return run;
}

const char* const kPrograms[] = {PYOKO_PATH, PYOKO_SIM_PATH, PYOKO_SOLVE_PATH};

TEST(CommandLine, EveryProgramHelpsAndTellsItsVersionWithoutADisplay) {
    for (const char* program : kPrograms) {
        const ProgramRun help = runProgram(std::string(program) + " --help");
        EXPECT_EQ(help.exitStatus, 0) << program << help.err;
        EXPECT_NE(help.out.find("--stage-file"), std::string::npos) << program << help.out;
        EXPECT_NE(help.out.find("--stage-link"), std::string::npos) << program << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << program << help.out;
        const ProgramRun version = runProgram(std::string(program) + " --version");
        EXPECT_EQ(version.exitStatus, 0) << program << version.err;
        EXPECT_EQ(version.out, std::string(PYOKO_VERSION) + "\n") << program;
    }
}

TEST(CommandLine, TheGameRefusesABadCommandLineBeforeItOpensAWindow) {
    const fs::path stage = fs::temp_directory_path() / ("pyoko-cli-" + std::to_string(getpid()));
    std::ofstream(stage) << std::string(140, '#') << "\n" << std::string(139, '.') << "q\n";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--stage-file 1='" + stage.string() + "'",
         "pyoko: " + stage.string() + ":2:140: 'q' is not a tile\n"},
        {"--stage-file 3=/nonexistent/stage.txt",
         "pyoko: /nonexistent/stage.txt: cannot read: No such file or directory\n"},
        {"--stage-file 3=/tmp", "pyoko: /tmp: a directory, not a file\n"},
        {"--stage-file 9=x", "pyoko: --stage-file takes N=FILE with N 1, 2 or 3, not '9=x'\n"},
        {"--stage-link 2=1AKA",
         "pyoko: --stage-link 2: damaged: a run of a tile that does not exist\n"},
        {"--stage-link '1=https://example.org/index.html'",
         "pyoko: --stage-link 1: not a stage link: no '#stage=' in it\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(std::string(PYOKO_PATH) + " " + c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << c.arguments;
        EXPECT_EQ(run.err, c.message);
    }
    const ProgramRun unknown = runProgram(std::string(PYOKO_PATH) + " --bogus");
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos) << unknown.err;
    fs::remove(stage);
}

TEST(CommandLine, TheSoakReadsItsOptionsAsTheOtherProgramsDo) {
    const ProgramRun version = runProgram(std::string(PYOKO_SOAK_PATH) + " --version");
    EXPECT_EQ(version.exitStatus, 0) << version.err;
    EXPECT_EQ(version.out, std::string(PYOKO_VERSION) + "\n");
    const ProgramRun help = runProgram(std::string(PYOKO_SOAK_PATH) + " --help");
    EXPECT_EQ(help.exitStatus, 0) << help.err;
    EXPECT_NE(help.out.find("--passes"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--seed"), std::string::npos) << help.out;
    const struct {
        const char* arguments;
        const char* named;  // what the one-line refusal names
    } refused[] = {
        {"--passes 0", "--passes"}, {"--passes 1000000000001", "--passes"},
        {"--passes x", "--passes"}, {"--passes", "--passes"},
        {"--seed -1", "--seed"},    {"--seed 18446744073709551616", "--seed"},
        {"--bogus", "--bogus"},
    };
    for (const auto& c : refused) {
        const ProgramRun run = runProgram(std::string(PYOKO_SOAK_PATH) + " " + c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << c.arguments;
        EXPECT_EQ(run.err.rfind("pyoko-soak: ", 0), 0u) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.arguments << ": " << run.out;
    }
    const ProgramRun soak =
        runProgram(std::string(PYOKO_SOAK_PATH) + " --passes 200 --seed 18446744073709551615");
    EXPECT_EQ(soak.exitStatus, 0) << soak.err;
    EXPECT_NE(soak.out.find("200 passes, seed 18446744073709551615, all checks held"),
              std::string::npos)
        << soak.out;
}

}  // namespace
