#include "console/headless/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace zarn {

int MemoryFileSystem::readFile(const std::string& name, size_t offset, size_t limit,
                               std::string* contents) {
  contents->clear();
  if (read_error) return read_error;
  if (folders.count(name)) return EISDIR;
  if (special.count(name)) return kNotRegularFile;
  auto it = files.find(name);
  if (it == files.end()) return ENOENT;
  // An offset at or past the end still succeeds with empty contents; the test also keeps substr
  // from throwing.
  if (offset < it->second.size()) *contents = it->second.substr(offset, limit);
  bytes_read += contents->size();
  return 0;
}

int MemoryFileSystem::replaceFile(const std::string& name, std::string_view contents) {
  if (replace_error) return replace_error;
  if (folders.count(name)) return EISDIR;
  if (special.count(name)) return kNotRegularFile;
  if (read_only.count(name)) return EACCES;
  files[name] = std::string(contents);
  ++replace_count;
  notes.erase(name);
  if (auto handed = handed_.find(name); handed != handed_.end()) {
    auto& left = left_behind[name];
    left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(handed->second));
    handed_.erase(handed);
  }
  return 0;
}

void MemoryFileSystem::keepNote(const std::string& name, std::string_view note) {
  notes[name].emplace_back(note);
}

std::vector<std::string> MemoryFileSystem::takeNotes(const std::string& name) {
  std::vector<std::string> taken = left_behind[name];
  handed_[name] = taken.size();
  return taken;
}

int MemoryFileSystem::createFile(const std::string& name, std::string_view contents) {
  if (replace_error) return replace_error;
  if (folders.count(name) || special.count(name) || files.count(name)) return EEXIST;
  if (on_create) {
    auto hook = std::move(on_create);
    on_create = nullptr;
    hook(*this);
    if (files.count(name)) return EEXIST;
  }
  files[name] = std::string(contents);
  ++create_count;
  return 0;
}

int MemoryFileSystem::lockFile(const std::string& name) {
  if (lock_error) return lock_error;
  if (folders.count(name)) return EISDIR;
  if (special.count(name)) return kNotRegularFile;
  if (!files.count(name)) return ENOENT;
  // Runs before the lock is recorded, so the caller's next read sees what the hook saved.
  if (on_lock) on_lock(*this);
  locked = name;
  return 0;
}

}  // namespace zarn
