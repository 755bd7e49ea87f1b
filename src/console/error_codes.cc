#include "console/error_codes.h"

#include <cerrno>

namespace zarn {

namespace {

struct ErrnoCode {
  int err;
  int code;
};

// Every system error the program can meet, in one table. Anything not listed
// is reported as a path/file access error: the closest general code.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kFileNotFound},    {ENOTDIR, kFileNotFound},     {ENAMETOOLONG, kFileNotFound},
    {ENOSPC, kDiskFull},        {EDQUOT, kDiskFull},          {EFBIG, kDiskFull},
    {EMFILE, kTooManyFiles},    {ENFILE, kTooManyFiles},      {EACCES, kPathFileAccess},
    {EPERM, kPathFileAccess},   {EISDIR, kPathFileAccess},    {EROFS, kPermissionDenied},
    {EBUSY, kPermissionDenied}, {ETXTBSY, kPermissionDenied}, {EAGAIN, kPermissionDenied},
    {ENOMEM, kOutOfMemory},
};

}  // namespace

int errorCodeFromErrno(int err) {
  for (const ErrnoCode& e : kErrnoCodes) {
    if (e.err == err) return e.code;
  }
  return kPathFileAccess;
}

}  // namespace zarn
