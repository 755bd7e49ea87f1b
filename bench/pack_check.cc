// A pack of 10,000 entries read from its file, checked with every rule and
// loaded into a bank, as `zarnovelle --pack` and `zarnovelle-pack check` do
// (goal: under 100 ms), beside the naive way in the same run: the same file
// read and cut into lines, in C++ and, where python3 is installed, with
// Python's open().read().splitlines().
//
// The pack is made here, the same at every run: entries of the shapes a
// real bank has (titles, names, numbers, plain answers; one or two question
// rows; explanations in half of them) over a vocabulary of a few thousand
// words and names, and no errors. Its findings are counted, not read.
//
// Usage: pack_check
#include "bank/pack_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bank/pack_file.h"
#include "bank/question_bank.h"
#include "bench_support.h"
#include "console/file_system.h"

namespace {

constexpr double kBudgetMs = 100;
constexpr int kRuns = 9;

// A small generator of its own, so the pack is the same everywhere.
class Random {
 public:
  uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  size_t below(size_t n) { return next() % n; }

 private:
  uint64_t state_ = 20270104;
};

std::string wordFrom(Random& r, int syllables) {
  static const char* const kSyllables[] = {"ka",  "ri",  "mo",  "ven", "tal", "os",  "bri",
                                           "dun", "mar", "el",  "fen", "gor", "hul", "is",
                                           "jor", "kel", "lun", "mir", "nor", "pel", "quil",
                                           "ros", "sar", "tor", "ul",  "vor", "wen", "yar"};
  std::string w;
  for (int s = 0; s < syllables; ++s) w += kSyllables[r.below(std::size(kSyllables))];
  return w;
}

std::string capital(std::string w) {
  w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

// Words joined by blanks up to `width` characters.
std::string phrase(Random& r, const std::vector<std::string>& words, size_t count, size_t width) {
  std::string text;
  for (size_t k = 0; k < count; ++k) {
    const std::string& w = words[r.below(words.size())];
    if (text.size() + 1 + w.size() > width) break;
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}

std::string makePack(int entries) {
  Random r;
  std::vector<std::string> words, names, titles, headings;
  for (int k = 0; k < 3000; ++k) words.push_back(wordFrom(r, 1 + static_cast<int>(r.below(3))));
  for (int k = 0; k < 4000; ++k)
    names.push_back(capital(wordFrom(r, 2 + static_cast<int>(r.below(2)))));
  for (int k = 0; k < 300; ++k)
    titles.push_back("\"The " + capital(words[r.below(words.size())]) + " of " +
                     names[r.below(names.size())] + "\"");
  for (int k = 0; k < 40; ++k) {
    std::string h = wordFrom(r, 3);
    for (char& c : h) c = static_cast<char>(c - 'a' + 'A');
    headings.push_back("THE " + h);
  }

  std::string text =
      "title: A Bench of Ten Thousand\nauthor: The benchmark\nlicence: CC0\nid: bench\n";
  for (int e = 0; e < entries; ++e) {
    text += "\nH: " + headings[r.below(headings.size())] + "\n";
    // The entry's number keeps every question its own.
    const std::string asked = "In part " + std::to_string(e + 1) + ", which " +
                              phrase(r, words, 4 + r.below(6), 36) + " has " +
                              names[r.below(names.size())] + "?";
    if (r.below(3) == 0) {
      text += "Q: " + asked + "\nQ: " + phrase(r, words, 3 + r.below(5), 60) + "?\n";
    } else {
      text += "Q: " + asked + "\n";
    }
    const size_t kind = r.below(10);
    std::set<std::string> answers;
    while (answers.size() < 4) {
      std::string a;
      if (kind < 3) {
        a = titles[r.below(titles.size())];
      } else if (kind < 6) {
        a = names[r.below(names.size())] + " " + names[r.below(names.size())];
      } else if (kind < 8) {
        a = std::to_string(1 + r.below(3000));
      } else {
        a = phrase(r, words, 1 + r.below(4), 60);
      }
      answers.insert(a);
    }
    for (const std::string& a : answers) text += "A: " + a + "\n";
    if (r.below(2) == 0) text += "E: " + capital(phrase(r, words, 6 + r.below(8), 70)) + ".\n";
  }
  return text;
}

// The naive way: the file read whole and cut into lines.
size_t splitLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  return lines.size();
}

}  // namespace

int main() {
  using zarn::bench::Clock;
  using zarn::bench::msSince;
  zarn::bench::Report report;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zarn-bench-pack-" + std::to_string(getpid()) + ".txt"))
                               .string();
  {
    std::ofstream out(path, std::ios::binary);
    out << makePack(zarn::kMostEntries);
  }
  zarn::PosixFileSystem files;
  std::vector<double> checks, splits, pythons;
  int entries = 0;
  int errors = 0;
  int warnings = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    const zarn::PackFile file = zarn::readPackFile(files, path);
    const zarn::CheckedPack checked = zarn::checkPack(file.text);
    checks.push_back(msSince(start, Clock::now()));
    entries = checked.bank.size();
    errors = checked.findings.errors;
    warnings = checked.findings.warnings;

    const auto split_start = Clock::now();
    if (splitLines(path) == 0) report.failed("pack_check: the pack's file reads as no lines");
    splits.push_back(msSince(split_start, Clock::now()));
  }
  // Python's own start-up is measured apart (an empty script) and taken off.
  const bool python = std::system("command -v python3 >/dev/null 2>&1") == 0;
  for (int run = 0; python && run < 5; ++run) {
    const auto empty_start = Clock::now();
    if (std::system("python3 -c pass") != 0) break;
    const double empty = msSince(empty_start, Clock::now());
    const auto start = Clock::now();
    if (std::system(("python3 -c \"open('" + path + "').read().splitlines()\"").c_str()) != 0)
      break;
    pythons.push_back(msSince(start, Clock::now()) - empty);
  }
  if (std::getenv("ZARN_BENCH_KEEP") == nullptr) std::filesystem::remove(path);

  if (entries != zarn::kMostEntries || errors != 0) {
    report.failed("pack_check: the made pack reads as " + std::to_string(entries) +
                  " entries with " + std::to_string(errors) + " errors");
    return report.exitStatus();
  }
  const double median = zarn::bench::median(checks);
  std::string naive = zarn::bench::format("%.1f ms to read and split its lines in C++",
                                          zarn::bench::median(splits));
  if (!pythons.empty())
    naive += zarn::bench::format(", %.1f ms in Python", zarn::bench::median(pythons));
  report.row(
      "a 10,000-entry pack read, checked (" + std::to_string(warnings) + " warnings) and loaded",
      zarn::bench::format("%.1f ms (median of %.0f)", median, kRuns), "under 100 ms", naive,
      median < kBudgetMs);
  return report.exitStatus();
}
