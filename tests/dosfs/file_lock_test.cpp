// The kernel file lock: taken once at a time, by any process, and gone with its holder.
#include "dosfs/file_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

using Names = std::set<std::string>;

// Gives each test a fresh directory and the path of a lock file in it that does not exist yet.
// Tests take the lock through FileLock and then look at it from outside, with a plain flock on a
// separately opened descriptor. This works within one process because flock locks belong to the
// open file, not to the process.
class FileLockTest : public ::testing::Test {
protected:
    // True when a lock of its own open file, as another program takes it, is refused now.
    bool locked_elsewhere(const std::string& name) const
    {
        int fd = open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << name;
        // LOCK_NB makes a held lock fail at once instead of waiting. Only EWOULDBLOCK counts as
        // busy, so another error is not mistaken for a lock.
        bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        // Closing also drops the lock if the probe got it, so asking leaves nothing locked.
        close(fd);
        return busy;
    }

    TempDir dir;
    std::string path = dir / "fendo.lck";
};

TEST_F(FileLockTest, MissingFileIsCreatedLockedAndKeptAfterRelease)
{
    FileLock lock;
    EXPECT_FALSE(lock.held());
    ASSERT_EQ(lock.try_lock(path), LockTry::taken);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(names_in(dir.path()), Names{"fendo.lck"});
    EXPECT_TRUE(locked_elsewhere("fendo.lck"));

    lock.release();
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(locked_elsewhere("fendo.lck"));
    EXPECT_EQ(names_in(dir.path()), Names{"fendo.lck"});
    lock.release();  // a second release does nothing
}

TEST_F(FileLockTest, ExistingFileInAnyCaseIsLockedAsItIs)
{
    // The file on disk is upper case while `path` is lower case; creating a second file would show
    // up in the names below.
    write_file(dir / "FENDO.LCK", "left by an older run");
    FileLock lock;
    ASSERT_EQ(lock.try_lock(path), LockTry::taken);
    EXPECT_TRUE(locked_elsewhere("FENDO.LCK"));
    EXPECT_EQ(names_in(dir.path()), Names{"FENDO.LCK"});
    EXPECT_EQ(read_file(dir / "FENDO.LCK"), "left by an older run");
}

TEST_F(FileLockTest, OneHolderAtATimeUntilReleaseOrDestruction)
{
    // Declared outside the block so that it outlives `first` and can try again after its
    // destruction.
    FileLock second;
    {
        FileLock first;
        ASSERT_EQ(first.try_lock(path), LockTry::taken);
        EXPECT_EQ(second.try_lock(path), LockTry::busy);
        EXPECT_FALSE(second.held());
        first.release();
        ASSERT_EQ(second.try_lock(path), LockTry::taken);
        EXPECT_EQ(first.try_lock(path), LockTry::busy);
        second.release();
        // Taken again so that `first` is destroyed while holding the lock.
        ASSERT_EQ(first.try_lock(path), LockTry::taken);
    }
    EXPECT_EQ(second.try_lock(path), LockTry::taken);
}

TEST_F(FileLockTest, LockOfAnotherProgramMakesItBusy)
{
    write_file(path, "");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    FileLock lock;
    EXPECT_EQ(lock.try_lock(path), LockTry::busy);
    close(fd);
    EXPECT_EQ(lock.try_lock(path), LockTry::taken);
}

TEST_F(FileLockTest, KilledHolderLeavesNoLock)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // never outlive a broken test
        FileLock lock;
        char byte = lock.try_lock(path) == LockTry::taken ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1)
            _exit(98);
        pause();  // until killed
        _exit(0);
    }
    // With the parent's write end closed, the read below returns 0 if the child dies before
    // writing, instead of blocking forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'y');
    FileLock lock;
    EXPECT_EQ(lock.try_lock(path), LockTry::busy);
    // SIGKILL cannot be caught, so no destructor runs in the child; only the kernel can drop the
    // lock.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting first makes sure the child has ended and its descriptors are closed before the lock
    // is tried again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(lock.try_lock(path), LockTry::taken);
    EXPECT_EQ(names_in(dir.path()), Names{"fendo.lck"});
}

TEST_F(FileLockTest, FileThatCannotBeCreatedFails)
{
    FileLock lock;
    // Cleared so that the ENOENT below must come from this attempt.
    errno = 0;
    EXPECT_EQ(lock.try_lock(dir / "missing/fendo.lck"), LockTry::failed);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(lock.held());
}

}  // namespace
