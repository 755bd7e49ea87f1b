// The Console: the one object the game talks to. The text screen, the
// keyboard, the periodic timer and arrow-key events, the clock, random
// numbers, tones, screen images and one sequential text file at a time.
//
// Events (the timer handler and arrow-key handlers) run only between two
// operations: every operation first delivers what is pending, waiting loops
// call pollEvents(). None runs during waitKey(), inside another handler of
// its own kind, or once a failure has reached the error handler.
//
// Failures are never returned: a failing operation hands its error code to
// the installed error handler, which ends the program. Without a handler it
// throws ConsoleError (useful in tests).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_system.h"
#include "console/keys.h"
#include "console/platform.h"
#include "console/screen.h"

namespace zarn {

// Thrown to unwind to main: the program ends with `status` and the screen
// stays as it is.
struct ProgramExit {
  int status = 0;
};

// Thrown by a failing operation when no error handler is installed.
struct ConsoleError {
  int code = 0;
};

// Clock ticks per second of tone durations.
inline constexpr double kTicksPerSecond = 18.2;

// Largest whole number not above x.
float intFloor(float x);

// The type-ahead bounds, as the PC's keyboard buffer had one: what arrives
// while a queue is full is dropped, the oldest keys are kept. The PC held
// 15 keys, which would cut a pasted name short of the 18-character field;
// 32 ordinary keys hold a pasted or typed-ahead name with its corrections
// and its Enter, and still keep a flood to a few lines' worth. Reserved
// arrow presses are the menu's moves: the PC's 15 are more than anyone
// presses ahead of one redraw.
inline constexpr size_t kTypeAheadKeys = 32;
inline constexpr size_t kTypeAheadArrows = 15;

// What readText keeps of a line unless told less: more than any line of the
// game's files, and little enough that no file can make it run out of memory.
inline constexpr size_t kLongestTextLine = 64 * 1024;

// A line that runs on past this many bytes is no line of a file the game
// can use: its reading stops there with 62 rather than pass over the rest,
// which could take many seconds (a sparse file of one line of gigabytes).
inline constexpr size_t kAbandonedLine = 1024 * 1024;

// A queue of at most N items, oldest first; a push onto a full queue is
// dropped. Every operation takes constant time.
template <typename T, size_t N>
class BoundedQueue {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // False (and `item` dropped) when the queue is full.
  bool push(T item) {
    if (size_ == N) return false;
    items_[(head_ + size_) % N] = std::move(item);
    ++size_;
    return true;
  }
  // The oldest item; the queue must not be empty.
  T pop() {
    T item = std::move(items_[head_]);
    head_ = (head_ + 1) % N;
    --size_;
    return item;
  }

 private:
  std::array<T, N> items_{};
  size_t head_ = 0;
  size_t size_ = 0;
};

class Console {
 public:
  using Handler = std::function<void()>;
  // Shows the failure and ends the program; it must not return.
  using ErrorHandler = std::function<void(int error_code)>;

  Console(Platform& platform, FileSystem& files);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- Screen -------------------------------------------------------------
  const Screen& screen() const { return screen_; }

  // Blanks all 25 rows in the current background; cursor to row 1, column 1.
  void clearScreen();
  // fg 0..15 (+16 blinks); bg 0..15 is shown mod 8; without bg it is kept.
  void setColor(int fg);
  void setColor(int fg, int bg);
  // Row 1..25, column 1..80; anything else fails with 5.
  void locate(int row, int col);
  // Writes at the cursor (see Screen::print for wrapping and byte 29). It
  // waits only as a step of an Animation (below); every other print goes
  // out at once, so a screen that is not an animation appears whole.
  void printText(std::string_view text);
  // printText, then a line end.
  void printLine(std::string_view text = {});

  // Opened by the drawing of an animation (the board's frame growing, the
  // spinner, a slide) for as long as its steps run. While one is open, the
  // first print after each locate is a step: it waits the platform's print
  // pace after the previous step, so that the effect stays visible on a
  // fast machine. A step drawn by a timer or arrow-key handler does not
  // wait: a key's or a tick's change goes out whole. Scopes may nest.
  class Animation {
   public:
    explicit Animation(Console& console) : console_(console) { ++console_.animations_; }
    ~Animation() { --console_.animations_; }
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

