// A file system in memory, with fault switches, for tests: it proves that a
// failing disk loses nothing without needing one.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "console/file_system.h"

namespace zarn {

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;    // names that are directories
  std::set<std::string> special;    // names that are FIFOs or devices
  std::set<std::string> read_only;  // existing files that may not be written
  // When set, every replaceFile fails with this errno and changes nothing.
  int replace_error = 0;
  // When set, every readFile fails with this errno.
  int read_error = 0;
  // When set, every lockFile fails with this errno.
  int lock_error = 0;
  int replace_count = 0;
  int create_count = 0;
  // When set, runs as createFile finds the name free, where a test plays
  // another program that creates the same file just then.
  std::function<void(MemoryFileSystem&)> on_create;
  // Bytes handed out by readFile, over all calls.
  size_t bytes_read = 0;
  // The name locked now, empty when none; and a hook run as a lock is
  // taken, where a test plays another program that saved just before.
  std::string locked;
  std::function<void(MemoryFileSystem&)> on_lock;

  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override;
  int replaceFile(const std::string& name, std::string_view contents) override;
  int createFile(const std::string& name, std::string_view contents) override;
  int lockFile(const std::string& name) override;
  void unlockFile() override { locked.clear(); }
};

}  // namespace zarn
