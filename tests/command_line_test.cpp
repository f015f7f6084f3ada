// The command lines of the game and its tools, run as programs: --help and
// --version on each, one grammar for every number and every value, and the
// game refusing a bad stage file before it reaches for a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run left behind. exitStatus is -1 when the child did not exit normally; a real status
// is 0 to 255, so the two cannot be confused.
struct ProgramRun {
    int exitStatus;
    std::string out;
    std::string err;
};

// Copies the file through its stream buffer, so blanks and newlines survive for the exact
// comparisons below. A file that cannot be opened gives the empty text.
std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Without any display: the game fails its platform start-up with -1 (255)
// if it ever gets that far.
ProgramRun runProgram(const std::string& arguments) {
    // The process ID keeps test processes that run side by side out of each other's output files.
    // Within one process the runs come one after another and reuse the name.
    const fs::path out = fs::temp_directory_path() / ("pyoko-cli-" + std::to_string(getpid()));
    // `arguments` begins with the program's path and reaches the shell as it stands, so callers
    // must quote what the shell would split or expand. Reading from /dev/null means that a program
    // waiting for input gets end of file and cannot hang the test.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                                arguments + " >'" + out.string() + ".out' 2>'" + out.string() +
                                ".err' </dev/null";
    const int status = std::system(command.c_str());
    // system() returns a wait status, from which WEXITSTATUS takes the program's own. Both outputs
    // are read into the result here because their files are removed next.
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out.string() + ".out"),
                   readText(out.string() + ".err")};
    fs::remove(out.string() + ".out");
    fs::remove(out.string() + ".err");
    return run;
}

// The soak program is not in this list: its help is held to other options, in a test of its own at
// the end.
const char* const kPrograms[] = {PYOKO_PATH, PYOKO_SIM_PATH, PYOKO_SOLVE_PATH};

