// Reading a pack file: bounded and safe whatever the name stands for. Only
// a regular file is read (a FIFO, a device or a folder is refused without
// waiting on it), and never more than kMostPackBytes of it.
#pragma once

#include <string>

#include "console/file_system.h"

namespace zarn {

struct PackFile {
  bool ok = false;
  std::string text;   // the whole file, when ok
  std::string error;  // otherwise why it was not read, one line without the name
};

// Reads `path` (relative to the current folder, or absolute) through `files`.
PackFile readPackFile(FileSystem& files, const std::string& path);

}  // namespace zarn
