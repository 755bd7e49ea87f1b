#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/file_system.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/highscor.sys";
  }
  void TearDown() override { fs::remove_all(dir); }

  void put(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string get() {
    std::string out;
    EXPECT_EQ(files.readFile(path, &out), 0);
    return out;
  }
  int entries() { return static_cast<int>(std::distance(fs::directory_iterator(dir), {})); }

  PosixFileSystem files;
  std::string dir, path;
};

TEST_F(PosixFileSystemTest, ReplacesWholeAndLeavesNothingBeside) {
  std::string out;
  EXPECT_EQ(files.readFile(path, &out), ENOENT);
  ASSERT_EQ(files.replaceFile(path, std::string("A\r\n\0 1 \r\n", 9)), 0);
  EXPECT_EQ(get(), std::string("A\r\n\0 1 \r\n", 9));
  ASSERT_EQ(files.replaceFile(path, "new"), 0);
  EXPECT_EQ(get(), "new");
  EXPECT_EQ(entries(), 1);
}

TEST_F(PosixFileSystemTest, RefusesWhatMayNotBeReplacedAndKeepsIt) {
  put("old");
  ::chmod(path.c_str(), 0444);  // root could rename over it: refused all the same
  EXPECT_EQ(files.replaceFile(path, "new"), EACCES);
  EXPECT_EQ(get(), "old");
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_EQ(files.replaceFile(path, "new"), EISDIR);
  std::string out;
  EXPECT_EQ(files.readFile(path, &out), EISDIR);
  EXPECT_EQ(entries(), 1);
}

TEST_F(PosixFileSystemTest, ALeftoverTemporaryFileNeverBlocks) {
  put("old");
  fs::create_directory(path + ".XXXXXX");  // whatever an earlier crash left
  std::ofstream(path + ".tmp") << "junk";
  ASSERT_EQ(files.replaceFile(path, "new"), 0);
  EXPECT_EQ(get(), "new");
}

TEST_F(PosixFileSystemTest, KeepsTheModeAndTheOwnerOfTheOldFile) {
  put("old");
  ::chmod(path.c_str(), 0640);
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
  }
  ASSERT_EQ(files.replaceFile(path, "new"), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
}

}  // namespace
}  // namespace zarn
