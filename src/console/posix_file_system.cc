#include "console/posix_file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/file_system.h"

namespace zarn {

namespace {

constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(10);
// As many links in a row as the kernel follows.
constexpr int kMostLinks = 40;

// The folder that holds `name`, for the folder sync.
std::string folderOf(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

int typeError(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
}

// Opens `path`, a name that resolve() gave, only if it is a regular file.
// The type is looked at before the open, so a device is never opened at
// all, and again after it, in case the name changed in between; a link
// put in its place meanwhile is not followed, and O_NONBLOCK keeps a FIFO
// that slipped in from waiting for a writer. Returns the descriptor, or -1
// with *err set.
int openRegular(const std::string& path, int flags, struct stat* st, int* err) {
  if (::lstat(path.c_str(), st) != 0) {
    *err = errno;
    return -1;
  }
  if ((*err = S_ISLNK(st->st_mode) ? kForeignLink : typeError(*st)) != 0) return -1;
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  if (::fstat(fd, st) != 0) {
    *err = errno;
  } else {
    *err = typeError(*st);
  }
  if (*err != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int rewriteInPlace(InPlaceFile& file, std::string_view contents) {
  size_t old_size = 0;
  if (int err = file.size(&old_size)) return err;
  if (contents.size() > old_size) {
    int err = file.reserve(contents.size());
    if (err == EOPNOTSUPP) {
      // The new bytes after the old ones take the room; writing them over
      // the old ones below then needs no more.
      err = file.writeAt(old_size, contents);
    }
    if (err != 0) {
      file.truncate(old_size);  // gives back what was taken; the old bytes are untouched
      return err;
    }
  }
  if (int err = file.writeAt(0, contents)) return err;
  if (int err = file.truncate(contents.size())) return err;
  return file.sync();
}

namespace {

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

// Creates the one temporary file of `target`. A regular file already there
// is a save of ours that was cut short; anything else under that name
// (a link, a folder) is left alone and the save fails.
int createTemp(const std::string& temp, int* err) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    *err = errno;
    struct stat st;
    if (*err != EEXIST || ::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if (::unlink(temp.c_str()) != 0) {
      *err = errno;
      return -1;
    }
  }
  return -1;
}

// An open file, for rewriteInPlace.
class DescriptorFile : public InPlaceFile {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}
  int size(size_t* bytes) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    *bytes = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    return 0;
  }
  int reserve(size_t length) override {
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return 0;
    // A file system without fallocate says so in one of these ways.
    return errno == ENOSYS || errno == EINVAL ? EOPNOTSUPP : errno;
  }
  int writeAt(size_t offset, std::string_view data) override {
    while (!data.empty()) {
      ssize_t n = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      data.remove_prefix(static_cast<size_t>(n));
      offset += static_cast<size_t>(n);
    }
    return 0;
  }
  int truncate(size_t length) override {
    return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : errno;
  }
  int sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }

 private:
  int fd_;
};

// The fallback for a folder that refuses new files: the bytes go straight
// into the target, once there is room for them.
int rewriteTarget(const std::string& target, std::string_view contents) {
  struct stat st;
  int err = 0;
  int fd = openRegular(target, O_WRONLY, &st, &err);
  if (fd < 0) return err;
  DescriptorFile file(fd);
  err = rewriteInPlace(file, contents);
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace

PosixFileSystem::PosixFileSystem() : PosixFileSystem(::geteuid()) {}

PosixFileSystem::PosixFileSystem(uid_t player) : player_(player) {}

PosixFileSystem::~PosixFileSystem() { unlockFile(); }

int PosixFileSystem::resolve(const std::string& name, std::string* target) const {
  *target = name;
  std::string path = name;
  for (int hop = 0;; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      // A name that is not there is the caller's to report; a link that
      // leads nowhere is reported here.
      return hop == 0 ? 0 : errno;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (st.st_uid != player_ && st.st_uid != 0) return kForeignLink;
    if (hop == kMostLinks) return ELOOP;
    char dest[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), dest, sizeof dest);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) == sizeof dest) return ENAMETOOLONG;
    path = dest[0] == '/' ? std::string(dest, static_cast<size_t>(n))
                          : folderOf(path) + "/" + std::string(dest, static_cast<size_t>(n));
  }
  if (path == name) return 0;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno;
  *target = real;
  std::free(real);
  return 0;
}

