#include "shell/packs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/file_system.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

std::string packText(const std::string& id, const std::string& title, int entries) {
  std::string text = "title: " + title + "\nauthor: A\nlicence: L\nid: " + id + "\n";
  for (int n = 0; n < entries; ++n) {
    const std::string k = std::to_string(n);
    text += "\nH: SEA\nQ: Question " + k + "?\nA: R" + k + "\nA: W" + k + "\nA: X" + k + "\nA: Y" +
            k + "\n";
  }
  return text;
}

class PacksTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarn-packs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "mine");
    fs::create_directories(root_ / "installed");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  std::vector<std::string> folders() const {
    return {(root_ / "mine").string(), (root_ / "installed").string()};
  }

  fs::path root_;
  PosixFileSystem files_;
};

TEST_F(PacksTest, FoldersComeFromThePlayersFolderAndThePackPath) {
  const std::map<std::string, std::string> env = {{"ZARN_PACK_PATH", "/a::/b:packs:/a"}};
  const Environment lookup = [&](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(packFolders(lookup), (std::vector<std::string>{"packs", "/a", "/b"}));
  EXPECT_EQ(packFolders([](const char*) -> const char* { return nullptr; }),
            std::vector<std::string>{"packs"});
}

TEST_F(PacksTest, AValueIsAFileWhenItHoldsASlashOrEndsInTxt) {
  for (const char* file : {"fog.txt", "./fog", "packs/fog", "/tmp/fog.pack"})
    EXPECT_TRUE(isPackPath(file)) << file;
  for (const char* name : {"fog", "fog-and-light", "txt"}) EXPECT_FALSE(isPackPath(name)) << name;
}

TEST_F(PacksTest, TheListNamesEachPackWithItsTitleAndSizeAndWhatIsWrong) {
  write("mine/fog.txt", packText("fog-and-light", "Fog and Light", 3));
  write("mine/broken.txt", "title: Broken\n");
  write("mine/\x1b[2J.txt", "title: Cleared\n");               // a name a terminal would obey
  write("mine/notes.md", packText("notes", "Not a pack", 1));  // not .txt: not looked at
  write("mine/.hidden.txt", packText("hidden", "Hidden", 1));  // hidden: not looked at
  write("installed/one.txt", packText("one", "Just One", 1));
  ASSERT_EQ(mkfifo((root_ / "installed/pipe.txt").c_str(), 0600), 0);
  fs::create_directories(root_ / "installed/folder.txt");
  const std::vector<FoundPack> found = findPacks(files_, folders());
  ASSERT_EQ(found.size(), 6u);
  const std::string mine = (root_ / "mine").string();
  const std::string installed = (root_ / "installed").string();
  EXPECT_EQ(packListText(found, folders()),
            "Packs found (zarnovelle --pack NAME plays one):\n"
            "  ?[2J    cannot be played: 4 errors (zarnovelle-pack check shows them)  (" +
                mine +
                "/?[2J.txt)\n"
                "  broken  cannot be played: 4 errors (zarnovelle-pack check shows them)  (" +
                mine +
                "/broken.txt)\n"
                "  fog     \"Fog and Light\", 3 questions, id fog-and-light  (" +
                mine +
                "/fog.txt)\n"
                "  folder  cannot be read: a folder, not a pack  (" +
                installed +
                "/folder.txt)\n"
                "  one     \"Just One\", 1 question  (" +
                installed +
                "/one.txt)\n"
                "  pipe    cannot be read: not a regular file (a FIFO or a device "
                "cannot be a pack)  (" +
                installed + "/pipe.txt)\n");
  EXPECT_EQ(packListText({}, {"packs", "/usr/share/games/zarnovelle/packs"}),
            "No packs found. Packs are files ending in .txt in these folders:\n"
            "  packs/\n  /usr/share/games/zarnovelle/packs/\n");
}

TEST_F(PacksTest, APackIsLoadedByItsFileItsNameOrItsId) {
  write("mine/fog.txt", packText("fog-and-light", "Fog and Light", 3));
  write("installed/fog.txt", packText("other-fog", "Another Fog", 2));
  write("installed/tides.txt", packText("tides", "Tides", 4));
  write("loose.txt", packText("loose", "Loose", 1));
  struct Case {
    std::string value;
    std::string id;  // of the pack loaded
  };
  const std::vector<Case> cases = {
      {"fog", "fog-and-light"},  // the player's folder first
      {"fog-and-light", "fog-and-light"},
      {"other-fog", "other-fog"},  // by id, though its file is shadowed by name
      {"tides", "tides"},
      {(root_ / "loose.txt").string(), "loose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const LoadedPack loaded = loadPack(files_, c.value, folders());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.bank.header.id, c.id);
  }
  EXPECT_EQ(loadPack(files_, "nothing", folders()).message,
            "zarnovelle: no pack named 'nothing' in the packs folders (3 found; zarnovelle "
            "--list-packs lists them). A file is named with a '/' or ends in .txt.\n");
  const std::string missing = (root_ / "missing.txt").string();
  EXPECT_EQ(loadPack(files_, missing, folders()).message,
            "zarnovelle: " + missing + ": No such file or directory\n");
}

TEST_F(PacksTest, APackWithErrorsIsRefusedWithThemAndOneWithWarningsIsPlayed) {
  const std::string broken = (root_ / "broken.txt").string();
  write("broken.txt", packText("broken", "Broken", 1) + "A: a fifth answer\n");
  const LoadedPack refused = loadPack(files_, broken, folders());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, broken + ":12:1: error: a fifth answer: an entry has four [syntax]\n" +
                                 "zarnovelle: " + broken +
                                 ": 1 error: the pack cannot be played (zarnovelle-pack check " +
                                 broken + " shows its warnings too)\n");
  const std::string warned = (root_ / "warned.txt").string();
  write("warned.txt",
        packText("warned", "Warned", 1) + "\nH: Sea\nQ: A?\nA: 1\nA: 2\nA: 3\nA: 4\n");
  const LoadedPack played = loadPack(files_, warned, folders());
  ASSERT_TRUE(played.ok) << played.message;
  EXPECT_EQ(played.bank.size(), 2);
}

}  // namespace
}  // namespace zarn
