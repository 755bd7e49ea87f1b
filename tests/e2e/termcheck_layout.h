// Where the termcheck program draws what, shared by the program and its
// tests. Rows and columns are 1-based, colours are PC colours.
#pragma once

namespace zarn::termcheck {

// Every byte b, 32 a row: row kGlyphRow + b / 32, column 1 + b % 32, in
// light grey on black.
inline constexpr int kGlyphRow = 1;
inline constexpr int kGlyphsPerRow = 32;
inline constexpr int kGlyphFg = 7;
inline constexpr int kGlyphBg = 0;

// Shown at row 1, column kReadyCol once everything is drawn.
inline constexpr int kReadyCol = 41;
inline constexpr char kReady[] = "TERMCHECK READY";

// Foreground fg on background bg: row kColorRow + bg, column 1 + fg, the
// hex digit of fg.
inline constexpr int kColorRow = 10;

// "BLINK" blinking (foreground 14 + 16 on 1), then "STEADY" (14 on 1).
inline constexpr int kBlinkRow = 19;
inline constexpr int kBlinkCol = 8;
inline constexpr int kSteadyCol = 14;
inline constexpr int kBlinkFg = 14;
inline constexpr int kBlinkBg = 1;

// "Key <count>: <code>" for the last key: a character key's byte as a
// number ("27"), a key without a character as "0+<scan code>" ("0+72").
inline constexpr int kKeyRow = 21;
// "Last:" and the codes of the last kHistory keys, oldest first.
inline constexpr int kHistoryRow = 22;
inline constexpr int kHistory = 8;

// "Clock <now() with one decimal>", updated every second.
inline constexpr int kClockRow = 23;

// A full row of double lines in white on red, its corner in column 80.
inline constexpr int kBottomRow = 25;
inline constexpr int kBottomFg = 15;
inline constexpr int kBottomBg = 4;

// Q ends the program with status 0, the cursor at this place; E throws an
// exception out of it (status 2); T throws one that nothing catches
// (std::terminate, SIGABRT).
inline constexpr int kExitRow = 15;
inline constexpr int kExitCol = 1;

}  // namespace zarn::termcheck
