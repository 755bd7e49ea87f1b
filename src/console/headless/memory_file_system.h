// A file system in memory, with fault switches, for tests: it proves that a
// failing disk loses nothing without needing one.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
  // Notes by name (keepNote): this program's own, and those a test leaves
  // as if from programs that ended before their save, which takeNotes
  // hands over. A replaceFile of the name clears its own and those handed.
  std::map<std::string, std::vector<std::string>> notes;
  std::map<std::string, std::vector<std::string>> left_behind;

  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override;
  int replaceFile(const std::string& name, std::string_view contents) override;
  int createFile(const std::string& name, std::string_view contents) override;
  int lockFile(const std::string& name) override;
  void unlockFile() override { locked.clear(); }
  void keepNote(const std::string& name, std::string_view note) override;
  std::vector<std::string> takeNotes(const std::string& name) override;

 private:
  std::map<std::string, size_t> handed_;  // of left_behind[name], the first n
};

}  // namespace zarn
