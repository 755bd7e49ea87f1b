#include "console/headless/memory_file_system.h"

#include <cerrno>

namespace zarn {

int MemoryFileSystem::readFile(const std::string& name, std::string* contents) {
  if (read_error) return read_error;
  if (folders.count(name)) return EISDIR;
  auto it = files.find(name);
  if (it == files.end()) return ENOENT;
  *contents = it->second;
  return 0;
}

int MemoryFileSystem::replaceFile(const std::string& name, std::string_view contents) {
  if (replace_error) return replace_error;
  if (folders.count(name)) return EISDIR;
  if (read_only.count(name)) return EACCES;
  files[name] = std::string(contents);
  ++replace_count;
  return 0;
}

}  // namespace zarn
