// The files the game reads from its folder: the one list of their names.
// The game's code, the benchmarks and the fuzzers take them from here;
// cmake/data_files.cmake reads this file for the build, the install, the
// web page and the fuzzers' seeds: each name on one line of the form below,
// each group an array of those constants.
#pragma once

#include <array>

namespace zarn {

// The player's files: a setting and a table the player may change, seeded
// once from the stock ones and never replaced.
inline constexpr char kDisplayModeFile[] = "monitor.dat";  // 1 colour, 0 mono
inline constexpr char kHighScoreFile[] = "highscor.sys";   // the ten best games

// The screen images, shipped read-only.
inline constexpr char kColorTitleImage[] = "001.scr";  // the title on a colour display
inline constexpr char kMonoTitleImage[] = "001.sci";   // the title on a mono display
inline constexpr char kInstructionsImage[] = "003.scr";

inline constexpr std::array<const char*, 2> kPlayerFiles = {kDisplayModeFile, kHighScoreFile};
inline constexpr std::array<const char*, 3> kScreenImages = {kColorTitleImage, kMonoTitleImage,
                                                             kInstructionsImage};
// Every file of a ready game folder, in the order the game first reads them.
inline constexpr std::array<const char*, 5> kDataFiles = {
    kDisplayModeFile, kColorTitleImage, kMonoTitleImage, kInstructionsImage, kHighScoreFile};

}  // namespace zarn
