// pyoko-sim reading a script of more lines than a 32-bit count holds: the
// line number in the message must still be right. Two gigabytes through a
// pipe take tens of seconds, so this runs with the slow tests.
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

TEST(SimLongScript, CountsLinesPastTwoToTheThirtyFirst) {
    const fs::path err = fs::temp_directory_path() / ("pyoko-long-" + std::to_string(getpid()));
    // 2^31 blank lines, then one that is no step.
    const std::string command = "bash -c \"{ yes '' | head -c 2147483648; echo bad; } | '" +
                                std::string(PYOKO_SIM_PATH) + "' /dev/stdin\" >/dev/null 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream file(err);
    std::stringstream text;
    text << file.rdbuf();
    fs::remove(err);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_EQ(text.str().rfind("pyoko-sim: /dev/stdin: line 2147483649: expected `COUNT KEYS`", 0),
              0u)
        << text.str();
}

}  // namespace
