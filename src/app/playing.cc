#include "app/playing.h"

#include <optional>
#include <string>

#include "console/cp437.h"

namespace zarn {

std::string playingText(const App& app) {
  std::string text;
  if (!app.pack_id.empty()) {
    // A pack's title is checked to be in the screen's repertoire.
    text = utf8ToCp437(app.bank.header.title).value_or(app.pack_id);
  }
  if (!app.pace.isPc()) {
    if (!text.empty()) text += ", ";
    text += app.pace.untimed() ? "untimed" : "pace " + paceName(app.pace);
  }
  return text;
}

}  // namespace zarn
