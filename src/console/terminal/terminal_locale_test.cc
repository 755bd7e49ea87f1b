#include "console/terminal/terminal_locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <string>

#include "testing/env_test_support.h"

namespace zarn {
namespace {

// The plain C locale becomes a UTF-8 one, unless LC_ALL asks for it; any
// other locale is the player's and stays, as Python decides (PEP 538).
TEST(TerminalLocaleTest, ThePlainCLocaleBecomesUtf8UnlessLcAllAsksForIt) {
  const struct {
    const char* what;
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* codeset;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, "UTF-8"},
      {"LANG=C", nullptr, nullptr, "C", "UTF-8"},
      {"LC_CTYPE=POSIX", nullptr, "POSIX", nullptr, "UTF-8"},
      {"LC_ALL empty", "", nullptr, "C", "UTF-8"},
      {"LC_ALL=C", "C", nullptr, nullptr, "ANSI_X3.4-1968"},
      {"LC_ALL=POSIX over LANG", "POSIX", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},
      {"LANG=C.UTF-8", nullptr, nullptr, "C.UTF-8", "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv all("LC_ALL", c.lc_all);
    ScopedEnv ctype("LC_CTYPE", c.lc_ctype);
    ScopedEnv lang("LANG", c.lang);
    setCharacterLocale();
    EXPECT_STREQ(nl_langinfo(CODESET), c.codeset);
    std::setlocale(LC_CTYPE, "C");
  }
}

}  // namespace
}  // namespace zarn
