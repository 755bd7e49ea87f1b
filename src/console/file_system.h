// Whole-file access for the console's sequential files and screen images.
// Errors are errno values; the console turns them into its error codes in
// one place (error_codes.h).
#pragma once

#include <string>
#include <string_view>

namespace zarn {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the whole of `name` into *contents. Returns 0, or an errno value
  // (ENOENT when it does not exist, EISDIR for a directory).
  virtual int readFile(const std::string& name, std::string* contents) = 0;

  // Replaces `name` with exactly `contents`, whole or not at all: on success
  // the file holds the new bytes; on any failure it still holds the old ones
  // (or still does not exist). Returns 0 or an errno value. A `name` that
  // exists but may not be written fails with EACCES (also for root, who
  // could otherwise rename over a read-only file), a directory with EISDIR.
  virtual int replaceFile(const std::string& name, std::string_view contents) = 0;
};

// The real file system, relative to the current directory. replaceFile
// writes a uniquely named temporary file beside the target, syncs it,
// renames it over the target and syncs the folder; a temporary file left by
// an earlier crash never blocks it.
class PosixFileSystem : public FileSystem {
 public:
  int readFile(const std::string& name, std::string* contents) override;
  int replaceFile(const std::string& name, std::string_view contents) override;
};

}  // namespace zarn
