#include "console/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/file_system.h"
#include "testing/tmpfs_test_support.h"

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

  void put(const std::string& bytes, const std::string& where = {}) {
    std::ofstream(where.empty() ? path : where, std::ios::binary) << bytes;
  }
  std::string get(const std::string& where = {}) {
    std::string out;
    EXPECT_EQ(files.readFile(where.empty() ? path : where, 0, 1 << 20, &out), 0);
    return out;
  }
  int entries(const std::string& folder = {}) {
    return static_cast<int>(
        std::distance(fs::directory_iterator(folder.empty() ? dir : folder), {}));
  }

  PosixFileSystem files;
  std::string dir, path;
};

TEST_F(PosixFileSystemTest, ReplacesWholeAndLeavesNothingBeside) {
  std::string out;
  EXPECT_EQ(files.readFile(path, 0, 100, &out), ENOENT);
  ASSERT_EQ(files.replaceFile(path, std::string("A\r\n\0 1 \r\n", 9)), 0);
  EXPECT_EQ(get(), std::string("A\r\n\0 1 \r\n", 9));
  ASSERT_EQ(files.replaceFile(path, "new"), 0);
  EXPECT_EQ(get(), "new");
  EXPECT_EQ(entries(), 1);
}

TEST_F(PosixFileSystemTest, ReadsOnlyTheBytesAskedFor) {
  put("");
  fs::resize_file(path, 100 << 20);  // sparse: costs no disk
  std::string out = "stale";
  ASSERT_EQ(files.readFile(path, 0, 7, &out), 0);
  EXPECT_EQ(out, std::string(7, '\0'));
  put("0123456789");
  ASSERT_EQ(files.readFile(path, 7, 100, &out), 0);
  EXPECT_EQ(out, "789");
  ASSERT_EQ(files.readFile(path, 20, 5, &out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(PosixFileSystemTest, NeverOpensOrWaitsOnAFileThatIsNotRegular) {
  // A FIFO with no writer would block an ordinary open; /dev/zero never ends.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const std::string zero = dir + "/001.scr";
  fs::create_symlink("/dev/zero", zero);
  for (const std::string& name : {path, zero}) {
    SCOPED_TRACE(name);
    std::string out;
    EXPECT_EQ(files.readFile(name, 0, 100, &out), kNotRegularFile);
    EXPECT_EQ(files.lockFile(name), kNotRegularFile);
    EXPECT_EQ(files.replaceFile(name, "new"), kNotRegularFile);
  }
  EXPECT_TRUE(fs::is_fifo(path));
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
  EXPECT_EQ(files.readFile(path, 0, 100, &out), EISDIR);
  EXPECT_EQ(entries(), 1);
}

TEST_F(PosixFileSystemTest, ReusesItsOneTemporaryNameAndTouchesNothingElse) {
  put("old");
  put("a save that was killed", path + ".tmp");
  put("someone else's", path + ".XXXXXX");
  ASSERT_EQ(files.replaceFile(path, "new"), 0);
  EXPECT_EQ(get(), "new");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_EQ(get(path + ".XXXXXX"), "someone else's");

  // A link or a folder under the temporary name is not ours: left alone,
  // and the save fails with the table unchanged.
  const std::string other = dir + "/other";
  put("keep", other);
  fs::create_symlink(other, path + ".tmp");
  EXPECT_NE(files.replaceFile(path, "newer"), 0);
  EXPECT_EQ(get(), "new");
  EXPECT_EQ(get(other), "keep");
  EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
}

TEST_F(PosixFileSystemTest, KeepsThePermissionBitsAndTheOwnerButNoSpecialBits) {
  put("old");
  ::chmod(path.c_str(), 06754);
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    ::chmod(path.c_str(), 06754);  // chown clears them
  }
  ASSERT_EQ(files.replaceFile(path, "new"), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0754u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
}

TEST_F(PosixFileSystemTest, ALinkedTableIsReplacedWhereItLives) {
  const std::string shared = dir + "/shared";
  fs::create_directory(shared);
  const std::string target = shared + "/table";
  put("old", target);
  fs::create_directory(dir + "/player");
  const std::string link = dir + "/player/highscor.sys";
  fs::create_symlink("../shared/table", link);
  ASSERT_EQ(files.replaceFile(link, "new"), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(get(target), "new");
  EXPECT_EQ(entries(shared), 1);
  EXPECT_EQ(entries(dir + "/player"), 1);
}

// In a folder that several players may write, a link under the table's
// name could be another user's trap, pointing at any file the player may
// write. Only links that the player or root owns are followed; another's is
// refused by every operation, and neither it nor what it names changes.
// Root can give each link a real owner; anyone else owns the links it
// makes, and sees them as another user's by playing as someone else.
TEST_F(PosixFileSystemTest, FollowsOnlyLinksOfThePlayerOrRoot) {
  const bool root = ::geteuid() == 0;
  constexpr uid_t kPlayer = 4242, kOther = 4343;
  enum class Owner { Player, Root, Other };
  const struct {
    const char* what;
    std::vector<Owner> chain;  // the owners of the links, the name's first
    bool followed;
  } cases[] = {
      {"the player's link", {Owner::Player}, true},
      {"root's link", {Owner::Root}, true},
      {"another user's link", {Owner::Other}, false},
      {"the player's link to another user's link", {Owner::Player, Owner::Other}, false},
      {"the player's link to root's link", {Owner::Player, Owner::Root}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without root, a link is the maker's own, so only the first owner of a
    // chain can be chosen, by who plays.
    const bool one_owner = c.chain.size() == 1;
    if (!root && (!one_owner || c.chain[0] == Owner::Root)) {
      std::printf("[ SKIPPED  ] %s: needs root to give links other owners\n", c.what);
      continue;
    }
    fs::remove_all(dir);
    fs::create_directories(dir + "/kept");
    const std::string target = dir + "/kept/table";
    put("old", target);
    // highscor.sys -> link1 -> ... -> kept/table
    std::vector<std::string> links = {path};
    for (size_t i = 1; i < c.chain.size(); ++i) links.push_back(dir + "/link" + std::to_string(i));
    for (size_t i = 0; i < links.size(); ++i) {
      const std::string to = i + 1 < links.size() ? links[i + 1] : target;
      fs::create_symlink(to, links[i]);
      if (root) {
        const uid_t owner = c.chain[i] == Owner::Player  ? kPlayer
                            : c.chain[i] == Owner::Other ? kOther
                                                         : 0;
        ASSERT_EQ(::lchown(links[i].c_str(), owner, owner), 0);
      }
    }
    const uid_t me = ::geteuid();
    PosixFileSystem as_player(root ? kPlayer : c.chain[0] == Owner::Player ? me : me + 1);
    std::string out;
    if (c.followed) {
      EXPECT_EQ(as_player.readFile(path, 0, 100, &out), 0);
      EXPECT_EQ(out, "old");
      EXPECT_EQ(as_player.lockFile(path), 0);
      as_player.unlockFile();
      EXPECT_EQ(as_player.replaceFile(path, "new"), 0);
      EXPECT_EQ(get(target), "new");
    } else {
      EXPECT_EQ(as_player.readFile(path, 0, 100, &out), kForeignLink);
      EXPECT_EQ(out, "");
      EXPECT_EQ(as_player.lockFile(path), kForeignLink);
      EXPECT_EQ(as_player.replaceFile(path, "new"), kForeignLink);
      EXPECT_EQ(get(target), "old");
    }
    for (size_t i = 0; i < links.size(); ++i) {
      EXPECT_TRUE(fs::is_symlink(links[i]));
      EXPECT_EQ(fs::read_symlink(links[i]), i + 1 < links.size() ? links[i + 1] : target);
    }
    EXPECT_EQ(entries(dir + "/kept"), 1);
  }
}

TEST_F(PosixFileSystemTest, ATableWhoseFolderRefusesTheTemporaryFileIsRewrittenInPlace) {
  // Root may write any folder, but no one may make a name longer than the
  // limit: a table whose name leaves no room for ".tmp" meets the same
  // refusal as one in a folder the player cannot write.
  const std::string longest = dir + "/" + std::string(252, 'h');
  put("the old table, longer than the new", longest);
  struct stat before, after;
  ASSERT_EQ(::stat(longest.c_str(), &before), 0);
  ASSERT_EQ(files.replaceFile(longest, "new"), 0);
  EXPECT_EQ(get(longest), "new");
  ASSERT_EQ(::stat(longest.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(entries(), 1);
  // Without a file to rewrite, the refusal stands.
  fs::remove(longest);
  EXPECT_EQ(files.replaceFile(longest, "new"), ENAMETOOLONG);
}

// A file on a disk of `capacity` bytes: a write that does not fit writes
// what fits and fails, as a real disk does, and a reservation is all or
// nothing.
class SmallDisk : public InPlaceFile {
 public:
  SmallDisk(std::string bytes, size_t capacity, bool can_reserve)
      : bytes(std::move(bytes)), capacity_(capacity), can_reserve_(can_reserve) {}
  std::string bytes;

  int size(size_t* n) override {
    *n = bytes.size();
    return 0;
  }
  int reserve(size_t length) override {
    if (!can_reserve_) return EOPNOTSUPP;
    if (length > capacity_) return ENOSPC;
    reserved_ = std::max(reserved_, length);
    return 0;
  }
  int writeAt(size_t offset, std::string_view data) override {
    const size_t room = std::max(capacity_, reserved_);
    for (size_t i = 0; i < data.size(); ++i, ++offset) {
      if (offset >= room) return ENOSPC;
      if (offset >= bytes.size()) bytes.resize(offset + 1);
      bytes[offset] = data[i];
    }
    return 0;
  }
  int truncate(size_t length) override {
    bytes.resize(length);
    reserved_ = 0;  // a cut gives back what lies past the end
    return 0;
  }
  int sync() override { return 0; }

 private:
  size_t capacity_;
  bool can_reserve_;
  size_t reserved_ = 0;
};

// The shared-table case: rewritten in place, the table is whole either way.
// A disk that has no room for the new bytes fails with its old bytes exact,
// whether it can reserve room or the new bytes must take it after the old.
TEST(RewriteInPlaceTest, AFullDiskLeavesTheOldBytesExactly) {
  const std::string old_table(300, 'o');
  const std::string longer(5000, 'n');
  const std::string shorter(100, 's');
  struct Case {
    size_t capacity;
    const std::string* contents;
    int reserved;       // the error where the disk can reserve room
    int written_after;  // and where the new bytes go after the old ones first
  };
  const Case cases[] = {
      {4096, &longer, ENOSPC, ENOSPC},  // growing past what is left
      {5299, &longer, 0, ENOSPC},       // room for the new bytes, not for old and new
      {5300, &longer, 0, 0},
      {old_table.size(), &shorter, 0, 0},  // shrinking needs no room
      {old_table.size(), &old_table, 0, 0},
  };
  for (bool can_reserve : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.capacity) + (can_reserve ? " reserved" : " written after"));
      SmallDisk disk(old_table, c.capacity, can_reserve);
      const int error = can_reserve ? c.reserved : c.written_after;
      EXPECT_EQ(rewriteInPlace(disk, *c.contents), error);
      EXPECT_EQ(disk.bytes, error == 0 ? *c.contents : old_table);
    }
  }
}

// Once on a real disk, where root may mount one: the table's folder refuses
// the temporary file (its name leaves no room for ".tmp"), the disk is full,
// and the table would grow past its block.
TEST_F(PosixFileSystemTest, AFullDiskKeepsATableRewrittenInPlace) {
  const std::string old_table = "the old table\r\n";
  const std::string new_table(3 * 4096, 'n');
  const int status = tmpfstest::inPrivateTmpfs(dir, "size=64k", [&]() -> int {
    const std::string longest(252, 'h');
    PosixFileSystem disk;
    if (!(std::ofstream(longest, std::ios::binary) << old_table)) return 10;
    {
      std::ofstream filler("filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) {
      }
    }
    if (disk.replaceFile(longest, new_table) != ENOSPC) return 11;
    std::string out;
    if (disk.readFile(longest, 0, 1 << 20, &out) != 0 || out != old_table) return 12;
    fs::remove("filler");
    if (disk.replaceFile(longest, new_table) != 0) return 13;
    if (disk.readFile(longest, 0, 1 << 20, &out) != 0 || out != new_table) return 14;
    return 0;
  });
  if (status == tmpfstest::kNotPermitted) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(status, 0);
}

TEST_F(PosixFileSystemTest, ALockWaitsForTheHolderAndFollowsTheReplacedFile) {
  put("old");
  PosixFileSystem other;
  ASSERT_EQ(files.lockFile(path), 0);
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    EXPECT_EQ(other.lockFile(path), 0);
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(got);
  ASSERT_EQ(files.replaceFile(path, "new"), 0);  // a new file under the name
  files.unlockFile();
  waiter.join();
  EXPECT_TRUE(got);
  // The lock is on the file the name holds now.
  int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  other.unlockFile();
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  EXPECT_EQ(files.lockFile(dir + "/missing"), ENOENT);
}

// A table that does not exist yet is made whole and only once: whoever
// comes second finds it there and leaves it as it is.
TEST_F(PosixFileSystemTest, CreatesAFileWholeOnlyWhenItIsMissing) {
  ::umask(022);
  ASSERT_EQ(files.createFile(path, "ten empty rows"), 0);
  EXPECT_EQ(get(), "ten empty rows");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  EXPECT_EQ(files.createFile(path, "another"), EEXIST);
  EXPECT_EQ(get(), "ten empty rows");
  EXPECT_EQ(entries(), 1);  // no temporary file left beside it
  // A link or a folder of that name counts as there, and is left alone.
  ASSERT_EQ(::symlink("nowhere", (dir + "/link").c_str()), 0);
  EXPECT_EQ(files.createFile(dir + "/link", "x"), EEXIST);
  ASSERT_TRUE(fs::create_directory(dir + "/folder"));
  EXPECT_EQ(files.createFile(dir + "/folder", "x"), EEXIST);
  EXPECT_EQ(files.createFile(dir + "/no/such/folder", "x"), ENOENT);
}

TEST_F(PosixFileSystemTest, ManyCreatingAtOnceLeaveOneWholeFile) {
  constexpr int kCreators = 8;
  const std::string big(256 << 10, 'x');  // written in more than one piece
  std::atomic<int> made{0};
  std::atomic<int> found{0};
  std::vector<std::thread> creators;
  for (int k = 0; k < kCreators; ++k) {
    creators.emplace_back([&, k] {
      PosixFileSystem mine;
      const int err = mine.createFile(path, std::string(1, static_cast<char>('a' + k)) + big);
      (err == 0 ? made : found) += err == 0 || err == EEXIST ? 1 : 0;
    });
  }
  for (std::thread& t : creators) t.join();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(found, kCreators - 1);
  const std::string kept = get();
  EXPECT_EQ(kept.size(), big.size() + 1);
  EXPECT_TRUE(kept.substr(1) == big);
  EXPECT_EQ(entries(), 1);
}

}  // namespace
}  // namespace zarn
