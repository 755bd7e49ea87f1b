#include "pack_tool.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bank/finding.h"
#include "bank/import.h"
#include "bank/pack_check.h"
#include "bank/pack_file.h"
#include "bank/pack_rules.h"
#include "bank/pack_text.h"
#include "bank/question_bank.h"

namespace zarn {

namespace {

constexpr int kClean = 0;
constexpr int kWarnings = 1;
constexpr int kErrors = 2;

using Args = std::vector<std::string>;

struct Command {
  std::string_view name;
  std::string_view usage;  // after "zarnovelle-pack "
  std::string_view summary;
  int (*run)(const Args& args, FileSystem& files, ToolOutput& output);
};

int checkCommand(const Args& args, FileSystem& files, ToolOutput& output);
int importCommand(const Args& args, FileSystem& files, ToolOutput& output);
int exportCommand(const Args& args, FileSystem& files, ToolOutput& output);

constexpr std::array<Command, 3> kCommands = {{
    {"check", "check [--strict] [--guide FILE] FILE...",
     "checks packs; 0: nothing found, 1: warnings, 2: errors (--strict: warnings too)",
     checkCommand},
    {"import", "import [--from csv|opentdb] [-o OUT] FILE",
     "makes a pack of a spreadsheet's CSV or an Open Trivia DB response (to OUT, else standard "
     "output)",
     importCommand},
    {"export", "export [-o OUT]",
     "writes the built-in bank as a pack (to OUT, else standard output)", exportCommand},
}};

std::string usageText() {
  std::string text;
  for (const Command& c : kCommands) {
    text += text.empty() ? "usage: zarnovelle-pack " : "       zarnovelle-pack ";
    text += c.usage;
    text += '\n';
  }
  return text + "       zarnovelle-pack --help | --version\n";
}

int misuse(ToolOutput& output, const std::string& what) {
  output.err += "zarnovelle-pack: " + what + "\n" + usageText();
  return kErrors;
}

// The value of an option given as "--name VALUE" or "--name=VALUE", moving
// `i` past it; false when it has none.
bool optionValue(const Args& args, size_t& i, std::string_view name, std::string* value) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    *value = arg.substr(name.size() + 1);
    return true;
  }
  if (arg != name || i + 1 >= args.size()) return false;
  *value = args[++i];
  return true;
}

std::string plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

int checkCommand(const Args& args, FileSystem& files, ToolOutput& output) {
  bool strict = false;
  std::string guide_path;
  Args packs;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      packs.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--strict") {
      strict = true;
    } else if (arg.starts_with("--guide")) {
      if (!optionValue(args, i, "--guide", &guide_path))
        return misuse(output, "option '--guide' needs a file");
    } else {
      return misuse(output, "unknown option '" + arg + "'");
    }
  }
  if (packs.empty()) return misuse(output, "check: name the packs to check");

  RuleOptions options;
  PackFile guide;
  if (!guide_path.empty()) {
    guide = readPackFile(files, guide_path);
    if (!guide.ok) {
      output.err += "zarnovelle-pack: " + guide_path + ": " + guide.error + "\n";
      return kErrors;
    }
    options.guide = guide.text;
  }

  int status = kClean;
  for (const std::string& path : packs) {
    const PackFile file = readPackFile(files, path);
    if (!file.ok) {
      output.err += "zarnovelle-pack: " + path + ": " + file.error + "\n";
      status = kErrors;
      continue;
    }
    const CheckedPack checked = checkPack(file.text, options);
    for (const Finding& finding : checked.findings.kept) {
      std::string line = formatFinding(path, finding);
      if (strict && finding.severity() == Severity::Warning)
        line.replace(line.find(": warning: "), 11, ": error: ");
      output.out += line + '\n';
    }
    const Findings& f = checked.findings;
    std::string summary = path + ": " + plural(checked.bank.size(), "entry", "entries");
    if (f.total() > 0)
      summary += ", " + plural(f.errors, "error", "errors") + ", " +
                 plural(f.warnings, "warning", "warnings");
    if (f.total() > static_cast<int>(f.kept.size()))
      summary += " (the first " + std::to_string(f.kept.size()) + " shown)";
    output.err += summary + '\n';
    if (f.errors > 0 || (strict && f.warnings > 0)) {
      status = kErrors;
    } else if (f.warnings > 0) {
      status = std::max(status, kWarnings);
    }
  }
  return status;
}

// Whether args[i] is the output option (-o OUT, --output OUT, or with "=");
// false for anything else. A misuse of it sets *status.
bool outputOption(const Args& args, size_t& i, std::string* out_path, ToolOutput& output,
                  int* status) {
  const std::string_view name = args[i].starts_with("--output") ? "--output" : "-o";
  if (args[i] != name && !args[i].starts_with(std::string(name) + "=")) return false;
  if (!optionValue(args, i, name, out_path) || out_path->empty())
    *status = misuse(output, "option '" + std::string(name) + "' needs a file");
  return true;
}