   private:
    Console& console_;
  };
  // The number format (" 53 ", "-7 ", " .5 "), then a line end.
  void printNumberLine(float x);

  // --- Keyboard and events -------------------------------------------------
  // Keys wait in a queue of kTypeAheadKeys, reserved arrow presses in one
  // of kTypeAheadArrows (see there); what comes while one is full is lost.
  //
  // Never waits for a key: "" when none is waiting, else the oldest key. A
  // loop that polls does not spin: when a call finds neither a key nor an
  // event to run, it sleeps until input arrives or the next event falls due;
  // when that wakes it with a firing, it returns "" and leaves any key that
  // came with it queued, so the caller sees the firing's effect first (as if
  // it had polled at that moment). To let a handler end a wait before the
  // next key is taken, call pollEvents() and look before each pollKey().
  Key pollKey();
  // Waits for one key, without echo and without running any handler.
  Key waitKey();
  // From now on the arrow key `scan_code` (scan::kUp, kLeft, kRight, kDown)
  // goes only to `handler`, never to pollKey or waitKey. Presses queued
  // before this call stay ordinary keys.
  void setArrowHandler(int scan_code, Handler handler);
  // Sets the timer's period (1..86400 s, else failure 5) and handler. If the
  // timer is on, a fresh period starts (as timerOn's).
  void setTimer(double seconds, Handler handler);
  // From off, starts a full period; the handler then fires every period.
  //
  // A period started in the wake of a firing (by its handler, or after it
  // before the program blocks for a key or the timer is switched off from
  // outside the handler) counts from when that firing fell due, not from
  // now: a handler that draws and then re-arms keeps the clock's schedule
  // however long its drawing took. A start that would already be past
  // counts from now.
  void timerOn();
  // Stops the timer and drops a firing that was due but had not run.
  void timerOff();
  // Runs pending arrow-key handlers (oldest first) and a due timer firing.
  void pollEvents();

  // --- Clock, random numbers, sound ---------------------------------------
  // Seconds since midnight, with the fraction.
  double clockSeconds();
  void randomize(double seed);
  // Uniform in [0, 1), in steps of 2^-24.
  float random();
  // Waits for the previous tone to end, starts this one and returns.
  // 18.2 ticks a second, fractions allowed.
  void tone(double hz, double ticks);
  // The bell: a short 800 Hz tone through the same queue.
  void beep();

