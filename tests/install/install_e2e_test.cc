// The game as installed: the launcher `zarnovelle`, started from an unrelated
// folder with a HOME of its own, makes the player's folder, plays a game in
// a real terminal (tmux) and keeps the table there.
//
// Launcher.*: against an install of this build under a scratch prefix
// (cmake --install), everywhere. InstalledPackage.*: against the Debian
// package installed on this machine (label "package"; CI runs it after
// ./check package and apt-get install ./build-package/zarnovelle_*.deb, and
// it fails where the package is not installed). It reinstalls the package
// and plays as another user, so it needs root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "app/data_files.h"
#include "bank/question_bank.h"
#include "played_game.h"
#include "shell/options.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

constexpr double kStepTimeout = 30;  // fanfares and slides take their time
const char* const kPlayer = "Installed Tester";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zarn-install-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The environment of a player whose HOME is `home` and who has no
// XDG_DATA_HOME, for `env`.
std::vector<std::string> playerEnv(const fs::path& home) {
  return {"-u", "XDG_DATA_HOME", "TERM=tmux-256color", "LC_ALL=C.UTF-8", "HOME=" + home.string()};
}

// The stock table with its last row (ten rows, two lines each) replaced.
std::string withLastRow(const std::string& table, const std::string& name, int score) {
  size_t end = table.size();
  for (int lines = 0; lines < 2 && end > 0;) {
    end = table.rfind("\r\n", end - 3);
    if (end == std::string::npos) return "";
    ++lines;
  }
  return table.substr(0, end + 2) + name + "\r\n " + std::to_string(score) + " \r\n";
}

// Starts `command` (the launcher, or a command that runs it) in tmux from
// `folder` for the player with `home`, plays two quick right answers (200
// points, which beats the stock table's last row) and three wrong ones, and
// enters kPlayer.
void playAGameOnTheTable(const std::vector<std::string>& command, const fs::path& home,
                         const fs::path& folder) {
  QuestionBank bank;
  fillQuestionBank(bank);
  TmuxOptions options;
  options.working_dir = folder.string();
  options.env = playerEnv(home);
  TmuxSession s(command, options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.waitForText("Press any key...", 15)) << s.screen().text();
  EXPECT_TRUE(s.screen().contains("Zarnovelle")) << s.screen().text();
  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn)) << s.screen().text();
  playRightThenWrong(s, bank, 2, kStepTimeout);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_TRUE(s.waitForText("Congratulations!  You made it on the highscore list!", kStepTimeout))
      << s.screen().text();
  s.sendText(kPlayer);
  s.sendKeys({"Enter"});
  ASSERT_TRUE(s.waitForText("Press any key...", kStepTimeout)) << s.screen().text();
  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn, kStepTimeout)) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// Starts `launcher` again and checks that the menu's table viewer shows the
// player's row.
void expectTheViewerShowsThePlayer(const std::string& launcher, const fs::path& home,
                                   const fs::path& folder) {
  TmuxOptions options;
  options.working_dir = folder.string();
  options.env = playerEnv(home);
  TmuxSession s({launcher}, options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.waitForText("Press any key...", 15)) << s.screen().text();
  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn)) << s.screen().text();
  s.sendText("h");
  ASSERT_TRUE(s.waitForText(kPlayer, kStepTimeout)) << s.screen().text();
  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn, kStepTimeout)) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// The companion as a player finds it: `man zarnovelle-companion` (`man` is
// the command with its search path) opens `manual`, which names where the
// HTML page is, and the page there is the one the build made.
void expectTheCompanionFound(std::vector<std::string> man, const fs::path& manual,
                             const fs::path& page) {
  std::vector<std::string> where = man;
  where.insert(where.end(), {"-w", "zarnovelle-companion"});
  EXPECT_EQ(runWithoutTerminal(where).out, manual.string() + "\n");
  man.insert(man.begin(), {"env", "MANPAGER=cat", "MANWIDTH=200", "LC_ALL=C.UTF-8"});
  man.push_back("zarnovelle-companion");
  const ProcessResult shown = runWithoutTerminal(man);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("The same guide as one web page: " + page.string() + "."),
            std::string::npos)
      << shown.out.substr(0, 1000);
  const std::string html = slurp(page);
  EXPECT_FALSE(html.empty()) << page;
  EXPECT_EQ(html, slurp(ZARN_COMPANION_HTML));
}

// --- An install of this build under a scratch prefix --------------------------

