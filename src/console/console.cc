#include "console/console.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <limits>

#include "console/error_codes.h"
#include "console/flag_scope.h"
#include "console/number_format.h"

namespace zarn {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr double kBellHz = 800;
constexpr double kBellTicks = 0.25 * kTicksPerSecond;
constexpr size_t kImageHeader = 7;
constexpr size_t kReadPiece = 4096;
// The rest of a line too long to keep goes by in larger pieces: a file of
// one endless line costs a few reads a megabyte, and no memory.
constexpr size_t kPassOverPiece = 64 * 1024;
// A number's text never needs more; the rest of its line is passed over.
constexpr size_t kNumberText = 1024;

}  // namespace

float intFloor(float x) { return std::floor(x); }

Console::Console(Platform& platform, FileSystem& files) : platform_(platform), files_(files) {
  randomize(0);
}

// --- Events -----------------------------------------------------------------

void Console::collect(double deadline, bool for_input) {
  if (deadline > platform_.now()) {
    platform_.present(screen_);
    // Blocking for a key ends the wake of the last firing.
    if (for_input) rearm_from_firing_ = false;
  }
  std::vector<Key> arrived;
  platform_.waitInput(deadline, for_input, arrived);
  // A full queue drops what comes, as the PC's keyboard buffer did: a
  // paste or a flood costs no memory and no time once it is over.
  for (Key& key : arrived) {
    if (arrow_handlers_.count(scanCodeOf(key)) != 0) {
      arrows_.push(scanCodeOf(key));
    } else {
      keys_.push(std::move(key));
    }
  }
}

bool Console::runPendingEvents() {
  if (failed_) return false;
  bool ran = false;
  if (!in_arrow_handler_) {
    while (!arrows_.empty() && !failed_) {
      int code = arrows_.pop();
      FlagScope scope(in_arrow_handler_);
      arrow_handlers_[code]();
      ran = true;
    }
  }
  if (timer_on_ && timer_handler_ && !in_timer_handler_ && !failed_ &&
      platform_.now() >= timer_due_) {
    // The next period counts from the due time, not from the late start, but
    // firings missed while the program was busy are not made up.
    last_firing_due_ = timer_due_;
    rearm_from_firing_ = true;
    timer_due_ = nextDue(timer_due_);
    FlagScope scope(in_timer_handler_);
    timer_handler_();
    ran = true;
  }
  return ran;
}

bool Console::deliverEvents() {
  if (failed_) return false;
  collect(platform_.now(), false);
  return runPendingEvents();
}

void Console::pollEvents() { deliverEvents(); }

double Console::nextDue(double from) {
  double due = from + timer_period_;
  return due > platform_.now() ? due : platform_.now() + timer_period_;
}

double Console::periodStart() { return rearm_from_firing_ ? last_firing_due_ : platform_.now(); }

double Console::nextEventDeadline() const {
  // A timer switched on before any setTimer has nothing to fire: no deadline.
  return timer_on_ && timer_handler_ && !in_timer_handler_ ? timer_due_ : kForever;
}

void Console::waitUntil(double deadline) {
  while (platform_.now() < deadline) collect(deadline, false);
}

// --- Screen -----------------------------------------------------------------

void Console::clearScreen() {
  deliverEvents();
  screen_.clear();
}

void Console::setColor(int fg) {
  deliverEvents();
  screen_.setForeground(fg);
}

void Console::setColor(int fg, int bg) {
  deliverEvents();
  screen_.setForeground(fg);
  screen_.setBackground(bg);
}

void Console::locate(int row, int col) {
  deliverEvents();
  if (row < 1 || row > kRows || col < 1 || col > kCols) fail(kIllegalFunctionCall);
  screen_.locate(row, col);
  positioned_ = true;
}

void Console::pace() {
  if (!positioned_) return;
  positioned_ = false;
  // A handler answers a key or the clock (a menu arrow, a countdown tick):
  // its change goes out whole, at once.
  if (animations_ == 0 || in_arrow_handler_ || in_timer_handler_) return;
  double step = platform_.printPace();
  if (step <= 0) return;
  waitUntil(last_paced_print_ + step);
  last_paced_print_ = platform_.now();
}

void Console::printText(std::string_view text) {
  deliverEvents();
  pace();
  screen_.print(text);
}

void Console::printLine(std::string_view text) {
  printText(text);
  screen_.lineEnd();
}

void Console::printNumberLine(float x) { printLine(formatNumber(x)); }

