// The game's files in a web page. The data files (images, monitor.dat and
// the high-score table the game ships with) come with the page and are read
// from memory; a file the game writes is kept in the browser's storage
// (IndexedDB, one record per name, the bytes unchanged) and from then on
// read from there, afresh at every read, so the table survives a reload and
// a save made in another tab is seen.
//
// Where the browser keeps nothing (storage refused, as in some private
// windows, or full), the files written live in the page's memory for the
// visit: the game goes on, and the page says once, beside the game's screen,
// that this browser does not keep the scores.
#pragma once

#include "console/file_system.h"

namespace zarn {

class WebFileSystem : public FileSystem {
 public:
  // Up to `limit` bytes from byte `offset` of the stored copy if there is
  // one, else of the page's own file; ENOENT when neither exists. A page
  // file still on its way is waited for. Only the bytes asked for cross into
  // the program.
  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override;
  // Stores `contents` under `name` in one step (one transaction: the new
  // record whole, or the old one), and returns once it is written. When the
  // storage refuses it, keeps it in memory instead; so it returns 0.
  int replaceFile(const std::string& name, std::string_view contents) override;
  // The browser's own lock of the name (Web Locks), shared by every tab of
  // the page: two tabs saving at once take turns. EAGAIN after five seconds
  // without it; a browser without Web Locks leaves the file unlocked.
  int lockFile(const std::string& name) override;
  void unlockFile() override;
  // A tab may be closed at any moment, even right after a key, so a note is
  // put in the storage at once, as a record of its own, before the program
  // goes on. A note whose tab has closed (each tab holds a Web Lock of its
  // own while it lives) is left behind for takeNotes; the notes a save
  // clears go in the same transaction as the file's new bytes. Without
  // storage, or without Web Locks to tell a closed tab from a saving one,
  // no note is handed over.
  void keepNote(const std::string& name, std::string_view note) override;
  std::vector<std::string> takeNotes(const std::string& name) override;
};

}  // namespace zarn
