// The run lock of a build: given up after its limit while another process holds it, refused
// when the lock file cannot be made, taken when free.
#include "build_lock.h"

#include <gtest/gtest.h>

#include "support/run.h"
#include "support/temp_dir.h"

namespace {

TEST(BuildLock, HeldByAnotherProcessIsGivenUpAfterTheLimit)
{
    TempDir dir;
    StartedProgram holder("/usr/bin/flock", {"fendo.lck", "sh", "-c", "echo held; sleep 30"},
                          dir.path());
    ASSERT_TRUE(holder.wait_for_output("held"));
    FileLock lock;
    EXPECT_FALSE(take_run_lock(dir.path(), lock, 1));
    EXPECT_FALSE(lock.held());
}

TEST(BuildLock, LockFileThatCannotBeMadeIsRefused)
{
    TempDir dir;
    FileLock lock;
    EXPECT_FALSE(take_run_lock(dir / "missing", lock, 1));
}

TEST(BuildLock, FreeLockIsTakenAndTheFileMade)
{
    TempDir dir;
    FileLock lock;
    EXPECT_TRUE(take_run_lock(dir.path(), lock, 1));
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(file_exists(dir / "fendo.lck"));
}

}  // namespace
