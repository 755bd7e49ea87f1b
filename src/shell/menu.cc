#include "shell/menu.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/center.h"
#include "app/data_files.h"
#include "app/glyphs.h"
#include "app/playing.h"
#include "app/print.h"
#include "console/console.h"
#include "console/flag_scope.h"
#include "console/keys.h"
#include "game/game.h"
#include "scores/results.h"

namespace zarn {

namespace {

enum class MenuItem { Play = 1, Instructions, HighScores, Quit };

struct MenuItemText {
  MenuItem value;
  const char* label;     // 15 characters: the highlight shows ">" and this
  const char* box_text;  // 29 characters between the box's sides, from column 23
  char letter;           // the item's key, in either case
};

constexpr std::array<MenuItemText, 4> kMenuItems = {{
    {MenuItem::Play, "(P)lay Game    ", " (P)lay Game                 ", 'P'},
    {MenuItem::Instructions, "(I)nstructions ", " (I)nstructions              ", 'I'},
    {MenuItem::HighScores, "(H)ighscores   ", " (H)ighscores                ", 'H'},
    {MenuItem::Quit, "(Q)uit to DOS  ", " (Q)uit to DOS               ", 'Q'},
}};

constexpr const char* kHelpLines[3] = {
    " Type letter indicated in    ",
    " brackets or use arrow keys  ",
    " and enter to make selection.",
};

constexpr const char* kTitle = "Zarnovelle Trivia Game Vol.1";

constexpr int kFirstItemRow = 8;
constexpr int kItemColumn = 24;

// The row of item 1 to 4.
constexpr int itemRow(int item) { return kFirstItemRow + item - 1; }

const MenuItemText& itemText(int number) { return kMenuItems[static_cast<size_t>(number - 1)]; }

// A box row from corner to corner: `left`, 29 strokes, `right`.
std::string ruleLine(std::string_view left, std::string_view right) {
  return std::string(left) + repeated(glyph::kSingleHorizontal, 29) + std::string(right);
}

// A box row: `text` (29 characters in the menu's box) between the two sides.
std::string sidedLine(std::string_view text) {
  return std::string(glyph::kSingleVertical) + std::string(text) +
         std::string(glyph::kSingleVertical);
}

// The box text of rows 7 to 16 (row 6, the title row, is drawn in pieces).
std::string boxText(int row) {
  using namespace glyph;
  if (row == itemRow(0) || row == itemRow(5)) return ruleLine(kSingleTeeLeft, kSingleTeeRight);
  if (row >= itemRow(1) && row <= itemRow(4)) return sidedLine(itemText(row - itemRow(0)).box_text);
  if (row >= 13 && row <= 15) return sidedLine(kHelpLines[row - 13]);
  return ruleLine(kSingleBottomLeft, kSingleBottomRight);  // row 16
}

void writeHighlight(Console& console, int item, int fg, int bg) {
  console.setColor(fg, bg);
  console.locate(itemRow(item), kItemColumn);
  console.printText(std::string(">") + itemText(item).label);
}

void moveSelection(App& app, bool up) {
  MenuState& menu = app.menu;
  // Reserved arrows reach this handler at any time; only the waiting menu
  // acts on them.
  if (!menu.waiting) return;
  Console& console = app.console;
  if (app.display_mode.isColour()) {
    menu.highlight_foreground = 1;
    menu.highlight_background = 15;
  } else {
    menu.highlight_foreground = 15;
    menu.highlight_background = 1;
  }
  console.setColor(15, 1);
  console.locate(itemRow(menu.selected_item), kItemColumn);
  console.printText(std::string(itemText(menu.selected_item).label) + "  ");
  if (up) {
    menu.selected_item = menu.selected_item == 1 ? 4 : menu.selected_item - 1;
  } else {
    menu.selected_item = menu.selected_item == 4 ? 1 : menu.selected_item + 1;
  }
  writeHighlight(console, menu.selected_item, menu.highlight_foreground, menu.highlight_background);
}

void moveSelectionUp(App& app) { moveSelection(app, true); }
void moveSelectionDown(App& app) { moveSelection(app, false); }

// What is being played, when it is not the built-in game at the PC's pace,
// in a box of the menu's colours under it (rows 19 to 21); the built-in
// game's menu has none.
void drawPlayingLabel(App& app) {
  const std::string text = playingText(app);
  if (text.empty()) return;
  Console& console = app.console;
  const int width = static_cast<int>(text.size()) + 2;
  const int column = centerColumn(width + 2);
  const std::string rule = repeated(glyph::kSingleHorizontal, width);
  console.setColor(15, 1);
  printAt(console, 19, column,
          std::string(glyph::kSingleTopLeft) + rule + std::string(glyph::kSingleTopRight));
  printAt(console, 20, column, sidedLine(" " + text + " "));
  printAt(console, 21, column,
          std::string(glyph::kSingleBottomLeft) + rule + std::string(glyph::kSingleBottomRight));
}

// Draws the whole menu with item 1 selected, and reserves the arrow keys for
// it (from the first drawing on they stay so for the rest of the run).
void drawMainMenu(App& app) {
  Console& console = app.console;
  console.timerOff();
  console.clearScreen();

  // The background fills from the outside in, a pair of rows at a time.
  console.setColor(4);
  const std::string background = repeated(glyph::kSingleCross, 80);
  for (int k = 0; k < 12; ++k) {
    for (int row : {1 + k, 24 - k}) {
      console.locate(row, 1);
      console.printText(background);
    }
  }

  console.locate(5, 20);
  console.printText(repeated(glyph::kSingleCross, 2));
  console.setColor(15, 1);
  console.printText(ruleLine(glyph::kSingleTopLeft, glyph::kSingleTopRight));

  for (int row = 6; row <= 16; ++row) {
    console.setColor(12, 0);
    console.locate(row, 20);
    console.printText(repeated(glyph::kSingleCross, 2));
    console.setColor(15, 1);
    if (row == 6) {
      console.printText(std::string(glyph::kSingleVertical) + " ");
      console.setColor(4);
      console.printText(kTitle);
      console.setColor(15);
      console.printText(glyph::kSingleVertical);
    } else {
      console.printText(boxText(row));
    }
  }

  console.setColor(12, 0);
  console.locate(17, 20);
  console.printText(repeated(glyph::kSingleCross, 31));

  drawPlayingLabel(app);

  // The first highlight tests for mono, the later ones for colour, so a
  // setting that is neither starts in colour and moves in mono.
  writeHighlight(console, 1, 1, 15);
  if (app.display_mode.isMono()) writeHighlight(console, 1, 15, 1);
  app.menu.selected_item = 1;

  console.setArrowHandler(scan::kUp, [&app] { moveSelectionUp(app); });
  console.setArrowHandler(scan::kLeft, [&app] { moveSelectionUp(app); });
  console.setArrowHandler(scan::kRight, [&app] { moveSelectionDown(app); });
  console.setArrowHandler(scan::kDown, [&app] { moveSelectionDown(app); });
}

std::optional<MenuItem> itemOfLetter(const Key& key) {
  if (key.size() != 1) return std::nullopt;
  for (const MenuItemText& item : kMenuItems) {
    if (key[0] == item.letter || key[0] == item.letter - 'A' + 'a') return item.value;
  }
  return std::nullopt;
}

// The key loop: arrows move the selection on the way; returns Enter or an
// item's letter. Other keys are dropped without a sound.
Key awaitMenuKey(App& app) {
  Console& console = app.console;
  FlagScope waiting(app.menu.waiting);  // the menu waits while this loop runs
  for (;;) {
    console.pollEvents();
    Key key = console.pollKey();
    if (key == "\r" || itemOfLetter(key)) return key;
  }
}

void clearForLeaving(Console& console) {
  console.setColor(15, 0);
  console.clearScreen();
}

void showInstructions(App& app) {
  Console& console = app.console;
  console.setColor(15, 0);
  console.clearScreen();
  console.loadScreenImage(kInstructionsImage);
  pollUntilKey(console);  // reserved arrow keys never arrive, so never end it
}

// Runs the item's screen; returns when the next pass of the menu is due.
void runMenuItem(App& app, MenuItem item) {
  Console& console = app.console;
  switch (item) {
    case MenuItem::Play:
      clearForLeaving(console);
      startGame(app);
      return;
    case MenuItem::Instructions:
      showInstructions(app);
      return;
    case MenuItem::HighScores:
      // The table viewer is the results screen of an empty game.
      console.setColor(1, 0);
      app.game.correct_count = 0;
      app.game.score = 0;
      app.game.question_number = 0;
      showResultsScreen(app);
      return;
    case MenuItem::Quit:
      clearForLeaving(console);
      console.endProgram();
  }
}

void activateMenuItem(App& app) { runMenuItem(app, itemText(app.menu.selected_item).value); }

}  // namespace

void enterMainMenu(App& app) {
  // One loop carries every pass: a screen that ends in the menu returns
  // here, so no call chain grows however long the run.
  for (;;) {
    drawMainMenu(app);
    Key key = awaitMenuKey(app);
    if (app.pace_setting) app.pace = app.pace_setting();
    if (key == "\r") {
      activateMenuItem(app);
    } else {
      runMenuItem(app, *itemOfLetter(key));
    }
  }
}

}  // namespace zarn
