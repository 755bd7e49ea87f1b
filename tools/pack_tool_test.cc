#include "pack_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bank/pack_check.h"
#include "bank/pack_text.h"
#include "bank/question_bank.h"
#include "console/headless/memory_file_system.h"

namespace zarn {
namespace {

using Args = std::vector<std::string>;

constexpr const char* kHeader = "title: T\nauthor: A\nlicence: L\nid: t\n\n";
// Clean: nothing to find.
const std::string kClean = std::string(kHeader) +
                           "H: SEA\nQ: What is fog made of?\nA: Tiny drops of water\nA: Smoke from "
                           "chimneys\nA: Dust off the roads\nA: Cold air alone\n";
// Warnings only: a heading in lower case.
const std::string kWarned =
    std::string(kHeader) +
    "H: Sea\nQ: What is fog made of?\nA: Tiny drops of water\nA: Smoke from "
    "chimneys\nA: Dust off the roads\nA: Cold air alone\n";
// An error: three answers.
const std::string kBroken = std::string(kHeader) + "H: SEA\nQ: What?\nA: a\nA: b\nA: c\n";

struct ToolRun {
  int status;
  ToolOutput output;
};

ToolRun run(const Args& args, MemoryFileSystem& files) {
  ToolRun r;
  r.status = runPackTool(args, files, r.output);
  return r;
}

TEST(PackToolTest, CheckEndsWithZeroOneOrTwo) {
  MemoryFileSystem files;
  files.files = {{"clean.txt", kClean}, {"warned.txt", kWarned}, {"broken.txt", kBroken}};
  files.folders = {"folder.txt"};
  files.special = {"fifo.txt"};
  struct Case {
    Args args;
    int status;
    std::string out;  // the compiler-style lines
    std::string err;  // what it says of each pack
  };
  const std::string heading_warning =
      "warned.txt:6:5: warning: the heading has lower-case letters; headings are in capitals "
      "[heading-case]\n";
  const std::vector<Case> cases = {
      {{"check", "clean.txt"}, 0, "", "clean.txt: 1 entry\n"},
      {{"check", "warned.txt"}, 1, heading_warning, "warned.txt: 1 entry, 0 errors, 1 warning\n"},
      {{"check", "broken.txt"},
       2,
       "broken.txt:6:1: error: the entry has 3 answers ('A: '); it needs four [syntax]\n",
       "broken.txt: 0 entries, 1 error, 0 warnings\n"},
      // --strict makes a warning an error.
      {{"check", "--strict", "warned.txt"},
       2,
       "warned.txt:6:5: error: the heading has lower-case letters; headings are in capitals "
       "[heading-case]\n",
       "warned.txt: 1 entry, 0 errors, 1 warning\n"},
      {{"check", "clean.txt", "warned.txt"},
       1,
       heading_warning,
       "clean.txt: 1 entry\nwarned.txt: 1 entry, 0 errors, 1 warning\n"},
      // A file that cannot be read is an error; the others are still checked.
      {{"check", "missing.txt", "clean.txt"},
       2,
       "",
       "zarnovelle-pack: missing.txt: No such file or directory\nclean.txt: 1 entry\n"},
      {{"check", "folder.txt"}, 2, "", "zarnovelle-pack: folder.txt: a folder, not a pack\n"},
      {{"check", "fifo.txt"},
       2,
       "",
       "zarnovelle-pack: fifo.txt: not a regular file (a FIFO or a device cannot be a pack)\n"},
      {{"check", "--guide", "missing.md", "clean.txt"},
       2,
       "",
       "zarnovelle-pack: missing.md: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolRun r = run(c.args, files);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output.out, c.out);
    EXPECT_EQ(r.output.err, c.err);
  }
}

TEST(PackToolTest, MistakesInTheCommandLineEndWithTheUsage) {
  MemoryFileSystem files;
  files.files["clean.txt"] = kClean;
  const std::vector<std::pair<Args, std::string>> cases = {
      {{}, "name a command"},
      {{"lint", "clean.txt"}, "unknown command 'lint'"},
      {{"-x"}, "unknown option '-x'"},
      {{"check"}, "check: name the packs to check"},
      {{"check", "--werror", "clean.txt"}, "unknown option '--werror'"},
      {{"check", "--guide"}, "option '--guide' needs a file"},
      {{"export", "-o"}, "option '-o' needs a file"},
      {{"export", "extra"}, "export: unexpected argument 'extra'"},
      {{"import"}, "import: name one file to import"},
      {{"import", "a.csv", "b.csv"}, "import: name one file to import"},
      {{"import", "--from", "xls", "a.csv"}, "--from: 'xls' is not csv or opentdb"},
      {{"import", "--from"}, "option '--from' needs csv or opentdb"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(error);
    const ToolRun r = run(args, files);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output.out, "");
    EXPECT_TRUE(r.output.err.starts_with("zarnovelle-pack: " + error + "\nusage: zarnovelle-pack "))
        << r.output.err;
  }
  EXPECT_EQ(run({"--version"}, files).output.out,
            std::string("zarnovelle-pack ") + ZARN_VERSION + "\n");
  const ToolRun help = run({"--help"}, files);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.out.starts_with("usage: zarnovelle-pack check")) << help.output.out;
}

TEST(PackToolTest, ExportWritesTheBuiltInBankAsAPackThatChecksWithoutErrors) {
  QuestionBank builtin;
  fillQuestionBank(builtin);
  MemoryFileSystem files;
  const ToolRun to_stdout = run({"export"}, files);
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.output.out, writePack(builtin));
  for (const Args& args : {Args{"export", "-o", "bank.txt"}, Args{"export", "--output=bank.txt"}}) {
    files.files.clear();
    EXPECT_EQ(run(args, files).status, 0);
    EXPECT_EQ(files.files["bank.txt"], to_stdout.output.out);
  }
  // Exported, read and written again: the same bytes.
  const CheckedPack back = checkPack(files.files["bank.txt"]);
  EXPECT_EQ(back.findings.errors, 0);
  EXPECT_EQ(back.bank.size(), 100);
  EXPECT_EQ(writePack(back.bank), to_stdout.output.out);
  // A file that cannot be replaced is said so.
  files.read_only.insert("bank.txt");
  const ToolRun refused = run({"export", "-o", "bank.txt"}, files);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.output.err, "zarnovelle-pack: bank.txt: Permission denied\n");
}

