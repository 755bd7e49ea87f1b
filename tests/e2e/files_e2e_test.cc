// The game's files on a real disk, with the real program: data files that
// are not regular files or are huge, two players saving in one folder at
// once, saves killed half way, and a table that is a symbolic link, the
// player's own or another user's.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

// A table file of `names` with scores from `first_score` down by `step`.
std::string tableOf(const std::vector<std::string>& names, int first_score, int step) {
  std::vector<TableRow> rows;
  int score = first_score;
  for (const std::string& name : names) {
    rows.push_back({name, static_cast<float>(score)});
    score -= step;
  }
  return tableFile(rows);
}

const std::string kLowTable = tableOf({"Ottoline", "Quorix", "Tamsin", "Candle", "Bram", "Needle",
                                       "Mip", "Fennimore", "Tobin", "Tallow"},
                                      100, 10);

// Starts `argv` in `dir` with no terminal and its output dropped.
pid_t start(const std::vector<std::string>& argv, const std::string& dir) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitUntil(const std::function<bool()>& done, double timeout = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int lines(const std::string& bytes) {
  int n = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
}

// Both players have read the table before either types a name; each save
// must land in the table as the other left it.
TEST(FilesE2e, TwoPlayersSavingAtOnceKeepBothNames) {
  RunFolder folder({});
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.options().working_dir;
  folder.write(kHighScoreFile, kLowTable);
  const std::string program = e2eProgram("savescore");
  std::vector<std::string> saved;
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    const std::string a = "Ann" + std::to_string(round), b = "Bob" + std::to_string(round);
    const std::string go = "go" + std::to_string(round);
    pid_t pa = start({program, a, std::to_string(1000 + round), go}, dir);
    pid_t pb = start({program, b, std::to_string(1000 + round), go}, dir);
    ASSERT_TRUE(waitUntil([&] {
      return fs::exists(dir + "/" + a + ".ready") && fs::exists(dir + "/" + b + ".ready");
    }));
    folder.write(go, "");
    EXPECT_EQ(waitFor(pa), 0);
    EXPECT_EQ(waitFor(pb), 0);
    saved.push_back(a);
    saved.push_back(b);
    const std::string table = "\r\n" + folder.read(kHighScoreFile);
    EXPECT_EQ(lines(table), 21);
    for (const std::string& name : saved) {
      EXPECT_NE(table.find("\r\n" + name + "\r\n"), std::string::npos) << name << "\n" << table;
    }
  }
}

TEST(FilesE2e, KilledSavesLeaveAtMostOneTemporaryFile) {
  RunFolder folder({});
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.options().working_dir;
  folder.write(kHighScoreFile, kLowTable);
  const std::string program = e2eProgram("savescore");
  std::mt19937 random(15);
  int cut_short = 0;
  constexpr int kKills = 100;
  for (int round = 0; round < kKills; ++round) {
    // Killed at a random moment once its first save is in: inside the
    // saving loop, whatever the program's start-up costs.
    const std::string name = "Killed" + std::to_string(round);
    pid_t pid = start({program, name, std::to_string(1000000 + 1000 * round), "--repeat"}, dir);
    EXPECT_TRUE(waitUntil(
        [&] { return folder.read(kHighScoreFile).find(name + "\r\n") != std::string::npos; }));
    // Then at a random moment, or the moment a temporary file shows.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 5000);
    while (std::chrono::steady_clock::now() < until && !fs::exists(dir + "/highscor.sys.tmp")) {
    }
    ::kill(pid, SIGKILL);
    waitFor(pid);
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename() != "highscor.sys") others.push_back(entry.path().filename());
    }
    ASSERT_LE(others.size(), 1u) << others[0] << " " << others[1];
    if (!others.empty()) {
      EXPECT_EQ(others[0], "highscor.sys.tmp");
      ++cut_short;
    }
    // Whatever the moment of the kill, the table is whole.
    const std::string table = folder.read(kHighScoreFile);
    ASSERT_EQ(lines(table), 20) << table;
  }
  std::printf("%d of %d kills cut a save short\n", cut_short, kKills);
  EXPECT_GT(cut_short, 0) << "no kill landed inside a save: the test proved nothing";
  // The next save clears what the last kill left.
  ASSERT_EQ(waitFor(start({program, "Last", "999999999"}, dir)), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST(FilesE2e, ASymlinkedTableIsUpdatedWhereItLivesWithItsPermissionBitsOnly) {
  RunFolder folder({});
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.options().working_dir;
  fs::create_directory(dir + "/shared");
  fs::create_directory(dir + "/player");
  folder.write("shared/table", kLowTable);
  ::chmod((dir + "/shared/table").c_str(), 06755);
  fs::create_symlink("../shared/table", dir + "/player/highscor.sys");
  ASSERT_EQ(waitFor(start({e2eProgram("savescore"), "Linked", "5000"}, dir + "/player")), 0);
  EXPECT_TRUE(fs::is_symlink(dir + "/player/highscor.sys"));
  const std::string table = folder.read("shared/table");
  EXPECT_EQ(table.substr(0, 16), "Linked\r\n 5000 \r\n");
  struct stat st;
  ASSERT_EQ(::stat((dir + "/shared/table").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/shared"), {}), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/player"), {}), 1);
}

constexpr const char* kTitleText = "Where the lamps burn, the city remembers";

