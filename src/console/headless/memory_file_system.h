// A file system in memory, with fault switches, for tests: it proves that a
// failing disk loses nothing without needing one.
#pragma once

#include <map>
#include <set>
#include <string>

#include "console/file_system.h"

namespace zarn {

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;    // names that are directories
  std::set<std::string> read_only;  // existing files that may not be written
  // When set, every replaceFile fails with this errno and changes nothing.
  int replace_error = 0;
  // When set, every readFile fails with this errno.
  int read_error = 0;
  int replace_count = 0;

  int readFile(const std::string& name, std::string* contents) override;
  int replaceFile(const std::string& name, std::string_view contents) override;
};

}  // namespace zarn
