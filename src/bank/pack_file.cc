#include "bank/pack_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "bank/pack_text.h"

namespace zarn {

PackFile readPackFile(FileSystem& files, const std::string& path) {
  PackFile file;
  // One byte past the bound tells a file that is too big from one that fits.
  const int err = files.readFile(path, 0, kMostPackBytes + 1, &file.text);
  if (err == EISDIR) {
    file.error = "a folder, not a pack";
  } else if (err == kNotRegularFile) {
    file.error = "not a regular file (a FIFO or a device cannot be a pack)";
  } else if (err != 0) {
    file.error = std::strerror(err);
  } else if (file.text.size() > kMostPackBytes) {
    file.error = "over 16 MiB, more than a pack may hold";
  } else {
    file.ok = true;
    return file;
  }
  file.text.clear();
  return file;
}

}  // namespace zarn