  // --- Files ---------------------------------------------------------------
  // Copies a screen image file onto the screen: a 7-byte header (marker,
  // segment, offset, length, little-endian), then `length` bytes from byte
  // `offset` of the screen's character/attribute pairs. Missing: 53; ends
  // inside the header or before `length` bytes: 54. Bytes past the screen
  // are ignored.
  void loadScreenImage(const std::string& name);
  // One sequential file at a time; opening one closes the other first (an
  // output file is committed then, as by closeFiles). An input file is read
  // as far as the program reads it, a few kilobytes at a time, so a huge
  // file costs no more memory than the lines taken from it. A name that is
  // not a regular file fails at once (75), without waiting on it.
  void openInput(const std::string& name);
  // As openInput, except that a file that does not exist is no failure:
  // false then, and no file is open.
  bool openInputIfExists(const std::string& name);
  // Output is collected and replaces the file whole when closeFiles runs.
  void openOutput(const std::string& name);
  // Skips leading spaces, reads a number (optional sign, digits, point,
  // exponent) from the first kilobyte of what follows, and passes over the
  // rest of the line. nullopt when the item holds no number; reading past
  // the end of the file fails with 62. A number beyond the single range
  // reads as the largest one the number format writes and reads back alike
  // (3.402823E+38, or its negative).
  std::optional<float> readNumber();
  // Skips leading spaces; the rest of the line up to CR LF (or LF, or the end
  // of the file), commas and quotes included, cut to its first `keep` bytes:
  // the rest of a longer line is passed over, read in pieces and never held.
  // Past the end, or a line longer than kAbandonedLine: 62.
  //
  // readNumber and readText read a piece of the file at a time, and between
  // two pieces take what the platform has (keys are queued, a terminating
  // signal ends the program), so a long read never holds Ctrl-C up.
  std::string readText(size_t keep = kLongestTextLine);
  // Writes text, then CR LF.
  void writeLine(std::string_view text);
  // Writes the number format, then CR LF (" 1250 " CR LF).
  void writeNumberLine(float x);
  // Closes the open file; an output file is committed here.
  void closeFiles();
  // Holds a lock on `name` against other copies of the program saving it,
  // until unlockFile: a read, a change and a save in between are one step
  // for them. A missing file locks nothing (its reading fails with 53); a
  // lock another program keeps too long fails with 70.
  void lockFile(const std::string& name);
  void unlockFile();
  // The file system's notes on `name` (FileSystem::keepNote): kept at once,
  // and those left behind by programs that ended before their save.
  void keepNote(const std::string& name, std::string_view note);
  std::vector<std::string> takeNotes(const std::string& name);
  // Creates `name` with `contents`, whole, unless it exists already (which
  // is no failure: true only when this call made it). Fails like a save.
  bool createFile(const std::string& name, std::string_view contents);

  // --- Ending and failures ---------------------------------------------------
  // Ends the program with exit code 0 by unwinding to main; the screen stays.
  [[noreturn]] void endProgram();
  void setErrorHandler(ErrorHandler handler);
  // Hands `error_code` to the error handler; from then on no event runs.
  [[noreturn]] void fail(int error_code);
  // Shows the screen and waits for the last tone to end (before exit).
  void finish();
  // Shows the screen now, for a picture the next step replaces before the
  // program would next wait (and show it).
  void show();

 private:
  bool deliverEvents();  // runs pending handlers; true when one ran
  bool runPendingEvents();
  void collect(double deadline, bool for_input);
  void waitUntil(double deadline);  // a timed wait: no handler runs
  void pace();
  double nextEventDeadline() const;
  double periodStart();         // now, or the due time of the firing in whose wake we are
  double nextDue(double from);  // from + period, or now + period once that is past
  void requireFile(bool output);
  bool openInputFile(const std::string& name, bool missing_is_no_failure);
  void closeFile();
  // The next `piece` bytes of the input file; false at its end.
  bool readMore(size_t piece);
  // The next line of the input file after its leading spaces, at most `keep`
  // bytes of it, or 62.
  std::string nextLine(size_t keep);

  Platform& platform_;
  FileSystem& files_;
  Screen screen_;

  BoundedQueue<Key, kTypeAheadKeys> keys_;      // ordinary keys, oldest first
  BoundedQueue<int, kTypeAheadArrows> arrows_;  // reserved arrow presses not yet handled
  std::map<int, Handler> arrow_handlers_;
  bool in_arrow_handler_ = false;

  double timer_period_ = 0;
  Handler timer_handler_;
  bool timer_on_ = false;
  double timer_due_ = 0;
  bool in_timer_handler_ = false;
  double last_firing_due_ = 0;
  bool rearm_from_firing_ = false;  // a new period counts from last_firing_due_

  ErrorHandler error_handler_;
  bool failed_ = false;

  double tone_end_ = 0;
  bool positioned_ = false;  // the next print follows a locate
  int animations_ = 0;       // open Animation scopes
  double last_paced_print_ = -1e9;

  std::mt19937_64 rng_;

  enum class FileMode { None, Input, Output };
  FileMode file_mode_ = FileMode::None;
  std::string file_name_;
  // Input: the piece of the file from byte file_base_; output: the lines
  // written so far.
  std::string file_data_;
  size_t file_base_ = 0;
  size_t file_pos_ = 0;     // the read position in file_data_
  std::string file_piece_;  // the piece read last
};

}  // namespace zarn