class Launcher : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempFolder;
    ProcessResult r = runWithoutTerminal(
        {ZARN_CMAKE_COMMAND, "--install", ZARN_BINARY_DIR, "--prefix", prefix_->path().string()});
    install_error_ = r.status == 0 ? "" : "cmake --install failed: " + r.out + r.err;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_error_, ""); }

  static std::string launcher() {
    return (prefix_->path() / ZARN_COMMANDDIR / "zarnovelle").string();
  }
  static fs::path data() { return prefix_->path() / ZARN_DATADIR; }

  static TempFolder* prefix_;
  static std::string install_error_;
};

TempFolder* Launcher::prefix_ = nullptr;
std::string Launcher::install_error_;

// The program answers its options itself; the launcher makes no player's
// folder for an answer that needs none.
TEST_F(Launcher, OptionsAndUnknownArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // the line before the usage line, if any
  };
  const std::string usage = usageLine() + "\n";
  const std::vector<Case> cases = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, std::string("zarnovelle ") + ZARN_VERSION + "\n", ""},
      {{"--bogus"}, 2, "", "zarnovelle: unknown option '--bogus'\n"},
      {{"-h"}, 2, "", "zarnovelle: unknown option '-h'\n"},
      {{"--help=x"}, 2, "", "zarnovelle: unknown option '--help=x'\n"},
      {{"play"},
       2,
       "",
       "zarnovelle: unexpected argument 'play' (a pack is played with --pack FILE)\n"},
      {{"--help", "--version"}, 2, "", "zarnovelle: unexpected argument '--version'\n"},
      {{"--version", "x y"}, 2, "", "zarnovelle: unexpected argument 'x y'\n"},
      {{""}, 2, "", "zarnovelle: unexpected argument '' (a pack is played with --pack FILE)\n"},
      {{"--pack"}, 2, "", "zarnovelle: option '--pack' needs a value\n"},
  };
  TempFolder home;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first argument '" << c.args[0] << "', " << c.args.size());
    std::vector<std::string> argv = {"env", "-u", "XDG_DATA_HOME", "HOME=" + home.path().string(),
                                     launcher()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessResult r = runWithoutTerminal(argv);
    EXPECT_EQ(r.status, c.status);
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    }
    EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + usage);
  }
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// A pack named as a file means the file from where the command was typed,
// though the game runs in the player's folder; one named alone is found in
// the packs folders, the installed ones included. (Without a terminal the
// game stops after the pack is loaded, or at a pack that fails its check.)
TEST_F(Launcher, FindsPacksWhereThePlayerMeansThem) {
  TempFolder home;
  TempFolder elsewhere;
  ASSERT_FALSE(home.path().empty() || elsewhere.path().empty());
  std::ofstream(elsewhere.path() / "bad.txt") << "title: Bad\n";
  auto run = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh",
                                     "-c",
                                     "cd \"$1\" && shift && exec \"$@\"",
                                     "sh",
                                     elsewhere.path().string(),
                                     "env",
                                     "-u",
                                     "XDG_DATA_HOME",
                                     "-u",
                                     "ZARN_PACK_PATH",
                                     "HOME=" + home.path().string(),
                                     launcher()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runWithoutTerminal(argv);
  };
  const fs::path bad = elsewhere.path() / "bad.txt";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--pack", "bad.txt"}, {"--pack=./bad.txt"}}) {
    SCOPED_TRACE(args.back());
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, bad.string().size() + 6), bad.string() + ":1:1: ") << r.err;
  }
  // The installed example pack, by its name.
  const ProcessResult found = run({"--pack", "fog-and-light"});
  EXPECT_NE(found.err.find("not a terminal"), std::string::npos) << found.err;
  const ProcessResult list = run({"--list-packs"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("fog-and-light  \"Fog and Light\", 8 questions  (" +
                          (data() / "packs/fog-and-light.txt").string() + ")"),
            std::string::npos)
      << list.out;
  // The player's folder has a packs folder ready for the player's own.
  EXPECT_TRUE(fs::is_directory(home.path() / ".local/share/zarnovelle/packs"));
}