// Writes a pack's text to `out_path`, or to standard output for "" or "-".
int writeOut(const std::string& text, const std::string& out_path, FileSystem& files,
             ToolOutput& output) {
  if (out_path.empty() || out_path == "-") {
    output.out += text;
    return kClean;
  }
  if (const int err = files.replaceFile(out_path, text); err != 0) {
    output.err += "zarnovelle-pack: " + out_path + ": " + std::string(std::strerror(err)) + "\n";
    return kErrors;
  }
  return kClean;
}

// The last part of a path: what the importers make the pack's title of.
std::string_view baseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The import's findings go to standard error, since the pack may go to
// standard output; then the author's check of the pack made, at the places
// of the written pack. Nothing is written when the import fails or the
// pack made has an error.
int importCommand(const Args& args, FileSystem& files, ToolOutput& output) {
  std::string out_path;
  std::string from;
  Args inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    int status = kClean;
    if (outputOption(args, i, &out_path, output, &status)) {
      if (status != kClean) return status;
    } else if (args[i].starts_with("--from")) {
      if (!optionValue(args, i, "--from", &from))
        return misuse(output, "option '--from' needs csv or opentdb");
    } else if (args[i] != "-" && args[i].starts_with("-")) {
      return misuse(output, "unknown option '" + args[i] + "'");
    } else {
      inputs.push_back(args[i]);
    }
  }
  if (inputs.size() != 1) return misuse(output, "import: name one file to import");
  ImportKind kind = ImportKind::Detect;
  if (!from.empty()) {
    const std::optional<ImportKind> named = parseImportKind(from);
    if (!named) return misuse(output, "--from: '" + from + "' is not csv or opentdb");
    kind = *named;
  }

  const std::string& path = inputs[0];
  const PackFile file = readPackFile(files, path);
  if (!file.ok) {
    output.err += "zarnovelle-pack: " + path + ": " + file.error + "\n";
    return kErrors;
  }
  const ImportedPack made = importPack(file.text, kind, baseName(path));
  const ImportResult& imported = made.imported;
  int status = kClean;
  for (const ImportFinding& finding : imported.findings) {
    output.err += formatFinding(path, finding) + '\n';
    if (finding.severity == ImportSeverity::Error) status = kErrors;
    if (finding.severity == ImportSeverity::Warning) status = std::max(status, kWarnings);
  }
  std::string summary = path + ": read as " + importKindName(imported.kind) + ", " +
                        plural(imported.questions_read, "question", "questions") + ", " +
                        plural(imported.bank.size(), "entry", "entries") + " imported";
  if (imported.true_false_left_out > 0)
    summary += ", " + std::to_string(imported.true_false_left_out) + " true/false left out";
  if (!imported.ok()) {
    output.err += summary + "; nothing written\n";
    return kErrors;
  }

  const std::string written = out_path.empty() || out_path == "-" ? "-" : out_path;
  for (const Finding& finding : made.checked.findings.kept)
    output.err += formatFinding(written, finding) + '\n';
  const Findings& f = made.checked.findings;
  if (f.total() > 0)
    summary += "; the pack: " + plural(f.errors, "error", "errors") + ", " +
               plural(f.warnings, "warning", "warnings");
  if (f.errors > 0) {
    output.err += summary + "; nothing written\n";
    return kErrors;
  }
  output.err += summary + '\n';
  if (f.warnings > 0) status = std::max(status, kWarnings);
  const int written_status = writeOut(made.text, out_path, files, output);
  return written_status != kClean ? written_status : status;
}

int exportCommand(const Args& args, FileSystem& files, ToolOutput& output) {
  std::string out_path;
  for (size_t i = 0; i < args.size(); ++i) {
    int status = kClean;
    if (!outputOption(args, i, &out_path, output, &status))
      return misuse(output, "export: unexpected argument '" + args[i] + "'");
    if (status != kClean) return status;
  }
  QuestionBank bank;
  fillQuestionBank(bank);
  return writeOut(writePack(bank), out_path, files, output);
}

}  // namespace

int runPackTool(const std::vector<std::string>& args, FileSystem& files, ToolOutput& output) {
  if (args.empty()) return misuse(output, "name a command");
  if (args[0] == "--help" && args.size() == 1) {
    output.out += usageText() + "\nThe question-pack author's tool of Zarnovelle Trivia.\n\n";
    for (const Command& c : kCommands)
      output.out += "  " + std::string(c.name) + std::string(8 - c.name.size(), ' ') +
                    std::string(c.summary) + "\n";
    output.out += "\nSee zarnovelle-pack(1) for the tool, zarnovelle-pack(5) for the format.\n";
    return kClean;
  }
  if (args[0] == "--version" && args.size() == 1) {
    output.out += std::string("zarnovelle-pack ") + ZARN_VERSION + "\n";
    return kClean;
  }
  for (const Command& c : kCommands)
    if (args[0] == c.name) return c.run(Args(args.begin() + 1, args.end()), files, output);
  return misuse(output, args[0].starts_with("-") ? "unknown option '" + args[0] + "'"
                                                 : "unknown command '" + args[0] + "'");
}

}  // namespace zarn
