// The one-game-per-user lock, in-process: where it is kept, that it holds,
// and that a link put in its way by someone else leads it nowhere. Each test
// runs in a process of its own (ctest), as they change the environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/backend.h"

namespace {

namespace fs = std::filesystem;

// Whether another process (or another open of the file) finds the lock at
// `path` taken.
bool lockTakenAt(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return taken;
}

class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("pyoko-lock-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_CACHE_HOME");
    }
    void TearDown() override {
        platform::sdl::releaseInstanceLock();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(InstanceLock, ASecondCopyFindsTheLockTakenUntilTheFirstLetsGo) {
    const fs::path runtime = folder / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_TRUE(platform::sdl::acquireInstanceLock());
    EXPECT_TRUE(lockTakenAt(runtime / "pyoko.lock"));
    platform::sdl::releaseInstanceLock();
    EXPECT_FALSE(lockTakenAt(runtime / "pyoko.lock"));
}

// $XDG_CACHE_HOME in a folder every user can write to, where someone else
// has put links where the game's folder or lock file would be: the game
// plays, without a lock, and creates nothing where the links lead.
TEST_F(InstanceLock, ALinkInASharedCacheFolderIsNotFollowed) {
    const fs::path shared = folder / "shared";
    const fs::path elsewhere = folder / "elsewhere";  // stands for /etc, say
    fs::create_directories(shared);
    fs::create_directories(elsewhere);
    fs::permissions(shared, fs::perms::all);
    fs::permissions(elsewhere, fs::perms::owner_all);
    ::setenv("XDG_CACHE_HOME", shared.c_str(), 1);
    const struct {
        const char* what;
        fs::path link;
        fs::path target;
    } cases[] = {
        {"the folder is a link", shared / "pyoko", elsewhere},
        {"the lock file is a link", shared / "pyoko" / "pyoko.lock", elsewhere / "pyoko.lock"},
    };
    for (const auto& c : cases) {
        fs::remove_all(shared / "pyoko");
        if (c.link.parent_path() != shared) {
            fs::create_directory(c.link.parent_path());
            fs::permissions(c.link.parent_path(), fs::perms::owner_all);
        }
        fs::create_symlink(c.target, c.link);
        EXPECT_TRUE(platform::sdl::acquireInstanceLock()) << c.what;
        platform::sdl::releaseInstanceLock();
        EXPECT_FALSE(fs::exists(elsewhere / "pyoko.lock")) << c.what;
        fs::remove(elsewhere / "pyoko.lock");
    }
}

// With neither $XDG_RUNTIME_DIR nor $HOME, the home folder comes from the
// password database, as a shell finds it, and the lock still holds.
TEST_F(InstanceLock, WithoutHomeOrRuntimeFolderTheLockStillHolds) {
    const struct passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const fs::path cache = fs::path(user->pw_dir) / ".cache";
    if (::access(user->pw_dir, W_OK) != 0) {
        GTEST_SKIP() << "this user's home folder " << user->pw_dir << " cannot be written to";
    }
    ::unsetenv("HOME");
    ASSERT_TRUE(platform::sdl::acquireInstanceLock());
    EXPECT_TRUE(lockTakenAt(cache / "pyoko" / "pyoko.lock"));
}

}  // namespace
