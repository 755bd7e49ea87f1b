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
    if (arg == "--help" || arg == "--version" || arg == "--list-packs") {
      if (args.size() > 1) {
        return {std::nullopt, "unexpected argument '" + args[i == 0 ? 1 : 0] + "'"};
      }
      options.action = arg == "--help"      ? Options::Action::Help
                       : arg == "--version" ? Options::Action::Version
                                            : Options::Action::ListPacks;
      return {options, ""};
    }
    if (!arg.starts_with("-")) {
      return {std::nullopt,
              "unexpected argument '" + arg + "' (a pack is played with --pack FILE)"};
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name != "--pace" && name != "--contrast" && name != "--pack") {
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
    } else if (name == "--pack") {
      if (value.empty()) return {std::nullopt, "--pack: name a pack (a file, its name or its id)"};
      options.pack = value;
    } else {
      std::optional<bool> high = contrastFrom(value, name, &error);
      if (!high) return {std::nullopt, error};
      options.high_contrast = *high;
    }
  }
  return {options, ""};
}

std::string usageLine() {
  return "usage: zarnovelle [--pack PACK] [--pace N] [--contrast high] | --list-packs | --help | "
         "--version";
}

std::string helpText() {
  return usageLine() +
         "\n"
         "Starts Zarnovelle Trivia Game Vol.1, a text-mode quiz, in this terminal\n"
         "(at least 80 x 25).\n"
         "\n"
         "  --pack PACK      plays a question pack instead of the 100 built-in\n"
         "                   questions: a file (a name with a '/' or ending in\n"
         "                   .txt), or the name or id of a pack in the packs folders\n"
         "  --list-packs     lists the packs found, with their titles and sizes\n"
         "  --pace N         the countdown 1 (the PC's), 2, 4 or 10 times slower,\n"
         "                   or untimed; each pace keeps its own high-score table\n"
         "                   (also ZARN_PACE=N)\n"
         "  --contrast high  colours that every text keeps at 4.5 : 1 or more\n"
         "                   against its background (also ZARN_CONTRAST=high)\n"
         "  --help           this text\n"
         "  --version        the version\n"
         "\n"
         "The game keeps its files in the folder it starts in. The installed command\n"
         "starts it in ${XDG_DATA_HOME:-$HOME/.local/share}/zarnovelle/, which holds the\n"
         "high-score tables (one for each pack and pace), the display setting\n"
         "(monitor.dat: 1 colour, 0 monochrome) and a packs/ folder for your own\n"
         "packs. See zarnovelle(6); zarnovelle-pack(1) checks a pack.\n";
}

}  // namespace zarn