// A spreadsheet's CSV and an Open Trivia DB response made into packs: the
// findings on standard error (the pack may be on standard output), the
// status as check's, and nothing written when the import fails.
TEST(PackToolTest, ImportMakesAPackThatChecksAndSaysWhatItLeftOut) {
  const std::string csv =
      "question,correct,wrong1,wrong2,wrong3,category\r\n"
      "\"Which gas do plants take in, and give out again as oxygen?\",Carbon dioxide,Nitrous oxide,"
      "Hydrogen sulphide,Methane vapour,Science\r\n";
  const std::string json =
      R"({"response_code":0,"results":[)"
      R"({"type":"multiple","difficulty":"easy","category":"Science","question":)"
      R"("Which gas do plants take in, and give out again as oxygen?","correct_answer":)"
      R"("Carbon dioxide","incorrect_answers":["Nitrous oxide","Hydrogen sulphide","Methane vapour"]},)"
      R"({"type":"boolean","difficulty":"easy","category":"Science","question":"Fog is a cloud.",)"
      R"("correct_answer":"True","incorrect_answers":["False"]}]})";
  const std::string pack =
      "title: Quiz\nauthor: unknown\nlicence: unknown\nid: quiz\n"
      "description: Imported from quiz.csv.\n\nH: SCIENCE\n"
      "Q: Which gas do plants take in, and give out again as oxygen?\n"
      "A: Carbon dioxide\nA: Nitrous oxide\nA: Hydrogen sulphide\nA: Methane vapour\n";
  struct Case {
    const char* what;
    Args args;
    int status;
    std::string written;  // to out.txt, or "" when nothing is
    std::string out;      // standard output
    std::string last_err;
  };
  const std::vector<Case> cases = {
      {"a CSV to a file",
       {"import", "sheets/quiz.csv", "-o", "out.txt"},
       0,
       pack,
       "",
       "sheets/quiz.csv: read as csv, 1 question, 1 entry imported\n"},
      {"a CSV to standard output", {"import", "sheets/quiz.csv"}, 0, "", pack, ""},
      {"a response whose true/false question is left out",
       {"import", "--output=out.txt", "trivia.json"},
       1,
       "",
       "",
       "trivia.json: read as opentdb, 2 questions, 1 entry imported, 1 true/false left out\n"},
      {"a CSV read as a response",
       {"import", "--from", "opentdb", "sheets/quiz.csv"},
       2,
       "",
       "",
       "sheets/quiz.csv: read as opentdb, 0 questions, 0 entries imported; nothing written\n"},
      {"a file that is not there",
       {"import", "gone.csv", "-o", "out.txt"},
       2,
       "",
       "",
       "zarnovelle-pack: gone.csv: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.files = {{"sheets/quiz.csv", csv}, {"trivia.json", json}};
    const ToolRun r = run(c.args, files);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output.out, c.out);
    if (!c.written.empty()) {
      EXPECT_EQ(files.files["out.txt"], c.written);
    }
    if (c.status == 2) {
      EXPECT_FALSE(files.files.contains("out.txt"));
    }
    if (!c.last_err.empty()) {
      EXPECT_TRUE(r.output.err.ends_with(c.last_err)) << r.output.err;
    }
  }
  // The pack made from the response checks as the game will read it.
  MemoryFileSystem files;
  files.files["trivia.json"] = json;
  ASSERT_EQ(run({"import", "trivia.json", "-o", "trivia.txt"}, files).status, 1);
  EXPECT_EQ(run({"check", "trivia.txt"}, files).status, 0);
  EXPECT_TRUE(run({"import", "trivia.json"}, files)
                  .output.err.find("trivia.json: warning: 1 true/false question is left out") !=
              std::string::npos);
}

