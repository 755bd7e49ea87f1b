#include "console/web/web_platform.h"

#include <emscripten.h>

#include <array>
#include <limits>
#include <optional>
#include <string>

#include "console/audio/synth.h"
#include "console/cp437.h"

namespace zarn {
namespace {

constexpr double kToneLead = 0.05;
constexpr double kPrintPace = 0.003;

// What the page queues for a key: the kind in the top byte, its value below.
enum class KeyKind { Character = 1, Byte = 2, ScanCode = 3 };

// The page's side of the seam (page/page.js).
// clang-format off
EM_ASYNC_JS(void, zarn_web_start, (const char16_t* glyphs),
            { await ZarnWeb.start(UTF16ToString(glyphs)); });
EM_JS(double, zarn_web_now, (), { return ZarnWeb.now(); });
EM_JS(double, zarn_web_seconds_since_midnight, (), { return ZarnWeb.secondsSinceMidnight(); });
EM_JS(void, zarn_web_present, (const unsigned char* cells, int count),
      { ZarnWeb.present(HEAPU8.subarray(cells, cells + count)); });
EM_ASYNC_JS(void, zarn_web_wait, (double deadline), { await ZarnWeb.wait(deadline); });
EM_JS(int, zarn_web_take_key, (), { return ZarnWeb.takeKey(); });
EM_JS(void, zarn_web_tone, (double hz, double start, double duration),
      { ZarnWeb.tone(hz, start, duration); });
EM_JS(void, zarn_web_show_restart, (bool shown), { ZarnWeb.showRestart(shown); });
EM_JS(void, zarn_web_drop_keys, (), { ZarnWeb.dropKeys(); });
EM_JS(bool, zarn_web_restart_wanted, (), { return ZarnWeb.restartWanted(); });
EM_JS(int, zarn_web_pace_factor, (), { return ZarnWeb.paceFactor(); });
EM_JS(void, zarn_web_describe_countdown, (double start, double per_tick, double first, double step),
      { ZarnWeb.describeCountdown(start, per_tick, first, step); });
// clang-format on

// The game's key for what the page queued, or nullopt for a character code
// page 437 cannot show.
std::optional<Key> keyOf(int queued) {
  const auto kind = static_cast<KeyKind>(queued >> 24);
  const int value = queued & 0xFFFFFF;
  switch (kind) {
    case KeyKind::Character:
      if (std::optional<unsigned char> byte = unicodeToCp437(static_cast<char32_t>(value))) {
        return Key(1, static_cast<char>(*byte));
      }
      return std::nullopt;
    case KeyKind::Byte:
      return Key(1, static_cast<char>(value));
    case KeyKind::ScanCode:
      return scanKey(value);
    default:
      return std::nullopt;
  }
}

}  // namespace

WebPlatform::WebPlatform() {
  std::u16string glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    // Every glyph of the table lies in the basic plane.
    glyphs.push_back(static_cast<char16_t>(cp437ToUnicode(static_cast<unsigned char>(byte))));
  }
  zarn_web_start(glyphs.c_str());
}

double WebPlatform::now() { return zarn_web_now(); }

double WebPlatform::secondsSinceMidnight() { return zarn_web_seconds_since_midnight(); }

void WebPlatform::present(const Screen& screen) {
  static std::array<unsigned char, 2 * kRows * kCols> bytes;
  size_t i = 0;
  for (const Cell& cell : screen.cells()) {
    bytes[i++] = cell.ch;
    bytes[i++] = cell.attr;
  }
  zarn_web_present(bytes.data(), static_cast<int>(bytes.size()));
}

void WebPlatform::waitInput(double deadline, bool /*for_input*/, std::vector<Key>& keys) {
  // The page resolves the wait at once when keys are already queued.
  if (deadline > now()) zarn_web_wait(deadline);
  if (zarn_web_restart_wanted()) throw WebRestart{};
  for (int queued = zarn_web_take_key(); queued != 0; queued = zarn_web_take_key()) {
    if (std::optional<Key> key = keyOf(queued)) keys.push_back(std::move(*key));
  }
}

void WebPlatform::startTone(const Tone& tone) {
  zarn_web_tone(speakerHz(tone.hz), tone.start, tone.duration);
}

double WebPlatform::toneLead() const { return kToneLead; }

double WebPlatform::printPace() const { return kPrintPace; }

int WebPlatform::chosenPaceFactor() { return zarn_web_pace_factor(); }

void WebPlatform::describeCountdown(double starting_bonus, double bonus_per_tick,
                                    double first_tick_seconds, double tick_seconds) {
  zarn_web_describe_countdown(starting_bonus, bonus_per_tick, first_tick_seconds, tick_seconds);
}

void WebPlatform::waitForRestart() {
  zarn_web_drop_keys();
  zarn_web_show_restart(true);
  std::vector<Key> keys;
  while (keys.empty()) waitInput(std::numeric_limits<double>::infinity(), true, keys);
  zarn_web_show_restart(false);
}

}  // namespace zarn