// --- Keyboard ---------------------------------------------------------------

Key Console::pollKey() {
  bool ran = deliverEvents();
  if (!ran && keys_.empty() && !failed_) {
    // Nothing has happened: instead of letting the caller spin, sleep until
    // the next thing that could change what it sees, a key or a timer firing.
    collect(nextEventDeadline(), true);
    // A firing that woke us comes before any key that arrived with it: the
    // caller sees what it changed (it may have ended the caller's wait), and
    // the key stays queued for the next call.
    if (runPendingEvents()) return {};
  }
  if (keys_.empty()) return {};
  return keys_.pop();
}

Key Console::waitKey() {
  deliverEvents();
  while (keys_.empty()) collect(kForever, true);
  return keys_.pop();
}

void Console::setArrowHandler(int scan_code, Handler handler) {
  deliverEvents();
  // Presses already queued were made before the key was reserved: they stay
  // ordinary keys.
  arrow_handlers_[scan_code] = std::move(handler);
}

// --- Timer ------------------------------------------------------------------

void Console::setTimer(double seconds, Handler handler) {
  deliverEvents();
  if (!(seconds >= 1 && seconds <= 86400)) fail(kIllegalFunctionCall);
  timer_period_ = seconds;
  timer_handler_ = std::move(handler);
  if (timer_on_) timer_due_ = nextDue(periodStart());
}

void Console::timerOn() {
  deliverEvents();
  if (timer_on_) return;
  timer_on_ = true;
  timer_due_ = nextDue(periodStart());
}

void Console::timerOff() {
  deliverEvents();
  timer_on_ = false;
  // Switched off by its own handler, the timer may be re-armed on the
  // firing's schedule; switched off from outside, it starts afresh.
  if (!in_timer_handler_) rearm_from_firing_ = false;
}

// --- Clock, random numbers, sound -------------------------------------------

double Console::clockSeconds() {
  deliverEvents();
  return platform_.secondsSinceMidnight();
}

void Console::randomize(double seed) {
  // Every bit of the seed counts, its fraction included, so reseeding from
  // the clock a moment later gives another sequence.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(seed);
  std::seed_seq seq{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  rng_.seed(seq);
}

float Console::random() {
  deliverEvents();
  return static_cast<float>(rng_() >> 40) * (1.0f / 16777216.0f);
}

void Console::tone(double hz, double ticks) {
  deliverEvents();
  if (!(hz > 0) || !(ticks >= 0)) fail(kIllegalFunctionCall);
  waitUntil(tone_end_ - platform_.toneLead());
  double start = std::max(platform_.now(), tone_end_);
  double duration = ticks / kTicksPerSecond;
  tone_end_ = start + duration;
  platform_.startTone(Tone{hz, start, duration});
}

void Console::beep() { tone(kBellHz, kBellTicks); }

// --- Files ------------------------------------------------------------------

void Console::loadScreenImage(const std::string& name) {
  deliverEvents();
  // Only the header and the `length` bytes it announces are ever read.
  std::string data;
  if (int err = files_.readFile(name, 0, kImageHeader, &data)) fail(errorCodeFromErrno(err));
  if (data.size() < kImageHeader) fail(kBadFileMode);
  auto word = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(data[at])) |
           static_cast<size_t>(static_cast<unsigned char>(data[at + 1])) << 8;
  };
  const size_t offset = word(3);
  const size_t length = word(5);
  if (int err = files_.readFile(name, kImageHeader, length, &data)) fail(errorCodeFromErrno(err));
  if (data.size() < length) fail(kBadFileMode);
  auto& cells = screen_.cells();
  for (size_t i = 0; i < length; ++i) {
    size_t at = offset + i;
    if (at >= cells.size() * 2) break;
    unsigned char byte = static_cast<unsigned char>(data[i]);
    if (at % 2 == 0) {
      cells[at / 2].ch = byte;
    } else {
      cells[at / 2].attr = byte;
    }
  }
}

void Console::closeFile() {
  FileMode mode = file_mode_;
  file_mode_ = FileMode::None;
  std::string data = std::move(file_data_);
  file_data_.clear();
  if (mode == FileMode::Output) {
    if (int err = files_.replaceFile(file_name_, data)) fail(errorCodeFromErrno(err));
  }
}

void Console::openInput(const std::string& name) { openInputFile(name, false); }

bool Console::openInputIfExists(const std::string& name) { return openInputFile(name, true); }

