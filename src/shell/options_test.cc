#include "shell/options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zarn {
namespace {

using Args = std::vector<std::string>;
using Env = std::map<std::string, std::string>;

ParsedOptions parse(const Args& args, const Env& env = {}) {
  return parseOptions(args, [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(OptionsTest, SettingsFromTheCommandLineAndTheEnvironment) {
  struct Case {
    Args args;
    Env env;
    int pace;
    bool high_contrast;
  };
  const Case cases[] = {
      {{}, {}, 1, false},
      {{"--pace", "2"}, {}, 2, false},
      {{"--pace=10"}, {}, 10, false},
      {{"--pace", "untimed", "--contrast", "high"}, {}, 0, true},
      {{"--contrast=high", "--pace=4"}, {}, 4, true},
      {{}, {{"ZARN_PACE", "4"}, {"ZARN_CONTRAST", "high"}}, 4, true},
      // The command line wins over the environment; an empty variable is unset.
      {{"--pace", "1", "--contrast=normal"},
       {{"ZARN_PACE", "10"}, {"ZARN_CONTRAST", "high"}},
       1,
       false},
      {{}, {{"ZARN_PACE", ""}}, 1, false},
      // The last of two settings counts.
      {{"--pace=2", "--pace=4"}, {}, 4, false},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse(c.args, c.env);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->action, Options::Action::Play);
    EXPECT_EQ(parsed.options->pace.factor, c.pace);
    EXPECT_EQ(parsed.options->high_contrast, c.high_contrast);
  }
}

TEST(OptionsTest, APackIsNamedByFileNameOrId) {
  const std::pair<Args, std::string> cases[] = {
      {{}, ""},
      {{"--pack", "fog"}, "fog"},
      {{"--pack=packs/fog.txt"}, "packs/fog.txt"},
      {{"--pack", "a.txt", "--pace", "2", "--pack", "b.txt"}, "b.txt"},
      {{"--pack", "--weird name.txt"}, "--weird name.txt"},  // the next argument, whatever it is
  };
  for (const auto& [args, pack] : cases) {
    const ParsedOptions parsed = parse(args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->pack, pack);
  }
  EXPECT_EQ(parse({"--pack="}).error, "--pack: name a pack (a file, its name or its id)");
  EXPECT_EQ(parse({"--pack"}).error, "option '--pack' needs a value");
}

TEST(OptionsTest, HelpAndVersionStandAlone) {
  EXPECT_EQ(parse({"--help"}).options->action, Options::Action::Help);
  EXPECT_EQ(parse({"--version"}).options->action, Options::Action::Version);
  EXPECT_EQ(parse({"--list-packs"}).options->action, Options::Action::ListPacks);
  EXPECT_EQ(parse({"--list-packs", "--pack=x"}).error, "unexpected argument '--pack=x'");
  EXPECT_EQ(parse({"--help", "--version"}).error, "unexpected argument '--version'");
  EXPECT_EQ(parse({"--pace=2", "--help"}).error, "unexpected argument '--pace=2'");
}

TEST(OptionsTest, MistakesAreNamed) {
  const std::pair<Args, std::string> cases[] = {
      {{"--help=x"}, "unknown option '--help=x'"},
      {{"-x"}, "unknown option '-x'"},
      {{"game.txt"}, "unexpected argument 'game.txt' (a pack is played with --pack FILE)"},
      {{"--pace"}, "option '--pace' needs a value"},
      {{"--pace", "3"}, "--pace: '3' is not a pace (1, 2, 4, 10 or untimed)"},
      {{"--pace="}, "--pace: '' is not a pace (1, 2, 4, 10 or untimed)"},
      {{"--contrast", "low"}, "--contrast: 'low' is not a contrast (high or normal)"},
  };
  for (const auto& [args, error] : cases) {
    const ParsedOptions parsed = parse(args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, error);
  }
  EXPECT_EQ(parse({}, {{"ZARN_PACE", "fast"}}).error,
            "ZARN_PACE: 'fast' is not a pace (1, 2, 4, 10 or untimed)");
  EXPECT_EQ(parse({}, {{"ZARN_CONTRAST", "max"}}).error,
            "ZARN_CONTRAST: 'max' is not a contrast (high or normal)");
}

}  // namespace
}  // namespace zarn
