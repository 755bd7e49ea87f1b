#include "console/terminal/terminal_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zarn {
namespace {

bool isPlainC(const char* locale) {
  return locale != nullptr && (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0);
}

}  // namespace

std::string setCharacterLocale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const std::string from_environment = chosen != nullptr ? chosen : "C";
  const char* all = std::getenv("LC_ALL");
  const bool on_purpose = all != nullptr && *all != '\0';
  if (!isPlainC(chosen) || on_purpose) return from_environment;
  for (const char* name : {"C.UTF-8", "C.utf8", "UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) == nullptr) continue;
    // A locale that names no character set is no better than C.
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && *codeset != '\0') return name;
  }
  std::setlocale(LC_CTYPE, from_environment.c_str());
  return from_environment;
}

}  // namespace zarn
