/*
 * Walks one lock file through taking, refusal, moving and release, then tries a path that cannot
 * be opened.
 */
#include "base/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_dir.h"

namespace velto {
namespace {

TEST(FileLockTest, OneHolderAtATimeWithinTheProcessAndTheFileStaysBehind) {
  testing::TempDir dir;
  const std::string path = dir.file("x.lock");
  auto first = FileLock::try_lock(path);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->held());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto second = FileLock::try_lock(path);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, FileLockFailure::Kind::in_use);

  FileLock moved = std::move(*first);
  EXPECT_FALSE(first->held());
  EXPECT_FALSE(FileLock::try_lock(path));  // the moved-to lock still holds it
  // Assigning an empty lock closes the held descriptor, which releases the lock before the scope
  // ends.
  moved = FileLock();
  EXPECT_TRUE(FileLock::try_lock(path));
  EXPECT_EQ(::stat(path.c_str(), &st), 0);

  // O_CREAT makes the file but not its folders, so open fails and the kind is system, not in_use.
  auto missing = FileLock::try_lock(dir.file("no/such/folder/x.lock"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, FileLockFailure::Kind::system);
  EXPECT_TRUE(missing.error().reason.starts_with("open: ")) << missing.error().reason;
}

}  // namespace
}  // namespace velto
