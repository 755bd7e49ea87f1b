// The in-place rewrite of the real file system (PosixFileSystem, declared in
// file_system.h), on its own so that a test can run it on a disk that
// fills up: the calls it makes on the open file are an interface here.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarn {

// The calls an in-place rewrite makes on one open file. Each returns 0 or
// an errno value.
class InPlaceFile {
 public:
  virtual ~InPlaceFile() = default;
  virtual int size(size_t* bytes) = 0;
  // Gives the file's first `length` bytes room on the disk without changing
  // its size (fallocate with FALLOC_FL_KEEP_SIZE), so that writing them
  // cannot run out of space. EOPNOTSUPP where the file system cannot.
  virtual int reserve(size_t length) = 0;
  virtual int writeAt(size_t offset, std::string_view bytes) = 0;
  virtual int truncate(size_t length) = 0;
  virtual int sync() = 0;
};

// Makes `file` hold exactly `contents`, for a table whose folder refuses a
// temporary file beside it. The room for the new bytes is secured before
// the first old byte is overwritten: reserved, or where the file system
// cannot reserve, taken by writing the new bytes after the old ones. A disk
// too full for them fails (ENOSPC, EDQUOT, EFBIG) with the file holding its
// old bytes exactly. Only a crash or an I/O error in the middle can leave a
// mix of old and new.
int rewriteInPlace(InPlaceFile& file, std::string_view contents);

}  // namespace zarn