int PosixFileSystem::readFile(const std::string& name, size_t offset, size_t limit,
                              std::string* contents) {
  contents->clear();
  std::string target;
  if (int err = resolve(name, &target)) return err;
  struct stat st;
  int err = 0;
  int fd = openRegular(target, O_RDONLY, &st, &err);
  if (fd < 0) return err;
  const size_t size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
  contents->resize(offset < size ? std::min(limit, size - offset) : 0);
  size_t got = 0;
  while (got < contents->size()) {
    ssize_t n = ::pread(fd, contents->data() + got, contents->size() - got,
                        static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  contents->resize(got);
  return err;
}

int PosixFileSystem::replaceFile(const std::string& name, std::string_view contents) {
  std::string target;
  if (int err = resolve(name, &target)) return err;

  // The old file must be one we may write: rename() alone would replace a
  // read-only file or a directory's entry quietly, even for root.
  // A new file gets the usual permissions under the umask; a replaced one
  // keeps its permission bits and its owner.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  bool existed = false;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (int err = typeError(st)) return err;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::access(target.c_str(), W_OK) != 0) return errno;
    mode = st.st_mode & 0777;  // never set-user-ID or set-group-ID
    existed = true;
  } else if (errno != ENOENT) {
    return errno;
  }

  const std::string temp = target + ".tmp";
  int err = 0;
  int fd = createTemp(temp, &err);
  if (fd < 0) {
    bool refused = err == EACCES || err == EPERM || err == ENAMETOOLONG;
    return existed && refused ? rewriteTarget(target, contents) : err;
  }
  auto fail = [&](int e) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  if ((err = writeAll(fd, contents)) != 0) return fail(err);
  // Keeping the owner only succeeds for root (or when it is us already); a
  // table replaced by root otherwise becomes root's and unwritable later.
  if (existed && ::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return fail(errno);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a folder that cannot be synced (some
  // file systems refuse) leaves the new file in place all the same.
  int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

int PosixFileSystem::createFile(const std::string& name, std::string_view contents) {
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  // A name of its own, so that two programs creating at once never write
  // into each other's temporary file.
  std::string temp = name + ".new-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  auto fail = [&](int e) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (int err = writeAll(fd, contents)) return fail(err);
  if (::fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  // link() refuses a name that exists, whatever appeared there meanwhile.
  if (::link(temp.c_str(), name.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS) return err;
    // A file system without hard links (FAT, some network ones): the name
    // is taken exclusively and filled, the one moment a reader could find
    // it short.
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int written = writeAll(fd, contents);
    if (written == 0 && ::fsync(fd) != 0) written = errno;
    if (::close(fd) != 0 && written == 0) written = errno;
    if (written != 0) ::unlink(name.c_str());
    return written;
  }
  ::unlink(temp.c_str());
  int dir = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

int PosixFileSystem::lockFile(const std::string& name) {
  unlockFile();
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    std::string target;
    if (int err = resolve(name, &target)) return err;
    struct stat held;
    int err = 0;
    int fd = openRegular(target, O_RDONLY, &held, &err);
    if (fd < 0) return err;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(kLockRetry);
    }
    if (locked != 0) {
      err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return EAGAIN;
      // A file system without locks: saving unlocked beats not saving.
      return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL ? 0 : err;
    }
    // A save that held the lock meanwhile has renamed a new file into the
    // name: the lock must be on that one.
    struct stat now;
    if (::stat(target.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino) {
      lock_fd_ = fd;
      return 0;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= give_up) return EAGAIN;
  }
}

void PosixFileSystem::unlockFile() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace zarn