// Without a terminal the game refuses to start, after the launcher has
// prepared the player's folder: what that leaves is checked here.
TEST_F(Launcher, SeedsThePlayersFolderOnceAndNeverOverwritesIt) {
  TempFolder home;
  ASSERT_FALSE(home.path().empty());
  const fs::path xdg = home.path() / "xdg";
  const fs::path dir = xdg / "zarnovelle";
  auto run = [&](const std::vector<std::string>& env) {
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(launcher());
    return runWithoutTerminal(argv);
  };

  // First run, XDG_DATA_HOME set: the folder under it is made and filled.
  ProcessResult first = run({"HOME=" + home.path().string(), "XDG_DATA_HOME=" + xdg.string()});
  EXPECT_NE(first.err.find("not a terminal"), std::string::npos) << first.err;
  for (const char* name : kDataFiles) {
    EXPECT_EQ(slurp(dir / name), slurp(data() / name)) << name;
  }
  for (const char* name : kScreenImages) {
    ASSERT_TRUE(fs::is_symlink(dir / name)) << name;
    EXPECT_EQ(fs::read_symlink(dir / name), data() / name) << name;
  }

  // The player's own setting and table stay; an image left as a plain file
  // is replaced by the link again.
  const std::string setting = "0\r\n";
  const std::string table = "Mine\r\n 12345 \r\n";
  std::ofstream(dir / "monitor.dat", std::ios::binary) << setting;
  fs::remove(dir / "highscor.sys");
  std::ofstream(dir / "highscor.sys", std::ios::binary) << table;
  fs::remove(dir / "001.scr");
  std::ofstream(dir / "001.scr", std::ios::binary) << "old";
  run({"HOME=" + home.path().string(), "XDG_DATA_HOME=" + xdg.string()});
  EXPECT_EQ(slurp(dir / "monitor.dat"), setting);
  EXPECT_EQ(slurp(dir / "highscor.sys"), table);
  EXPECT_TRUE(fs::is_symlink(dir / "001.scr"));
  EXPECT_EQ(slurp(dir / "001.scr"), slurp(data() / "001.scr"));

  // A missing table alone is seeded again.
  fs::remove(dir / "highscor.sys");
  run({"HOME=" + home.path().string(), "XDG_DATA_HOME=" + xdg.string()});
  EXPECT_EQ(slurp(dir / "highscor.sys"), slurp(data() / "highscor.sys"));
  EXPECT_EQ(slurp(dir / "monitor.dat"), setting);

  // No XDG_DATA_HOME, or a relative one (to be ignored): HOME/.local/share.
  for (const char* xdg_value : {"", "relative/path"}) {
    SCOPED_TRACE(xdg_value);
    TempFolder other;
    run({"HOME=" + other.path().string(), std::string("XDG_DATA_HOME=") + xdg_value});
    EXPECT_EQ(slurp(other.path() / ".local/share/zarnovelle/highscor.sys"),
              slurp(data() / "highscor.sys"));
  }
}

