// The whole program on the headless platform: title, menu, a perfect
// 100-question game, congratulations, results, name entry, the save, and
// quit. Reports the CPU time of the run (goal: under 50 ms) beside the
// time the same game takes when played in real time (its virtual time).
//
// Usage: game_headless [game folder]   (build/game by default)
#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "app/data_files.h"
#include "bank/question_bank.h"
#include "bench_support.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "shell/program.h"

namespace {

double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The answer shown at position `pos`: from column 9 up to the run of blanks
// before the board's right side.
std::string answerAt(const zarn::Screen& s, int pos) {
  std::string text = s.rowBytes(10 + pos).substr(8, 70);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "build/game";
  zarn::MemoryFileSystem files;
  for (const char* name : zarn::kDataFiles) {
    files.files[name] = slurp(folder + "/" + name);
    if (files.files[name].empty()) {
      std::fprintf(stderr, "game_headless: %s/%s is missing or empty\n", folder.c_str(), name);
      return 1;
    }
  }
  zarn::QuestionBank bank;
  zarn::fillQuestionBank(bank);

  // The player reads the screen as a person would: the question on row 8,
  // the answers on rows 11 to 14, and answers right at once.
  zarn::HeadlessPlatform platform;
  int answered = 0;
  bool quitting = false;
  platform.onInputWait([&](zarn::HeadlessPlatform& p) {
    const zarn::Screen& s = p.presented();
    auto row = [&](int r) { return s.rowBytes(r); };
    const bool box = row(13).find("Press Any Key...") != std::string::npos;
    if (!box && row(21).find("Enter Answer (1-4)?") != std::string::npos) {
      for (const zarn::QuestionEntry& e : bank.entries) {
        if (row(8).find(e.question_lines[0]) == std::string::npos) continue;
        for (int pos = 1; pos <= 4; ++pos) {
          if (answerAt(s, pos) == e.answers[0]) {
            p.type(p.now() + 0.5, std::to_string(pos));
            ++answered;
            return;
          }
        }
      }
    }
    if (row(8).find("Enter Name:") != std::string::npos) {
      p.type(p.now() + 1, "BENCH\r");
      return;
    }
    if (row(8).find("(P)lay Game") != std::string::npos) {
      p.type(p.now() + 0.5, quitting ? "q" : "p");
      quitting = true;
      return;
    }
    p.type(p.now() + 0.5, " ");  // title, boxes, "Press any key..."
  });

  const double start = cpuSeconds();
  int status = -1;
  try {
    status = zarn::runProgram(platform, files);
  } catch (const zarn::ScriptEnded&) {
    std::fprintf(stderr, "game_headless: the script ended before the program did\n");
    return 1;
  }
  const double cpu = cpuSeconds() - start;

  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "questions answered correctly: %d (exit status %d); virtual time covered %.1f s, "
      "%zu tones\n",
      answered, status, platform.now(), platform.tones().size());
  zarn::bench::Report report;
  if (answered != 100 || status != 0) {
    report.failed("game_headless: the scripted player did not get through the whole game");
    return report.exitStatus();
  }
  report.row("one 100-question game on the headless platform, CPU",
             zarn::bench::format("%.1f ms", cpu * 1e3), "< 50 ms",
             zarn::bench::format("the same game played in real time: %.0f s", platform.now()),
             cpu < 0.05);
  std::printf("peak resident memory of the headless run: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return report.exitStatus();
}
