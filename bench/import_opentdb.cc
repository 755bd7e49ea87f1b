// 5,000 Open Trivia DB questions imported (goal: under 1 s): a response as
// the API returns it, made here with the lengths of real questions (a line
// or two, some needing both rows) and the entities its texts carry, in each
// of the API's three encodings. The file is read and imported as the pack
// tool does, the median of five runs; beside it, python3's json.load of the
// same file, timed inside python over five runs, so its start-up is left out.
//
// Usage: import_opentdb
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bank/import.h"
#include "bench_support.h"

namespace {

constexpr int kQuestions = 5000;
constexpr double kBudgetMs = 1000;
constexpr int kRuns = 5;

const char* const kCategories[] = {"General Knowledge",
                                   "Science &amp; Nature",
                                   "Science: Computers",
                                   "Science: Mathematics",
                                   "Geography",
                                   "History",
                                   "Art",
                                   "Animals",
                                   "Vehicles",
                                   "Entertainment: Books",
                                   "Entertainment: Music",
                                   "Entertainment: Board Games",
                                   "Entertainment: Film",
                                   "Entertainment: Television",
                                   "Mythology",
                                   "Sports",
                                   "Politics",
                                   "Celebrities"};

const char* const kWords[] = {"river",       "mountain",   "city",
                              "island",      "planet",     "element",
                              "number",      "colour",     "animal",
                              "bird",        "ocean",      "country",
                              "language",    "century",    "instrument",
                              "metal",       "gas",        "bridge",
                              "tower",       "desert",     "forest",
                              "lake",        "capital",    "coast",
                              "largest",     "smallest",   "oldest",
                              "longest",     "highest",    "first",
                              "famous",      "ancient",    "northern",
                              "southern",    "common",     "rare",
                              "bright",      "heavy",      "quiet",
                              "early",       "which",      "what",
                              "how",         "many",       "is",
                              "was",         "does",       "the",
                              "of",          "a",          "in",
                              "on",          "known",      "called",
                              "named",       "found",      "built",
                              "made",        "used",       "seen",
                              "caf&eacute;", "na&iuml;ve", "&quot;old&quot;",
                              "it&#039;s",   "&amp;",      "&hellip;",
                              "&rsquo;s",    "years",      "people",
                              "sides",       "legs"};

const char* const kAnswers[] = {"Mercury",
                                "Venus",
                                "Mars",
                                "Jupiter",
                                "Saturn",
                                "Iron",
                                "Copper",
                                "Gold",
                                "Silver",
                                "Oxygen",
                                "Hydrogen",
                                "Nitrogen",
                                "Twelve",
                                "Seven",
                                "Nine",
                                "Forty",
                                "Atlantic",
                                "Pacific",
                                "Indian",
                                "Arctic",
                                "Sahara",
                                "Gobi",
                                "Amazon",
                                "Nile",
                                "Danube",
                                "Caf&eacute; au lait",
                                "&quot;Blue&quot;",
                                "Red",
                                "Green",
                                "Violin",
                                "Cello",
                                "Flute",
                                "Harp",
                                "Basalt",
                                "Granite",
                                "Marble",
                                "Owl",
                                "Eagle",
                                "Falcon",
                                "Swan",
                                "It&#039;s none"};

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The texts' bytes as the API writes them in each encoding (the generated
// texts are HTML; the other encodings carry the characters they stand for).
std::string unescapeHtml(std::string s) {
  const std::pair<const char*, const char*> refs[] = {
      {"&quot;", "\""},           {"&#039;", "'"},        {"&amp;", "&"},
      {"&eacute;", "\xC3\xA9"},   {"&iuml;", "\xC3\xAF"}, {"&hellip;", "\xE2\x80\xA6"},
      {"&rsquo;", "\xE2\x80\x99"}};
  for (const auto& [ref, text] : refs) {
    for (size_t at = s.find(ref); at != std::string::npos; at = s.find(ref, at))
      s.replace(at, std::string(ref).size(), text);
  }
  return s;
}

std::string toBase64(const std::string& s) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < s.size(); i += 3) {
    const size_t n = std::min<size_t>(3, s.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(s[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string toUrl(const std::string& s) {
  std::string out;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", b);
      out += buf;
    }
  }
  return out;
}

enum class Encoding { Html, Url, Base64 };

std::string encoded(const std::string& html, Encoding e) {
  switch (e) {
    case Encoding::Html:
      return html;
    case Encoding::Url:
      return toUrl(unescapeHtml(html));
    case Encoding::Base64:
      break;
  }
  return toBase64(unescapeHtml(html));
}

// A response of kQuestions multiple-choice questions, the same in each
// encoding: questions of 6 to 22 words, 30 to 140 characters shown.
std::string makeResponse(Encoding encoding) {
  std::mt19937 random(20240611);
  auto pick = [&random](const auto& list) { return std::string(list[random() % std::size(list)]); };
  auto text = [&](const std::string& html) { return jsonString(encoded(html, encoding)); };
  std::string out = "{\"response_code\":0,\"results\":[";
  for (int n = 0; n < kQuestions; ++n) {
    std::string question = "Which";
    const int words = 6 + static_cast<int>(random() % 17);
    for (int w = 1; w < words; ++w) {
      const std::string more = question + " " + pick(kWords);
      if (unescapeHtml(more).size() >= 140) break;
      question = more;
    }
    question += "?";
    std::vector<std::string> answers;
    while (answers.size() < 4) {
      const std::string a = pick(kAnswers);
      if (std::find(answers.begin(), answers.end(), a) == answers.end()) answers.push_back(a);
    }
    if (n > 0) out += ',';
    out += "{\"type\":" + text("multiple") + ",\"difficulty\":" +
           text(n % 3 == 0   ? "easy"
                : n % 3 == 1 ? "medium"
                             : "hard") +
           ",\"category\":" + text(pick(kCategories)) + ",\"question\":" + text(question) +
           ",\"correct_answer\":" + text(answers[0]) + ",\"incorrect_answers\":[" +
           text(answers[1]) + "," + text(answers[2]) + "," + text(answers[3]) + "]}";
  }
  return out + "]}";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// python3's json.load of `path`: the median milliseconds of kRuns loads,
// or a negative number when python3 cannot be run.
double pythonJsonLoadMs(const std::string& path) {
  const std::string command =
      "python3 -c 'import json,sys,time\n"
      "ts=[]\n"
      "for _ in range(" +
      std::to_string(kRuns) +
      "):\n"
      "  t=time.perf_counter(); json.load(open(sys.argv[1],encoding=\"utf-8\")); "
      "ts.append(time.perf_counter()-t)\n"
      "print(sorted(ts)[len(ts)//2]*1000)' '" +
      path + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  double ms = -1;
  if (std::fscanf(p, "%lf", &ms) != 1) ms = -1;
  const int status = pclose(p);
  return status == 0 ? ms : -1;
}

}  // namespace

int main() {
  zarn::bench::Report report;
  zarn::bench::TempDir dir;
  if (dir.path().empty()) {
    report.failed("import_opentdb: no temporary folder");
    return report.exitStatus();
  }
  const std::pair<Encoding, const char*> encodings[] = {{Encoding::Html, "HTML entities"},
                                                        {Encoding::Url, "URL encoding"},
                                                        {Encoding::Base64, "base64"}};
  for (const auto& [encoding, name] : encodings) {
    const std::string path = dir.path() + "/response.json";
    {
      std::ofstream out(path, std::ios::binary);
      out << makeResponse(encoding);
    }
    std::vector<double> runs;
    zarn::ImportResult result;
    for (int r = 0; r < kRuns; ++r) {
      const auto start = zarn::bench::Clock::now();
      result = zarn::importQuestions(slurp(path), zarn::ImportKind::Detect, path);
      runs.push_back(zarn::bench::msSince(start, zarn::bench::Clock::now()));
    }
    const int imported = result.ok() ? result.bank.size() : 0;
    if (imported != kQuestions) {
      for (const zarn::ImportFinding& f : result.findings)
        if (f.severity != zarn::ImportSeverity::Note)
          std::fprintf(stderr, "%s\n", zarn::formatFinding(path, f).c_str());
      report.failed(std::string("import_opentdb: ") + name + ": " + std::to_string(imported) +
                    " of " + std::to_string(kQuestions) + " questions imported");
      continue;
    }
    const double python = pythonJsonLoadMs(path);
    if (python < 0) report.failed("import_opentdb: python3 could not load the file");
    const double ms = zarn::bench::median(runs);
    report.row(std::string("5,000 Open Trivia DB questions imported (") + name + ", " +
                   zarn::bench::format("%.1f MB)", static_cast<double>(slurp(path).size()) / 1e6),
               zarn::bench::format("%.1f ms", ms), zarn::bench::format("under %.0f ms", kBudgetMs),
               python < 0 ? "python3 json.load: not measured"
                          : zarn::bench::format("python3 json.load alone: %.1f ms", python),
               ms < kBudgetMs);
  }
  return report.exitStatus();
}
