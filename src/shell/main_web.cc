// The program's entry in a web page: the game, and after its end the last
// screen with a line inviting a new start. The page's pace control is read
// after each choice in the menu, so a change made during a game counts from
// the next one.
//
// Packs: the page hands over a file the player opens, and this opens and
// checks it (opened_pack.h) in two calls the page makes while the program
// waits, zarn_refuse_by_size before the file is read and zarn_open_pack
// after; the page keeps a pack that passes in the browser's storage. At
// each start of the program the page's chosen pack is checked again and
// played, as --pack plays one in the terminal; a new choice starts the
// program afresh at its title (WebRestart), since a run plays one bank.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "app/pace.h"
#include "bank/question_bank.h"
#include "console/web/web_file_system.h"
#include "console/web/web_platform.h"
#include "game/countdown.h"
#include "shell/opened_pack.h"
#include "shell/program.h"

namespace {

// The page's side (page/packs.js, through ZarnWeb): the file being opened,
// its name and size first, its bytes once read; what was found; the chosen
// pack at a start.
// clang-format off
EM_JS(char*, zarn_web_opening_name, (), {
  const name = new TextEncoder().encode(ZarnWeb.opening().name);
  const ptr = _malloc(name.length + 1);
  HEAPU8.set(name, ptr);
  HEAPU8[ptr + name.length] = 0;
  return ptr;
});
EM_JS(double, zarn_web_opening_size, (), { return ZarnWeb.opening().size; });
EM_JS(int, zarn_web_opening_bytes, (unsigned char** data), {
  const bytes = ZarnWeb.opening().bytes;
  const ptr = _malloc(Math.max(bytes.length, 1));
  HEAPU8.set(bytes, ptr);
  HEAPU32[data >> 2] = ptr;
  return bytes.length;
});
EM_JS(void, zarn_web_opened, (const char* report), { ZarnWeb.opened(UTF8ToString(report)); });
// 0 for the built-in questions; else 1, with the pack's file name and text.
EM_ASYNC_JS(int, zarn_web_take_pack, (char** name, unsigned char** data, int* size), {
  const pack = await ZarnWeb.takePack();
  if (!pack) return 0;
  const named = new TextEncoder().encode(pack.name);
  const text = _malloc(Math.max(pack.bytes.length, 1));
  HEAPU8.set(pack.bytes, text);
  const ptr = _malloc(named.length + 1);
  HEAPU8.set(named, ptr);
  HEAPU8[ptr + named.length] = 0;
  HEAPU32[name >> 2] = ptr;
  HEAPU32[data >> 2] = text;
  HEAP32[size >> 2] = pack.bytes.length;
  return 1;
});
EM_JS(void, zarn_web_pack_started, (const char* report), { ZarnWeb.packStarted(UTF8ToString(report)); });
// clang-format on

// What the page shows of an opened file, as JSON: whether it can be played,
// the pack's header and size when it can, the findings and a summary, and
// with `text` the pack an import made (for the page to keep and to offer).
std::string reportOf(const zarn::OpenedPack& opened, bool with_text) {
  nlohmann::json report = {
      {"playable", opened.playable()}, {"kind", zarn::openedKindName(opened.kind)},
      {"packName", opened.pack_name},  {"errors", opened.errors},
      {"warnings", opened.warnings},   {"summary", opened.summary},
      {"findings", opened.findings},
  };
  if (opened.playable()) {
    const zarn::BankHeader& header = opened.checked.bank.header;
    report["id"] = header.id;
    report["title"] = header.title;
    report["entries"] = opened.checked.bank.size();
  }
  if (with_text && !opened.imported_text.empty()) report["text"] = opened.imported_text;
  // Every text is UTF-8 already; a name the page sent that is not stays
  // readable rather than stopping the report.
  return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string openingName() {
  char* name = zarn_web_opening_name();
  std::string text = name;
  std::free(name);
  return text;
}

// When the checks cannot be run at all (no memory for them): the file is
// refused, and the game goes on.
void reportFailure(const std::string& name) {
  zarn::OpenedPack failed;
  failed.pack_name = name;
  failed.errors = 1;
  failed.summary = name + " could not be opened: the page ran out of memory.";
  zarn_web_opened(reportOf(failed, false).c_str());
}

// The page's choice, told back to the page with the countdown it makes;
// the PC's pace for anything the page should not hold.
zarn::Pace chosenPace(zarn::WebPlatform& platform) {
  const int factor = platform.chosenPaceFactor();
  const zarn::Pace pace =
      zarn::parsePace(factor == 0 ? "untimed" : std::to_string(factor)).value_or(zarn::Pace{});
  platform.describeCountdown(zarn::kStartingBonus, zarn::kBonusPerTick,
                             zarn::countdownPeriod(0, pace), zarn::countdownPeriod(1, pace));
  return pace;
}

// The pack the page has chosen, checked as any pack is; nullopt for the
// built-in questions, and for a kept pack that no longer passes (the page
// is told why, and goes back to the built-in questions).
std::optional<zarn::QuestionBank> chosenPack() {
  char* name = nullptr;
  unsigned char* data = nullptr;
  int size = 0;
  if (zarn_web_take_pack(&name, &data, &size) == 0) return std::nullopt;
  const std::string file_name = name;
  const std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  std::free(name);
  std::free(data);
  zarn::OpenedPack opened = zarn::openPack(text, file_name);
  zarn_web_pack_started(reportOf(opened, false).c_str());
  if (!opened.playable()) return std::nullopt;
  return std::move(opened.checked.bank);
}

}  // namespace

extern "C" {

// For the file the page is about to read: 1 when its size alone refuses it
// (the page is told, as for any file opened), 0 when it may be read.
EMSCRIPTEN_KEEPALIVE int zarn_refuse_by_size() {
  const std::string name = openingName();
  const std::optional<zarn::OpenedPack> refused =
      zarn::refuseBySize(name, static_cast<uint64_t>(zarn_web_opening_size()));
  if (!refused) return 0;
  zarn_web_opened(reportOf(*refused, false).c_str());
  return 1;
}

// Opens the file the page has read and tells the page what it found.
EMSCRIPTEN_KEEPALIVE void zarn_open_pack() {
  const std::string name = openingName();
  try {
    unsigned char* data = nullptr;
    const int size = zarn_web_opening_bytes(&data);
    const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    std::free(data);
    zarn_web_opened(reportOf(zarn::openPack(bytes, name), true).c_str());
  } catch (const std::exception&) {
    reportFailure(name);
  }
}

}  // extern "C"

int main() {
  zarn::WebPlatform platform;
  zarn::WebFileSystem files;
  zarn::ProgramSetup setup;
  setup.pace_setting = [&platform] { return chosenPace(platform); };
  for (;;) {
    const std::optional<zarn::QuestionBank> pack = chosenPack();
    setup.pack = pack ? &*pack : nullptr;
    setup.pace = chosenPace(platform);
    try {
      zarn::runProgram(platform, files, setup);
      platform.waitForRestart();
    } catch (const zarn::WebRestart&) {
      // Between games: no table is locked, but a lock is never kept.
      files.unlockFile();
    }
  }
}