// The high-water mark of the program's resident memory, in kB.
long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Every data file in a shape no game ever shipped: the program neither
// blocks nor eats memory; it shows the error screen with 75 (a file it may
// not use) or, for a huge image with a good header, the title.
TEST(FilesE2e, OddDataFilesEndOnTheErrorScreenOrShowTheTitleAtOnce) {
  enum class Kind { Shipped, Fifo, Zero, Huge, OneLine };
  const struct {
    const char* what;
    const char* name;
    Kind kind;
    bool viewer;  // reached through the menu's table viewer
  } cases[] = {
      {"the shipped title, for its memory", "001.scr", Kind::Shipped, false},
      {"FIFO setting", "monitor.dat", Kind::Fifo, false},
      {"/dev/zero setting", "monitor.dat", Kind::Zero, false},
      {"FIFO title", "001.scr", Kind::Fifo, false},
      {"/dev/zero title", "001.scr", Kind::Zero, false},
      {"100 MB title", "001.scr", Kind::Huge, false},
      {"FIFO table", "highscor.sys", Kind::Fifo, true},
      {"/dev/zero table", "highscor.sys", Kind::Zero, true},
      // A name line of 8 GiB without a line end: abandoned at its first
      // megabyte, at once, rather than passed over for many seconds.
      {"8 GiB table of one line", "highscor.sys", Kind::OneLine, true},
  };
  long shipped_peak = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder(dataFiles());
    ASSERT_TRUE(folder.ok());
    const std::string path = folder.options().working_dir + "/" + c.name;
    if (c.kind == Kind::Fifo || c.kind == Kind::Zero) fs::remove(path);
    if (c.kind == Kind::Fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    if (c.kind == Kind::Zero) fs::create_symlink("/dev/zero", path);
    if (c.kind == Kind::Huge) fs::resize_file(path, 100 << 20);  // sparse
    if (c.kind == Kind::OneLine) {
      fs::resize_file(path, 0);
      fs::resize_file(path, std::uintmax_t{8} << 30);
    }
    TmuxSession s({kProgram}, folder.options());
    ASSERT_TRUE(s.ok()) << s.error();
    if (c.viewer) {
      ASSERT_TRUE(s.waitForText(kTitleText)) << s.screen().text();
      s.sendText(" ");
      ASSERT_TRUE(s.waitForText("(H)ighscores")) << s.screen().text();
      s.sendText("h");
    }
    if (c.kind == Kind::Shipped || c.kind == Kind::Huge) {
      ASSERT_TRUE(s.waitForText(kTitleText, 2)) << s.screen().text();
      const long peak = peakKilobytes(s.programPid());
      EXPECT_GT(peak, 0);
      if (c.kind == Kind::Shipped) shipped_peak = peak;
      // The huge file costs what the shipped one does, give or take what the
      // sound device's opening meanwhile costs (several MB under a
      // sanitizer); reading it whole would cost 100 MB more. A sanitizer
      // build has a higher floor, hence the comparison beside the bound.
      EXPECT_LT(peak, shipped_peak + 10 * 1024);
#if !defined(__SANITIZE_ADDRESS__)
      EXPECT_LT(peak, 20 * 1024);
#endif
      s.sendText(" ");
      ASSERT_TRUE(s.waitForText("(Q)uit to DOS")) << s.screen().text();
      s.sendText("q");
    } else if (c.kind == Kind::OneLine) {
      ASSERT_TRUE(s.waitForText("Error:  62", 5)) << s.screen().text();
      const long peak = peakKilobytes(s.programPid());
      // Reading it whole took 8 GB, and passing over it 20 s. A sanitizer
      // build's floor moves more with the sound device, as above.
#if defined(__SANITIZE_ADDRESS__)
      EXPECT_LT(peak, shipped_peak + 10 * 1024);
#else
      EXPECT_LT(peak, shipped_peak + 2 * 1024);
#endif
    } else {
      ASSERT_TRUE(s.waitForText("Error:  75", 2)) << s.screen().text();
    }
    EXPECT_EQ(s.waitExit(2), 0);
    EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
  }
}

// The link attack on a shared folder: another user (nobody) makes the
// table's name a link to a file of root's, twenty lines that read as a
// table, in a folder only root may enter. Root's game refuses the link with
// 75 as soon as it reads the table, and the file and the link stay as they
// were.
TEST(FilesE2e, AnotherUsersLinkInASharedFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a link that another user owns";
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  TmuxOptions options = folder.options();
  const std::string top = options.working_dir;
  const std::string shared = top + "/shared", secret = top + "/secret";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 02775);
  for (const char* name : kDataFiles) {
    if (std::string(name) != kHighScoreFile) fs::rename(top + "/" + name, shared + "/" + name);
  }
  options.working_dir = shared;
  fs::create_directory(secret);
  ::chmod(secret.c_str(), 0700);
  folder.write("secret/file", kLowTable);
  ::chmod((secret + "/file").c_str(), 0600);
  const std::string link = shared + "/" + kHighScoreFile;
  fs::create_symlink(secret + "/file", link);
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);

  TmuxSession s({kProgram}, options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.waitForText(kTitleText)) << s.screen().text();
  s.sendText(" ");
  ASSERT_TRUE(s.waitForText("(H)ighscores")) << s.screen().text();
  s.sendText("h");
  ASSERT_TRUE(s.waitForText("Error:  75", 2)) << s.screen().text();
  EXPECT_EQ(s.waitExit(2), 0);

  EXPECT_EQ(folder.read("secret/file"), kLowTable);
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(fs::read_symlink(link), secret + "/file");
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), {}), 1);
}

}  // namespace
}  // namespace zarn::e2e
