// What the command line and the environment ask of a run. main() reads them
// before it takes the terminal, so that a mistake is reported on standard
// error with the terminal untouched. With none of them the program is the
// game as it always was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/pace.h"

namespace zarn {

struct Options {
  enum class Action { Play, Help, Version, ListPacks };
  Action action = Action::Play;
  // --pace N (or --pace=N), else $ZARN_PACE: the countdown's pace.
  Pace pace;
  // --contrast high (or --contrast=high), else $ZARN_CONTRAST: colours that
  // every text keeps at 4.5 : 1 or more against its background. "normal",
  // the PC's own colours, is the default.
  bool high_contrast = false;
  // --pack FILE (or --pack=FILE): the pack to play instead of the built-in
  // bank, a file or the name of one found in the packs folders (packs.h).
  // Empty: the built-in bank.
  std::string pack;
};

// Looks up an environment variable: nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

struct ParsedOptions {
  std::optional<Options> options;
  // Without options: what was wrong, one line without the program's name
  // ("unknown option '--x'").
  std::string error;
};

// `args` are the arguments after the program's name. An option's value may
// follow it as the next argument or after "="; --help, --version and
// --list-packs stand alone. A value of the environment that is not one the option takes is an
// error as well, named with its variable.
ParsedOptions parseOptions(const std::vector<std::string>& args, const Environment& env);

// "usage: zarnovelle [OPTION]...", and the text of --help.
std::string usageLine();
std::string helpText();

}  // namespace zarn
