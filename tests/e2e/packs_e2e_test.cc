// A question pack in a real terminal (tmux), as its author and a player
// use one: imported from a spreadsheet's CSV and checked by zarnovelle-pack,
// played to the end of its questions and onto its own table, the built-in
// table left byte for byte as it was; and a pack that fails its check,
// refused before the terminal is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bank/pack_text.h"
#include "played_game.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

constexpr double kStepTimeout = 30;  // fanfares, slides and the closing sweep take their time

const std::string kPack =
    "title: Three at Sea\n"
    "author: The tests\n"
    "licence: MIT\n"
    "id: three-at-sea\n"
    "\n"
    "H: WEATHER\n"
    "Q: What is fog made of?\n"
    "A: Tiny drops of water\n"
    "A: Smoke from chimneys\n"
    "A: Dust from dry fields\n"
    "A: Specks of frozen salt\n"
    "E: Fog is a cloud that lies on the ground.\n"
    "\n"
    "H: CAF\xC3\x89 AT THE QUAY\n"
    "Q: Which gas makes up most of the air?\n"
    "A: Nitrogen\n"
    "A: Oxygen\n"
    "A: Carbon dioxide\n"
    "A: Argon\n"
    "\n"
    "H: SNOW\n"
    "Q: How many arms does a snow crystal usually have?\n"
    "A: Six\n"
    "A: Four\n"
    "A: Ten\n"
    "A: Eight\n";

// The same three questions as a spreadsheet saves them: a header row naming
// the columns, CR LF, an accent, a comma and a line break inside quoted
// cells.
const std::string kSheet =
    "category,question,correct,wrong1,wrong2,wrong3,explanation\r\n"
    "Weather,What is fog made of?,Tiny drops of water,Smoke from chimneys,Dust from dry fields,"
    "Specks of frozen salt,Fog is a cloud that lies on the ground.\r\n"
    "Caf\xC3\xA9 at the quay,\"Which gas makes up most of the air, by far?\",Nitrogen,Oxygen,"
    "Carbon dioxide,Argon,\r\n"
    "Snow,\"How many arms does a snow crystal\r\nusually have?\",Six,Four,Ten,Eight,\r\n";

// A row of the screen without the blanks after its text.
std::string rowText(const TermScreen& screen, int row) {
  std::string text = cellsAt(screen, row, 1, 80);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string packTool() { return std::string(ZARN_BINARY_DIR) + "/zarnovelle-pack"; }

TEST(PacksE2e, APackImportedFromCsvIsCheckedPlayedToItsEndAndKeptOnItsOwnTable) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  folder.write("quiz.csv", kSheet);
  const std::string builtin_table = folder.read(kHighScoreFile);

  // The spreadsheet made a pack, then the author's check: nothing to find.
  const std::filesystem::path dir = folder.options().working_dir;
  const ProcessResult imported = runWithoutTerminal(
      {packTool(), "import", (dir / "quiz.csv").string(), "-o", (dir / "quiz.txt").string()});
  EXPECT_EQ(imported.status, 0) << imported.out << imported.err;
  const ProcessResult checked = runWithoutTerminal({packTool(), "check", dir / "quiz.txt"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out, "");

  const QuestionBank bank = parsePack(folder.read("quiz.txt")).bank;
  ASSERT_EQ(bank.size(), 3);
  EXPECT_EQ(bank.entry(2).category_heading, "CAF\x90 AT THE QUAY");
  EXPECT_EQ(bank.entry(3).question_lines[1], "usually have?");
  TmuxSession s({kProgram, "--pack", "quiz.txt"}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(passTheTitle(s));
  // The menu names the pack under its box.
  EXPECT_EQ(cellsAt(s.screen(), 20, 36, 8), "│ Quiz │") << s.screen().text();
  s.sendText("p");
  std::vector<int> asked;
  for (int question = 1; question <= bank.size(); ++question) {
    SCOPED_TRACE(testing::Message() << "question " << question);
    std::optional<ShownQuestion> shown;
    ASSERT_TRUE(s.waitFor(
        [&](const TermScreen& screen) {
          shown = shownQuestion(screen, bank);
          return shown && std::find(asked.begin(), asked.end(), shown->entry) == asked.end();
        },
        kStepTimeout))
        << s.screen().text();
    asked.push_back(shown->entry);
    s.sendText(std::string(1, shown->right_key));
    ASSERT_TRUE(s.waitForText("Press Any Key...", kStepTimeout)) << s.screen().text();
    s.sendText(" ");
  }
  // After its last question, the pack is done.
  ASSERT_TRUE(s.waitForText("Congratulations.  You have answered all the questions!", kStepTimeout))
      << s.screen().text();
  s.sendText(" ");
  // Its table is new: three right answers at once beat its empty rows.
  ASSERT_TRUE(s.waitForText("Congratulations!  You made it on the highscore list!", kStepTimeout))
      << s.screen().text();
  EXPECT_EQ(cellsAt(s.screen(), 5, 29, 3), " 3 ");
  s.sendText("Fog Walker");
  s.sendKeys({"Enter"});
  ASSERT_TRUE(s.waitForText("Press any key...", kStepTimeout)) << s.screen().text();
  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn, kStepTimeout)) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);

  std::vector<TableRow> rows(10, TableRow{"", 0});
  rows[0] = TableRow{"Fog Walker", 300};
  EXPECT_EQ(folder.read("pack-quiz.sys"), tableFile(rows));
  EXPECT_EQ(folder.read(kHighScoreFile), builtin_table);
}

TEST(PacksE2e, APackThatFailsItsCheckIsRefusedWithTheTerminalUntouched) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  // A fifth answer in the second entry, three in the third.
  std::string bad = kPack;
  bad.insert(bad.find("A: Argon\n") + 9, "A: Helium\n");
  bad.erase(bad.find("A: Eight\n"));
  folder.write("bad.txt", bad);
  const std::string builtin_table = folder.read(kHighScoreFile);

  TmuxSession s({kProgram, "--pack", "bad.txt"}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s.waitExit(), 2);
  s.capture();
  EXPECT_EQ(rowText(s.screen(), 1),
            "bad.txt:20:1: error: a fifth answer: an entry has four [syntax]");
  EXPECT_EQ(rowText(s.screen(), 2),
            "bad.txt:22:1: error: the entry has 3 answers ('A: '); it needs four [syntax]");
  EXPECT_EQ(cellsAt(s.screen(), 3, 1, 31), "zarnovelle: bad.txt: 2 errors: ");
  // The terminal as the program found it: its modes, the normal screen.
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
  EXPECT_EQ(s.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(folder.read(kHighScoreFile), builtin_table);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.options().working_dir) /
                                       "pack-three-at-sea.sys"));
}

}  // namespace
}  // namespace zarn::e2e
