#include "console/error_codes.h"

#include <cerrno>

#include "console/file_system.h"

namespace zarn {

namespace {

struct ErrnoCode {
  int err;
  int code;
};

// Every system error the program can meet, in one table. Anything not listed
// is reported as a path/file access error: the closest general code.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kFileNotFound},
    {ENOTDIR, kFileNotFound},
    {ENAMETOOLONG, kFileNotFound},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EFBIG, kDiskFull},
    {EMFILE, kTooManyFiles},
    {ENFILE, kTooManyFiles},
    {EACCES, kPathFileAccess},
    {EPERM, kPathFileAccess},
    {EISDIR, kPathFileAccess},
    {EROFS, kPermissionDenied},
    {EBUSY, kPermissionDenied},
    {ETXTBSY, kPermissionDenied},
    {EAGAIN, kPermissionDenied},
    {ENOMEM, kOutOfMemory},
    // A FIFO or a device in place of a data file is refused like a folder of
    // that name: the file is there but is not one the game can use.
    {kNotRegularFile, kPathFileAccess},
    // Another user's link in place of a file: the file is not one the game
    // may use.
    {kForeignLink, kPathFileAccess},
};

}  // namespace

int errorCodeFromErrno(int err) {
  for (const ErrnoCode& e : kErrnoCodes) {
    if (e.err == err) return e.code;
  }
  return kPathFileAccess;
}

}  // namespace zarn
