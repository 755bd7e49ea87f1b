#include "pack_tool.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bank/finding.h"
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
int exportCommand(const Args& args, FileSystem& files, ToolOutput& output);

constexpr std::array<Command, 2> kCommands = {{
    {"check", "check [--strict] [--guide FILE] FILE...",
     "checks packs; 0: nothing found, 1: warnings, 2: errors (--strict: warnings too)",
     checkCommand},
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

int exportCommand(const Args& args, FileSystem& files, ToolOutput& output) {
  std::string out_path;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i].starts_with("--output") ? "--output" : "-o";
    if (args[i] != name && !args[i].starts_with(std::string(name) + "="))
      return misuse(output, "export: unexpected argument '" + args[i] + "'");
    if (!optionValue(args, i, name, &out_path) || out_path.empty())
      return misuse(output, "option '" + std::string(name) + "' needs a file");
  }
  QuestionBank bank;
  fillQuestionBank(bank);
  const std::string text = writePack(bank);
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