TEST_F(Launcher, PlaysFromAnUnrelatedFolderAndKeepsTheTableInThePlayersFolder) {
  TempFolder home;
  TempFolder elsewhere;
  ASSERT_FALSE(home.path().empty() || elsewhere.path().empty());
  playAGameOnTheTable({launcher()}, home.path(), elsewhere.path());
  ASSERT_FALSE(HasFatalFailure());
  const std::string table = slurp(home.path() / ".local/share/zarnovelle/highscor.sys");
  EXPECT_EQ(table, withLastRow(slurp(data() / "highscor.sys"), kPlayer, 200));
  EXPECT_EQ(slurp(data() / "highscor.sys").find(kPlayer), std::string::npos);
  // Nothing lands in the folder it was started from.
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// What the error screen and the manual page send a player to is there, and
// nothing that only Debian's tools read: those are the Debian package's
// own (debian/), installed by dh.
TEST_F(Launcher, InstallsTheReadmeAndNoFileForDebiansToolsAlone) {
  const fs::path docs = prefix_->path() / ZARN_DOCDIR;
  EXPECT_EQ(slurp(docs / "README.md"), slurp(fs::path(ZARN_SOURCE_DIR) / "README.md"));
  ProcessResult man =
      runWithoutTerminal({"sh", "-c", "gzip -dc \"$1\"", "sh",
                          (prefix_->path() / ZARN_MANDIR / "man6" / "zarnovelle.6.gz").string()});
  ASSERT_EQ(man.status, 0) << man.err;
  EXPECT_NE(man.out.find(".I " + docs.string() + "/\n"), std::string::npos)
      << "the manual page does not name " << docs;
  for (const auto& entry : fs::recursive_directory_iterator(prefix_->path())) {
    const std::string path = entry.path().string();
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(path.find("lintian"), std::string::npos) << path;
    EXPECT_NE(name.rfind("changelog", 0), 0u) << path;
  }
}

TEST_F(Launcher, InstallsTheCompanionAsAManualPageAndAPage) {
  expectTheCompanionFound({"man", "-M", (prefix_->path() / ZARN_MANDIR).string()},
                          prefix_->path() / ZARN_MANDIR / "man6/zarnovelle-companion.6.gz",
                          prefix_->path() / ZARN_DOCDIR / "companion.html");
}

// --- The Debian package installed on this machine -----------------------------

// The installed launcher, found on the PATH as a player finds it: Debian's
// PATH for users (/etc/profile, login.defs) has /usr/games, root's has not.
std::string installedLauncher() {
  ProcessResult which =
      runWithoutTerminal({"env", "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games",
                          "sh", "-c", "command -v zarnovelle"});
  if (which.status != 0) return "";
  return which.out.substr(0, which.out.find('\n'));
}

const fs::path kInstalledData = fs::path("/usr") / ZARN_DATADIR;

TEST(InstalledPackage, PlaysFromPathAndKeepsTheTableAcrossAReinstall) {
  const std::string launcher = installedLauncher();
  ASSERT_NE(launcher, "") << "zarnovelle is not on the PATH: apt-get install "
                          << "./build-package/zarnovelle_*.deb first";
  EXPECT_EQ(launcher, "/usr/" ZARN_COMMANDDIR "/zarnovelle");
  // The package ctest --preset package was given (./check package builds
  // it): this version's, with whatever Debian revision it has.
  const char* package_dir = std::getenv("ZARN_PACKAGE_DIR");
  ASSERT_NE(package_dir, nullptr) << "ZARN_PACKAGE_DIR names the folder of the .deb";
  std::vector<fs::path> debs;
  const std::string prefix = std::string("zarnovelle_") + ZARN_VERSION + "-";
  const std::string suffix = std::string("_") + ZARN_DEB_ARCH + ".deb";
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(package_dir, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(suffix)) debs.push_back(entry.path());
  }
  ASSERT_EQ(debs.size(), 1u) << "one " << prefix << "*" << suffix << " in " << package_dir;
  const fs::path deb = debs[0];
  // Where the error screen sends a player with a problem.
  EXPECT_TRUE(fs::exists("/usr/share/doc/zarnovelle/README.md.gz"));

  TempFolder home;
  TempFolder elsewhere;
  ASSERT_FALSE(home.path().empty() || elsewhere.path().empty());
  playAGameOnTheTable({launcher}, home.path(), elsewhere.path());
  ASSERT_FALSE(HasFatalFailure());
  const fs::path saved = home.path() / ".local/share/zarnovelle/highscor.sys";
  const std::string table = slurp(saved);
  EXPECT_EQ(table, withLastRow(slurp(kInstalledData / "highscor.sys"), kPlayer, 200));

  ProcessResult reinstall = runWithoutTerminal({"env", "DEBIAN_FRONTEND=noninteractive", "apt-get",
                                                "install", "-y", "--reinstall", deb.string()});
  ASSERT_EQ(reinstall.status, 0) << reinstall.out << reinstall.err;
  EXPECT_EQ(slurp(saved), table);
  expectTheViewerShowsThePlayer(launcher, home.path(), elsewhere.path());
  EXPECT_EQ(slurp(saved), table);
}

// A player who is not root and has never played: the game runs as nobody
// (setpriv), with a fresh home of that user's own.
TEST(InstalledPackage, PlaysForANewUserWhoIsNotRoot) {
  const std::string launcher = installedLauncher();
  ASSERT_NE(launcher, "") << "zarnovelle is not on the PATH";
  constexpr unsigned kNobody = 65534;
  TempFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  const fs::path home = scratch.path() / "home";
  fs::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0) << "needs root";
  const std::string id = std::to_string(kNobody);
  playAGameOnTheTable({"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", launcher},
                      home, scratch.path());
  ASSERT_FALSE(HasFatalFailure());
  const fs::path saved = home / ".local/share/zarnovelle/highscor.sys";
  EXPECT_EQ(slurp(saved), withLastRow(slurp(kInstalledData / "highscor.sys"), kPlayer, 200));
  struct stat info {};
  ASSERT_EQ(::stat(saved.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
}

TEST(InstalledPackage, OpensTheCompanionFromTheTerminal) {
  ASSERT_NE(installedLauncher(), "") << "zarnovelle is not on the PATH";
  expectTheCompanionFound({"man"}, "/usr/share/man/man6/zarnovelle-companion.6.gz",
                          fs::path("/usr") / ZARN_DOCDIR / "companion.html");
}

}  // namespace
}  // namespace zarn::e2e