bool Console::openInputFile(const std::string& name, bool missing_is_no_failure) {
  deliverEvents();
  closeFile();
  file_name_ = name;
  file_base_ = 0;
  file_pos_ = 0;
  // The first piece is read now, so a missing or unusable file fails here.
  if (int err = files_.readFile(name, 0, kReadPiece, &file_data_)) {
    if (err == ENOENT && missing_is_no_failure) return false;
    fail(errorCodeFromErrno(err));
  }
  file_mode_ = FileMode::Input;
  return true;
}

void Console::openOutput(const std::string& name) {
  deliverEvents();
  closeFile();
  file_mode_ = FileMode::Output;
  file_name_ = name;
}

void Console::requireFile(bool output) {
  if (file_mode_ != (output ? FileMode::Output : FileMode::Input)) fail(kBadFileMode);
}

bool Console::readMore(size_t piece_size) {
  // No handler runs here: the keys wait in their queue, and only a signal
  // that ends the program is acted on.
  collect(platform_.now(), false);
  file_data_.erase(0, file_pos_);
  file_base_ += file_pos_;
  file_pos_ = 0;
  // One buffer for every piece, so that a long file is read without an
  // allocation a piece.
  if (int err =
          files_.readFile(file_name_, file_base_ + file_data_.size(), piece_size, &file_piece_)) {
    fail(errorCodeFromErrno(err));
  }
  file_data_ += file_piece_;
  return !file_piece_.empty();
}

std::string Console::nextLine(size_t keep) {
  deliverEvents();
  requireFile(false);
  if (file_pos_ >= file_data_.size() && !readMore(kReadPiece)) fail(kInputPastEnd);
  std::string line;
  bool leading = true;
  const size_t line_start = file_base_ + file_pos_;
  for (;;) {
    if (leading) {
      while (file_pos_ < file_data_.size() && file_data_[file_pos_] == ' ') ++file_pos_;
      leading = file_pos_ == file_data_.size();
    }
    size_t end = file_data_.find('\n', file_pos_);
    size_t stop = end == std::string::npos ? file_data_.size() : end;
    if (file_base_ + stop - line_start > kAbandonedLine) fail(kInputPastEnd);
    if (line.size() < keep) {
      line.append(file_data_, file_pos_, std::min(stop - file_pos_, keep - line.size()));
    }
    file_pos_ = stop;
    if (end != std::string::npos) {
      ++file_pos_;
      break;
    }
    // Nothing is kept of leading spaces or of what lies past `keep`.
    if (!readMore(leading || line.size() >= keep ? kPassOverPiece : kReadPiece)) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<float> Console::readNumber() { return parseNumber(nextLine(kNumberText)); }

std::string Console::readText(size_t keep) { return nextLine(keep); }

void Console::writeLine(std::string_view text) {
  deliverEvents();
  requireFile(true);
  file_data_.append(text);
  file_data_.append("\r\n");
}

void Console::writeNumberLine(float x) { writeLine(formatNumber(x)); }

void Console::closeFiles() {
  deliverEvents();
  closeFile();
}

void Console::lockFile(const std::string& name) {
  deliverEvents();
  int err = files_.lockFile(name);
  if (err != 0 && err != ENOENT) fail(errorCodeFromErrno(err));
}

void Console::unlockFile() { files_.unlockFile(); }

void Console::keepNote(const std::string& name, std::string_view note) {
  deliverEvents();
  files_.keepNote(name, note);
}

std::vector<std::string> Console::takeNotes(const std::string& name) {
  deliverEvents();
  return files_.takeNotes(name);
}

bool Console::createFile(const std::string& name, std::string_view contents) {
  deliverEvents();
  const int err = files_.createFile(name, contents);
  if (err == EEXIST) return false;
  if (err != 0) fail(errorCodeFromErrno(err));
  return true;
}

// --- Ending and failures ------------------------------------------------------

void Console::endProgram() { throw ProgramExit{0}; }

void Console::setErrorHandler(ErrorHandler handler) { error_handler_ = std::move(handler); }

void Console::fail(int error_code) {
  if (!error_handler_) throw ConsoleError{error_code};
  if (failed_) throw ProgramExit{0};  // a failure inside the error screen itself
  failed_ = true;
  error_handler_(error_code);
  throw ProgramExit{0};
}

void Console::finish() {
  platform_.present(screen_);
  waitUntil(tone_end_);
}

void Console::show() {
  platform_.present(screen_);
  collect(platform_.now(), false);  // a real terminal is brought up to date here
}

}  // namespace zarn
