#include "scores/name_entry.h"

#include "console/console.h"
#include "console/screen.h"
#include "scores/results_parts.h"

namespace zarn {

namespace {

constexpr size_t kMaxNameLength = 18;
constexpr int kFieldRow = 8;
constexpr int kFieldColumn = 22;

// One byte that can stand in a name: the printable ASCII characters and the
// code page 437 letters and signs a terminal may deliver (128..254). Keys
// without a character (a 0 byte and a scan code) and control characters
// have no place in a name; 127 and 255 neither.
bool isNameCharacter(const Key& key) {
  if (key.size() != 1) return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return (c >= 32 && c <= 126) || (c >= 128 && c <= 254);
}

// Reads keys into the field at the cursor until Enter.
std::string typeName(Console& console) {
  std::string name;
  for (;;) {
    const Key key = console.waitKey();
    if (key == "\r") return name;
    if (key == "\b") {
      if (name.empty()) continue;
      name.pop_back();
      console.printText(std::string{kCursorLeft, ' ', kCursorLeft});
    } else if (isNameCharacter(key) && name.size() < kMaxNameLength) {
      console.printText(key);
      name += key;
    }
  }
}

}  // namespace

void enterHighScoreName(App& app, HighScoreTable& table) {
  Console& console = app.console;
  console.setColor(15);
  console.locate(7, 10);
  console.printLine("Congratulations!  You made it on the highscore list!");
  console.locate(kFieldRow, 10);
  console.printText("Enter Name: ");
  console.setColor(0, 15);
  console.locate(kFieldRow, kFieldColumn);
  console.printLine(std::string(kMaxNameLength, ' '));
  console.locate(kFieldRow, kFieldColumn);
  std::string name = typeName(console);
  const std::string file = tableFileOf(app);
  // A browser tab may be closed the moment after Enter, while the save
  // waits for the lock: the row is noted first, and if this program ends
  // before its save, whoever saves next takes it in.
  console.keepNote(file, rowNote(HighScoreEntry{name, app.game.score}));
  // Another player in this folder may have saved since the table was shown:
  // the row goes into the table as the file holds it now, read again under
  // the lock that every save holds until its file is written; after the
  // rows that programs ended before their save left noted, typed earlier.
  // A pack's or a pace's first score finds no table yet: it is made (ten
  // empty rows) before the lock, which needs a file to hold.
  createHighScoreFileIfMissing(console, file);
  console.lockFile(file);
  table = readHighScoreFile(console, file);
  insertNotedRows(console, table, file);
  insertHighScore(table, std::move(name), app.game.score);
  writeHighScoreFile(console, table, file);
}

void writeHighScoreFile(Console& console, const HighScoreTable& table, const std::string& file) {
  // The file first, so that a player who closes the program (or the
  // browser tab) right after Enter keeps the new row.
  saveHighScoreFile(console, table, file);
  console.unlockFile();  // before the redraw and the key wait, however long they take
  console.setColor(15, 0);
  drawTableRows(console, table, true);
  pressAnyKey(console);
}

}  // namespace zarn
