// The client's key to a stage exchange: made once, for its user alone.
#include "platform/exchange_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Each test gets its own folder, named after the process id and the test, so tests run side by
// side never meet each other's key. XDG_CONFIG_HOME must point there before the first exchangeKey
// call.
class ExchangeKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("pyoko-key-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id could already hold a key.
        std::filesystem::remove_all(folder);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::path folder;
};

TEST_F(ExchangeKeyTest, MadeOnceForItsUserAloneAndKept) {
    std::string key;
    std::string again;
    std::string error;
    ::umask(0);  // a key file must not take the process's leave to be read
    ASSERT_TRUE(platform::exchangeKey(key, error)) << error;
    ::umask(022);
    const std::filesystem::path path = folder / "pyoko" / "exchange-key";
    EXPECT_EQ(platform::exchangeKeyPath(), path.string());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // With the umask at 0 nothing masks the mode, so 0600 has to be what the code itself asked
    // for.
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    EXPECT_GE(key.size(), 32U);
    ASSERT_TRUE(platform::exchangeKey(again, error)) << error;
    EXPECT_EQ(again, key);
    // Another place, another key: not a constant.
    ::setenv("XDG_CONFIG_HOME", (folder / "other").c_str(), 1);
    ASSERT_TRUE(platform::exchangeKey(again, error)) << error;
    // A key built into the program would pass the equality check above but fail here.
    EXPECT_NE(again, key);
}

TEST_F(ExchangeKeyTest, AFileOthersMayReadIsRefusedNotReplaced) {
    std::string key;
    std::string error;
    ASSERT_TRUE(platform::exchangeKey(key, error)) << error;
    const std::filesystem::path path = folder / "pyoko" / "exchange-key";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    std::string read;
    EXPECT_FALSE(platform::exchangeKey(read, error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    // The mode is put right first, so the next refusal can only be about the content. Writing
    // through ofstream truncates the file and keeps its 0600.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    std::ofstream(path) << "not a key\n";
    EXPECT_FALSE(platform::exchangeKey(read, error));
    EXPECT_NE(error.find("holds no key"), std::string::npos) << error;
}

}  // namespace
