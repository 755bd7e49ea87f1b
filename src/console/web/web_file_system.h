// The game's files in a web page. The data files (images, monitor.dat and
// the high-score table the game ships with) come with the page and are read
// from memory; a file the game writes is kept in the browser's storage
// (localStorage, one item per name, the bytes unchanged), and from then on
// read from there, so the table survives a reload.
#pragma once

#include "console/file_system.h"

namespace zarn {

class WebFileSystem : public FileSystem {
 public:
  // Up to `limit` bytes from byte `offset` of the stored copy if there is
  // one, else of the page's own file; ENOENT when neither exists. Only the
  // bytes asked for cross into the program.
  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override;
  // Stores `contents` under `name` in one step: the browser either keeps the
  // new item whole or keeps the old one. ENOSPC when the storage is full,
  // EACCES when the page may not use it (storage disabled, private mode).
  // No other program shares the storage, so the lock is the default no-op.
  int replaceFile(const std::string& name, std::string_view contents) override;
};

}  // namespace zarn
