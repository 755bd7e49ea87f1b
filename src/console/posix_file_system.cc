#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/file_system.h"

namespace zarn {

namespace {

// The folder that holds `name`, for the temporary file and the folder sync.
std::string folderOf(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

int PosixFileSystem::readFile(const std::string& name, std::string* contents) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  contents->clear();
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    contents->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return 0;
}

int PosixFileSystem::replaceFile(const std::string& name, std::string_view contents) {
  // The old file must be one we may write: rename() alone would replace a
  // read-only file or a directory's entry quietly, even for root.
  // A new file gets the usual permissions under the umask; a replaced one
  // keeps its own, and its owner.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  bool existed = false;
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::access(name.c_str(), W_OK) != 0) return errno;
    mode = st.st_mode & 07777;
    existed = true;
  } else if (errno != ENOENT) {
    return errno;
  }

  std::string folder = folderOf(name);
  std::string pattern = name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  auto fail = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.data());
    return err;
  };
  if (int err = writeAll(fd, contents)) return fail(err);
  // Keeping the owner only succeeds for root (or when it is us already); a
  // table replaced by root otherwise becomes root's and unwritable later.
  if (existed && ::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return fail(errno);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.data(), name.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a folder that cannot be synced (some
  // file systems refuse) leaves the new file in place all the same.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

}  // namespace zarn
