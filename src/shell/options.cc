#include "shell/options.h"

#include <string_view>

namespace zarn {

namespace {

constexpr std::string_view kPaces = "1, 2, 4, 10 or untimed";

std::optional<Pace> paceFrom(std::string_view value, std::string_view where, std::string* error) {
  std::optional<Pace> pace = parsePace(value);
  if (!pace)
    *error = std::string(where) + ": '" + std::string(value) + "' is not a pace (" +
             std::string(kPaces) + ")";
  return pace;
}

std::optional<bool> contrastFrom(std::string_view value, std::string_view where,
                                 std::string* error) {
  if (value == "high") return true;
  if (value == "normal") return false;
  *error = std::string(where) + ": '" + std::string(value) + "' is not a contrast (high or normal)";
  return std::nullopt;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, const Environment& env) {
  Options options;
  std::string error;
  if (const char* value = env("ZARN_PACE"); value != nullptr && *value != '\0') {
    std::optional<Pace> pace = paceFrom(value, "ZARN_PACE", &error);
    if (!pace) return {std::nullopt, error};
    options.pace = *pace;
  }
  if (const char* value = env("ZARN_CONTRAST"); value != nullptr && *value != '\0') {
    std::optional<bool> high = contrastFrom(value, "ZARN_CONTRAST", &error);
    if (!high) return {std::nullopt, error};
    options.high_contrast = *high;
  }

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "--version") {
      if (args.size() > 1) {
        return {std::nullopt, "unexpected argument '" + args[i == 0 ? 1 : 0] + "'"};
      }
      options.action = arg == "--help" ? Options::Action::Help : Options::Action::Version;
      return {options, ""};
    }
    if (!arg.starts_with("-")) {
      return {std::nullopt, "unexpected argument '" + arg + "' (the game takes no file names)"};
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name != "--pace" && name != "--contrast") {
      return {std::nullopt, "unknown option '" + arg + "'"};
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return {std::nullopt, "option '" + name + "' needs a value"};
    }
    if (name == "--pace") {
      std::optional<Pace> pace = paceFrom(value, name, &error);
      if (!pace) return {std::nullopt, error};
      options.pace = *pace;
    } else {
      std::optional<bool> high = contrastFrom(value, name, &error);
      if (!high) return {std::nullopt, error};
      options.high_contrast = *high;
    }
  }
  return {options, ""};
}

std::string usageLine() {
  return "usage: zarnovelle [--pace N] [--contrast high] | --help | --version";
}

std::string helpText() {
  return usageLine() +
         "\n"
         "Starts Zarnovelle Trivia Game Vol.1, a text-mode quiz, in this terminal\n"
         "(at least 80 x 25).\n"
         "\n"
         "  --pace N         the countdown 1 (the PC's), 2, 4 or 10 times slower,\n"
         "                   or untimed; each pace keeps its own high-score table\n"
         "                   (also ZARN_PACE=N)\n"
         "  --contrast high  colours that every text keeps at 4.5 : 1 or more\n"
         "                   against its background (also ZARN_CONTRAST=high)\n"
         "  --help           this text\n"
         "  --version        the version\n";
}

}  // namespace zarn
