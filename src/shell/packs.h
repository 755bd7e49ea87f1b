// Finding, listing and loading the packs a player plays with --pack, before
// the terminal is taken: what goes wrong is said on standard error, and the
// game never starts with a pack that fails its check.
//
// A pack is found by name in the packs folders: "packs" in the folder the
// game starts in (the player's own folder, where the installed command runs
// it), then each folder of $ZARN_PACK_PATH (colon-separated; the installed
// command adds the installed data's packs/ folder). A pack there is a file
// ending in ".txt"; its name is the file name without ".txt".
#pragma once

#include <string>
#include <vector>

#include "bank/finding.h"
#include "bank/question_bank.h"
#include "console/file_system.h"
#include "shell/options.h"

namespace zarn {

// The packs folders, in the order they are searched.
std::vector<std::string> packFolders(const Environment& env);

struct FoundPack {
  std::string path;  // folder + "/" + file name
  std::string name;  // the file name without ".txt"
  // From the pack, when it passed its check (`playable`): its id, title
  // (UTF-8, printable) and number of entries. Otherwise `errors` counts
  // what stops it, or `unreadable` says why it could not be read.
  bool playable = false;
  std::string id;
  std::string title;
  int entries = 0;
  int errors = 0;
  std::string unreadable;
};

// Every file ending in ".txt" in the folders (a folder that does not exist
// holds none), each folder's by name, read and checked through `files`.
std::vector<FoundPack> findPacks(FileSystem& files, const std::vector<std::string>& folders);

// The text of --list-packs: one line for each pack found, with its name,
// size, title and file, or what is wrong with it.
std::string packListText(const std::vector<FoundPack>& packs,
                         const std::vector<std::string>& folders);

// Whether a --pack value names a file (it holds a '/' or ends in ".txt")
// rather than a pack in the packs folders.
bool isPackPath(const std::string& value);

struct LoadedPack {
  bool ok = false;
  QuestionBank bank;  // when ok
  // Otherwise what to print on standard error, each line ending in a line
  // end: why the file could not be read ("zarnovelle: FILE: ..."), or the
  // check's errors as "FILE:LINE:COLUMN: error: ..." lines and a last line
  // that sums up.
  std::string message;
};

// Loads the pack a --pack value names: the file, or the first pack found
// whose name or id it is (the folders in order). A pack with warnings is
// played; one with errors is refused.
LoadedPack loadPack(FileSystem& files, const std::string& value,
                    const std::vector<std::string>& folders);

}  // namespace zarn
