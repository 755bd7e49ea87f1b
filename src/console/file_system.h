// Access to the console's sequential files and screen images, by name.
// Errors are errno values; the console turns them into its error codes in
// one place (error_codes.h).
//
// Every operation is whole in itself (no handle outlives a call), so a file
// system over another store (browser storage, memory) needs only these four.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The errno for a name that is neither a regular file nor a directory (a
// FIFO, a device, a socket): such a file is never read, so it can never
// block the program or feed it without end.
inline constexpr int kNotRegularFile = ENODEV;

// The errno for a name that leads through a symbolic link that neither the
// player nor root owns (see PosixFileSystem): such a link is never followed.
inline constexpr int kForeignLink = ELOOP;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads up to `limit` bytes of `name` from byte `offset` into *contents
  // (replacing what it held): fewer at the end of the file, none from past
  // it. Never reads more than `limit` bytes, whatever the file's size, and
  // never waits. Returns 0, or an errno value: ENOENT when it does not exist,
  // EISDIR for a directory, kNotRegularFile for anything else that is not a
  // regular file, kForeignLink for a link the file system will not follow.
  virtual int readFile(const std::string& name, size_t offset, size_t limit,
                       std::string* contents) = 0;

  // Replaces `name` with exactly `contents`. Returns 0 or an errno value. A
  // `name` that exists but may not be written fails with EACCES (also for
  // root, who could otherwise rename over a read-only file), a directory
  // with EISDIR, any other non-regular file with kNotRegularFile. Unless the
  // implementation says otherwise, whole or not at all: on success the file
  // holds the new bytes; on any failure it still holds the old ones (or
  // still does not exist).
  virtual int replaceFile(const std::string& name, std::string_view contents) = 0;

  // Creates `name` with exactly `contents` unless it exists: returns 0 when
  // it made the file, EEXIST when there was one already (left as it was),
  // or another errno value (and no file). Whole or not at all: nobody ever
  // sees it part written. This default, over readFile and replaceFile, is
  // enough for a store that only this program writes; one that other
  // programs share makes the test and the creation one step.
  virtual int createFile(const std::string& name, std::string_view contents) {
    std::string existing;
    const int err = readFile(name, 0, 0, &existing);
    if (err == 0) return EEXIST;
    if (err != ENOENT) return err;
    return replaceFile(name, contents);
  }

  // Takes an exclusive lock on `name` against other programs that lock it,
  // held until unlockFile (or the end of the process), so that a read, a
  // change and a replaceFile of the same name are one step for them. One
  // lock at a time. Returns 0 when held, ENOENT when there is no such file
  // (nothing is locked then), EAGAIN when another program kept it too long,
  // or another errno value. A file system that only this program ever uses
  // may keep these defaults.
  virtual int lockFile(const std::string& name) {
    (void)name;
    return 0;
  }
  virtual void unlockFile() {}

  // Notes beside a file, for a file system whose program may be ended at
  // any moment without a chance to finish (a browser tab closed): a change
  // that cannot be saved at once (it waits for the lock and a fresh read)
  // is noted first, and whoever saves the file next takes it in.
  //
  // keepNote stores `note` with `name` before it returns, and it outlives
  // this program. takeNotes hands over the notes that programs which ended
  // before they saved `name` left behind, oldest first; called under the
  // lock on `name`, none is handed to two programs. The next replaceFile of
  // `name` clears, in the same step, this program's own notes on it and
  // those it was handed, so a note counts once. A file system whose saves
  // are done before anything could end the program keeps no notes: these
  // defaults.
  virtual void keepNote(const std::string& name, std::string_view note) {
    (void)name;
    (void)note;
  }
  virtual std::vector<std::string> takeNotes(const std::string& name) {
    (void)name;
    return {};
  }
};

// The real file system, relative to the current directory.
//
// readFile opens without blocking and reads regular files only.
//
// A symbolic link is followed, by every operation, only when the player
// (the effective user) or root owns it, and so is every further link it
// leads through; any other fails with kForeignLink, and neither the link
// nor the file it names is touched. In a folder that several players may
// write, another user could otherwise point the table's name at any file
// of the player's and have the next save overwrite it: the kernel's
// fs.protected_symlinks refuses such links only in sticky world-writable
// folders. A player's own link (a table kept elsewhere) works as ever.
//
// replaceFile writes "<target>.tmp" beside the target (the one temporary
// name, reused: a save killed half way leaves at most that file, and the
// next save replaces it), syncs it and renames it over the target, then
// syncs the folder. The target of a symbolic link is the file it points to,
// replaced in its own folder, so the link and whoever shares the file keep
// seeing it. A replaced file keeps its permission bits (never set-user-ID,
// set-group-ID or sticky) and, where allowed, its owner. When the folder
// refuses the temporary file but the target itself may be written (a shared
// table in a folder the player cannot write), the target is rewritten in
// place instead (rewriteInPlace, posix_file_system.h): room for the new
// bytes secured first, then written whole, cut to length and synced. A full
// disk fails then with the old bytes kept exactly; only a crash or an I/O
// error in the middle can leave a mix of the old and new bytes.
//
// createFile writes and syncs a temporary file of a name of its own beside
// `name` and links it to `name`, which fails if the name appeared in the
// meantime: two programs creating the same file at once leave one of them
// whole and the other told EEXIST.
//
// lockFile uses flock() on the file itself and waits up to five seconds; a
// file that was replaced while it waited is locked afresh under its name. A
// file system without flock() leaves the file unlocked rather than fail.
class PosixFileSystem : public FileSystem {
 public:
  // For the effective user; the second form names the player whose links
  // are followed (for tests, which cannot make another user's link).
  PosixFileSystem();
  explicit PosixFileSystem(uid_t player);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override;
  int replaceFile(const std::string& name, std::string_view contents) override;
  int createFile(const std::string& name, std::string_view contents) override;
  int lockFile(const std::string& name) override;
  void unlockFile() override;

 private:
  // The file `name` stands for (itself, or the end of its links, which must
  // all be the player's or root's), as a path without a link in its last
  // part; 0 or an errno value.
  int resolve(const std::string& name, std::string* target) const;

  uid_t player_;
  int lock_fd_ = -1;
};

}  // namespace zarn