// `text` as one word for the shell, whatever it holds.
std::string shellWord(const std::string& text) {
    // Inside single quotes the shell expands nothing, but a single quote cannot stand there. Each
    // one therefore closes the word, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'. The empty text becomes '', which is still an argument, as the tests of empty
    // values need.
    std::string word = "'";
    for (const char character : text) {
        word += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return word + "'";
}

// A refusal: status 2 and the option named on stderr.
void expectRefused(const std::string& command, const std::string& option) {
    const ProgramRun run = runProgram(command);
    EXPECT_EQ(run.exitStatus, 2) << command << "\n" << run.err;
    // Status 2 alone could come from some other part of the line being refused, so the message
    // must name the option under test.
    EXPECT_NE(run.err.find(option), std::string::npos) << command << "\n" << run.err;
}

// Command lines that would run, around the value under test; the script
// shows the title page for one pass.
class OptionValues : public ::testing::Test {
protected:
    // The script has to exist before any command runs, or a missing file could cause the refusal
    // in place of the value under test. `script` is the quoted form for command lines; scriptPath
    // stays plain for the removal.
    void SetUp() override {
        scriptPath = fs::temp_directory_path() / ("pyoko-cli-script-" + std::to_string(getpid()));
        std::ofstream(scriptPath) << "1 -\n";
        script = shellWord(scriptPath.string());
    }
    void TearDown() override { fs::remove(scriptPath); }
    fs::path scriptPath;
    std::string script;
};

TEST(CommandLine, EveryProgramHelpsAndTellsItsVersionWithoutADisplay) {
    for (const char* program : kPrograms) {
        const ProgramRun help = runProgram(std::string(program) + " --help");
        EXPECT_EQ(help.exitStatus, 0) << program << help.err;
        EXPECT_NE(help.out.find("--stage-file"), std::string::npos) << program << help.out;
        EXPECT_NE(help.out.find("--stage-link"), std::string::npos) << program << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << program << help.out;
        const ProgramRun version = runProgram(std::string(program) + " --version");
        EXPECT_EQ(version.exitStatus, 0) << program << version.err;
        // Compared whole: the version and a newline, with no program name or other text around
        // them.
        EXPECT_EQ(version.out, std::string(PYOKO_VERSION) + "\n") << program;
    }
}

// Every number option of every program: the same option has the same range
// everywhere, and a number is decimal digits only.
TEST_F(OptionValues, EveryNumberIsPlainDecimalDigitsWithinTheSameRangeEverywhere) {
    const std::string pyoko = std::string(PYOKO_PATH) + " --demo " + script;
    const std::string sim = PYOKO_SIM_PATH;
    const std::string solve = std::string(PYOKO_SOLVE_PATH) + " --stage 1";
    const std::string soak = PYOKO_SOAK_PATH;
    // The ranges are written out here, not taken from the programs, so a limit changed there must
    // be changed here too. Where `before` holds --max-frames 1 or --passes 1, it keeps the run of
    // an accepted value short.
    const struct {
        std::string before;  // the program and what it needs before the option
        std::string option;
        unsigned long long least;
        unsigned long long most;
        bool mostRuns;  // else too long a run, or refused for another reason
        std::string after;
    } options[] = {
        {pyoko, "--clock-start", 0, 2147483647, true, ""},
        {sim, "--clock-start", 0, 2147483647, true, script},
        {sim, "--draws-dump", 1, 2147483647, true, script},
        {std::string(PYOKO_SOLVE_PATH) + " --max-frames 1", "--stage", 1, 3, true, ""},
        {solve + " --beam 1", "--max-frames", 1, 100000, false, ""},
        {solve + " --max-frames 1", "--beam", 0, 100000000, true, ""},
        // The clock must not wrap during the search either.
        {solve + " --max-frames 1 --beam 1", "--clock-start", 0, 2147483647, false, ""},
        {solve + " --max-frames 1", "--max-memory", 128, 1048576, true, ""},
        {solve + " --max-frames 1", "--max-seconds", 2, 1000000, true, ""},
        {soak, "--passes", 1, 1000000000000, false, ""},
        {soak + " --passes 1", "--seed", 0, 18446744073709551615ULL, true, ""},
    };
    // Signs, blanks, bases, exponents, fractions, another script's digit, and
    // past any range.
    const std::string notNumbers[] = {"",
                                      "+5",
                                      " 7",
                                      "7 ",
                                      "0x10",
                                      "-0",
                                      "-1",
                                      "1e3",
                                      "1.0",
                                      "\u0663",
                                      "99999999999999999999999"};
    for (const auto& o : options) {
        // Quoting keeps the value one argument: the text " 7" arrives with its blank, and the
        // empty text still arrives.
        const auto command = [&o](const std::string& value) {
            return o.before + " " + o.option + " " + shellWord(value) + " " + o.after;
        };
        std::vector<std::string> refused(std::begin(notNumbers), std::end(notNumbers));
        // Ten times the maximum, made as text because the product may not fit. For --stage it is
        // 30. For --seed it exceeds 64 bits, and a reader that wrapped around would get 2^64 - 10,
        // which is inside the range and would be taken.
        refused.push_back(std::to_string(o.most) + "0");
        // Zero has nothing below it: the unsigned subtraction would wrap to the largest 64-bit
        // number, which --seed accepts.
        if (o.least > 0) refused.push_back(std::to_string(o.least - 1));
        for (const std::string& value : refused) expectRefused(command(value), o.option);
        // The least value is also tried with two zeros in front. For --max-memory that is 00128,
        // which could not be read as octal because of its 8.
        std::vector<std::string> taken = {std::to_string(o.least), "00" + std::to_string(o.least)};
        if (o.mostRuns) taken.push_back(std::to_string(o.most));
        for (const std::string& value : taken) {
            const ProgramRun run = runProgram(command(value));
            // Taken means any status but 2, since an accepted line can still end badly: the game
            // with 255 for want of a display, the solver with 1 when it finds no clear.
            EXPECT_NE(run.exitStatus, 2) << command(value) << "\n" << run.err;
        }
    }
    // A leading zero is no octal: 099 is no octal number, and 010 is ten.
    const std::string decimal[] = {
        pyoko + " --clock-start 099",
        sim + " --clock-start 099 --draws-dump 0099 " + script,
    };
    // These two show only that the numbers are accepted. The solver and the soak below print what
    // they read, which settles the value.
    for (const std::string& command : decimal) {
        const ProgramRun run = runProgram(command);
        EXPECT_NE(run.exitStatus, 2) << command << "\n" << run.err;
    }
    // Read as octal, 0010 and 010 would both be 8, and the message would speak of 8 frames and
    // beam 8. Status 1 is the solver's answer when it finds no clear.
    const ProgramRun solved =
        runProgram(std::string(PYOKO_SOLVE_PATH) + " --stage 03 --max-frames 0010 --beam 010");
    EXPECT_EQ(solved.exitStatus, 1) << solved.err;
    EXPECT_NE(solved.out.find("no clear found within 10 frames (beam 10)"), std::string::npos)
        << solved.out;
    const ProgramRun soaked = runProgram(soak + " --passes 010 --seed 0010");
    EXPECT_EQ(soaked.exitStatus, 0) << soaked.err;
    EXPECT_NE(soaked.out.find("10 passes, seed 10,"), std::string::npos) << soaked.out;
}

// The empty value comes in two forms: as a separate empty argument, and as nothing after an equals
// sign, as in 1= or --record=. The simulator's script has no option name, so its refusal is
// recognised by the word SCRIPT.
TEST_F(OptionValues, AnEmptyValueIsRefusedForEveryOptionThatTakesOne) {
    const struct {
        std::string command;
        std::string option;
    } cases[] = {
        {std::string(PYOKO_PATH) + " --demo ''", "--demo"},
        {std::string(PYOKO_PATH) + " --record ''", "--record"},
        {std::string(PYOKO_PATH) + " --edit ''", "--edit"},
        {std::string(PYOKO_PATH) + " --record= --force", "--record"},
        {std::string(PYOKO_PATH) + " --ghost ''", "--ghost"},
        {std::string(PYOKO_SIM_PATH) + " --ghost '' " + script, "--ghost"},
        {std::string(PYOKO_PATH) + " --stage-file ''", "--stage-file"},
        {std::string(PYOKO_PATH) + " --stage-file 1=", "--stage-file"},
        {std::string(PYOKO_SIM_PATH) + " --trace '' " + script, "--trace"},
        {std::string(PYOKO_SIM_PATH) + " --stage-file '' " + script, "--stage-file"},
        {std::string(PYOKO_SIM_PATH) + " ''", "SCRIPT"},
        {std::string(PYOKO_SIM_PATH) + " --link ''", "--link"},
        {std::string(PYOKO_PATH) + " --stage-link 2=", "--stage-link"},
        {std::string(PYOKO_SOLVE_PATH) + " --max-frames 1 --stage-file ''", "--stage-file"},
        {std::string(PYOKO_SOLVE_PATH) + " --max-frames 1 --stage-link ''", "--stage-link"},
        {std::string(PYOKO_SOLVE_PATH) + " --stage 1 --max-frames 1 --out ''", "--out"},
    };
    for (const auto& c : cases) expectRefused(c.command, c.option);
}

// A file name is outside text: its control bytes reach the terminal escaped,
// never raw, whichever message names it.
TEST_F(OptionValues, ControlBytesOfANameAreNeverEchoed) {
    const std::string name = "/nonexistent/\x1b[2J\x1b]0;pwned\a\nforged line";
    // The same name as it must be printed: the escape byte in octal as \033, the bell and the
    // newline as \a and \n, each spelled out with a visible backslash.
    const std::string shown = "/nonexistent/\\033[2J\\033]0;pwned\\a\\nforged line";
    const std::string cases[] = {
        std::string(PYOKO_PATH) + " --stage-file " + shellWord("1=" + name),
        std::string(PYOKO_PATH) + " --stage-file " + shellWord("4=" + name),
        std::string(PYOKO_PATH) + " --demo " + shellWord(name),
        std::string(PYOKO_PATH) + " --ghost " + shellWord(name),
        std::string(PYOKO_SIM_PATH) + " --ghost " + shellWord(name) + " " + script,
        std::string(PYOKO_PATH) + " --clock-start " + shellWord(name),
        std::string(PYOKO_SIM_PATH) + " " + shellWord(name),
        std::string(PYOKO_SIM_PATH) + " --trace " + shellWord(name) + " " + script,
        std::string(PYOKO_SOLVE_PATH) + " --stage-file " + shellWord(name),
        std::string(PYOKO_SOLVE_PATH) + " --stage 1 --out " + shellWord(name),
        std::string(PYOKO_SOLVE_PATH) + " --stage 1 " + shellWord(name),
    };
    for (const std::string& command : cases) {
        const ProgramRun run = runProgram(command);
        EXPECT_EQ(run.exitStatus, 2) << command;
        EXPECT_NE(run.err.find(shown), std::string::npos) << command << "\n" << run.err;
        // Finding the escaped form is not enough, because a message that also printed the raw name
        // would pass that check.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << command << "\n" << run.err;
        // The message may end in a newline of its own, so the search is for the name's newline
        // together with the word after it.
        EXPECT_EQ(run.err.find("\nforged"), std::string::npos) << command << "\n" << run.err;
    }
}

// However long the argument refused (a pasted stage link, a path of
// thousands of folders), the refusal is one line that names the option,
// says why and quotes no more than a screenful of the argument.
TEST_F(OptionValues, ARefusalIsOneShortLineWhateverTheArgument) {
    // 5 + 87 * 1024 = 89093 characters, far past what a file name may have. It cannot grow freely:
    // system() hands the whole command to the shell as one argument, and Linux limits a single
    // argument to 128 KiB.
    const std::string huge = "1AAAB" + std::string(87 * 1024, 'Z');
    const std::string sim = std::string(PYOKO_SIM_PATH) + " ";
    const struct {
        std::string command;
        std::string said;  // what the line must still say
    } cases[] = {
        {sim + "--stage-link " + shellWord(huge) + " " + script, "--stage-link takes N=TEXT"},
        {sim + "--stage-link " + shellWord("1=" + huge + "!") + " " + script, "--stage-link 1"},
        {sim + "--stage-file " + shellWord("1=" + huge) + " " + script, "File name too long"},
        {sim + "--clock-start " + shellWord(huge) + " " + script, "--clock-start"},
        {sim + "--" + huge + " " + script, "--help lists the options"},
        {sim + shellWord(huge), "File name too long"},
        {std::string(PYOKO_PATH) + " --stage-link " + shellWord(huge), "--stage-link"},
        {std::string(PYOKO_PATH) + " --demo " + shellWord(huge), "demo script"},
        {std::string(PYOKO_SOLVE_PATH) + " --stage-link " + shellWord(huge + "!"), "--stage-link"},
        {std::string(PYOKO_SOLVE_PATH) + " --stage-file " + shellWord(huge), "File name too long"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(c.command);
        // Failure output is cut as well, or each failed check would print the huge argument in
        // full.
        const std::string shown = c.command.substr(0, 60) + "...";
        EXPECT_EQ(run.exitStatus, 2) << shown;
        EXPECT_LE(run.err.size(), 1000u) << shown << "\n" << run.err.substr(0, 200);
        // The first newline must be the last byte, which allows exactly one line: "a\nb\n" has its
        // first newline at 1 but its last byte at 3. An empty message would pass, since 0 - 1
        // wraps to npos, but the next check fails on it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << shown << "\n" << run.err;
    }
}

TEST(CommandLine, TheGameRefusesABadCommandLineBeforeItOpensAWindow) {
    const fs::path stage = fs::temp_directory_path() / ("pyoko-cli-" + std::to_string(getpid()));
    // Two rows of 140 characters with the bad tile last in the second, which is where the expected
    // 2:140 comes from; both numbers count from one.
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
        // The editor opens only a stage it can keep, and never lets --from
        // write over a file that is there.
        {"--edit '" + stage.string() + "'",
         "pyoko: " + stage.string() + ":2:140: 'q' is not a tile\n"},
        {"--edit /tmp", "pyoko: /tmp: a directory, not a file\n"},
        {"--edit '" + stage.string() + "' --from 2",
         "pyoko: " + stage.string() + " exists; --from is for a new file\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(std::string(PYOKO_PATH) + " " + c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << c.arguments;
        // Compared whole, so an extra line, such as a complaint from a start-up that should not
        // have been reached, fails the test.
        EXPECT_EQ(run.err, c.message);
    }
    // For a lone, clashing or empty option only the status is checked, not the wording.
    for (const char* alone :
         {"--from 2", "--edit x.txt --demo y.txt", "--share-address https://example.org/",
          "--exchange http://127.0.0.1:1 --record y.txt",
          "--exchange http://127.0.0.1:1 --stage-link 1=x", "--exchange ''"}) {
        const ProgramRun run = runProgram(std::string(PYOKO_PATH) + " " + alone);
        EXPECT_EQ(run.exitStatus, 2) << alone;
    }
    const ProgramRun unknown = runProgram(std::string(PYOKO_PATH) + " --bogus");
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos) << unknown.err;
    // Cases in the first loop open this file or need it to exist, so it can go only now.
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
    // Its numbers are checked with every other program's above.
    const struct {
        const char* arguments;
        const char* named;  // what the one-line refusal names
    } refused[] = {
        {"--passes", "--passes"},
        {"--bogus", "--bogus"},
    };
    // The first case ends the line where --passes still needs its number; the second is an option
    // the program does not have.
    for (const auto& c : refused) {
        const ProgramRun run = runProgram(std::string(PYOKO_SOAK_PATH) + " " + c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << c.arguments;
        // rfind() from position 0 can match only at the very start, so this checks that the
        // message opens with the program's name.
        EXPECT_EQ(run.err.rfind("pyoko-soak: ", 0), 0u) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.arguments << ": " << run.out;
    }
    // The largest 64-bit seed must come back unchanged in the summary. Held in a signed 64-bit
    // number it would print as -1.
    const ProgramRun soak =
        runProgram(std::string(PYOKO_SOAK_PATH) + " --passes 200 --seed 18446744073709551615");
    EXPECT_EQ(soak.exitStatus, 0) << soak.err;
    EXPECT_NE(soak.out.find("200 passes, seed 18446744073709551615, all checks held"),
              std::string::npos)
        << soak.out;
}

}  // namespace