// The real file system: the built-in bank checked as the build checks it,
// and the files a pack can never be.
class PackToolFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-pack-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  PosixFileSystem files_;
};

TEST_F(PackToolFilesTest, TheBuiltInBankFindsWhatItsCheckFinds) {
  const std::string pack = std::string(ZARN_SOURCE_DIR) + "/src/bank/questions.txt";
  const std::string guide = std::string(ZARN_SOURCE_DIR) + "/src/bank/SERIES.md";
  ToolOutput output;
  const int status = runPackTool({"check", "--guide", guide, pack}, files_, output);
  // The same check in this process, line for line.
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string guide_text = slurp(guide);
  const CheckedPack checked = checkPack(slurp(pack), RuleOptions{guide_text});
  std::string expected;
  for (const Finding& f : checked.findings.kept) expected += formatFinding(pack, f) + "\n";
  EXPECT_EQ(output.out, expected);
  EXPECT_EQ(checked.findings.errors, 0);
  EXPECT_EQ(status, checked.findings.warnings > 0 ? 1 : 0);
}

TEST_F(PackToolFilesTest, AFifoOrAnOversizedFileIsRefusedWithoutWaiting) {
  const std::string fifo = (dir_ / "pipe.txt").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir_ / "big.txt").string();
  std::ofstream(big).close();
  std::filesystem::resize_file(big, kMostPackBytes + 1);  // sparse: no 16 MiB written
  ToolOutput output;
  EXPECT_EQ(runPackTool({"check", fifo, big}, files_, output), 2);
  EXPECT_EQ(output.err, "zarnovelle-pack: " + fifo +
                            ": not a regular file (a FIFO or a device cannot be a pack)\n"
                            "zarnovelle-pack: " +
                            big + ": over 16 MiB, more than a pack may hold\n");
}

}  // namespace
}  // namespace zarn
