#include "console/web/web_file_system.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdlib>

namespace zarn {
namespace {

// What the page answers.
enum class PageFileError { Done = 0, Missing = 1, Busy = 4 };

int errnoOf(int page_error) {
  switch (static_cast<PageFileError>(page_error)) {
    case PageFileError::Done:
      return 0;
    case PageFileError::Missing:
      return ENOENT;
    case PageFileError::Busy:
      return EAGAIN;
    default:
      return EIO;
  }
}

// clang-format off
EM_ASYNC_JS(int, zarn_web_read_file, (const char* name, double offset, double limit,
                                     unsigned char** data, int* size), {
  const bytes = await ZarnWeb.readFile(UTF8ToString(name));
  if (!bytes) return 1;
  const part = bytes.subarray(Math.min(offset, bytes.length), Math.min(offset + limit, bytes.length));
  const ptr = _malloc(Math.max(part.length, 1));
  HEAPU8.set(part, ptr);
  HEAPU32[data >> 2] = ptr;
  HEAP32[size >> 2] = part.length;
  return 0;
});
// The page copies the bytes before its first pause.
EM_ASYNC_JS(int, zarn_web_write_file, (const char* name, const unsigned char* data, int size), {
  return await ZarnWeb.writeFile(UTF8ToString(name), HEAPU8.subarray(data, data + size));
});
EM_ASYNC_JS(int, zarn_web_lock_file, (const char* name),
            { return await ZarnWeb.lockFile(UTF8ToString(name)); });
EM_JS(void, zarn_web_unlock_file, (), { ZarnWeb.unlockFile(); });
// clang-format on

}  // namespace

int WebFileSystem::readFile(const std::string& name, size_t offset, size_t limit,
                            std::string* contents) {
  contents->clear();
  unsigned char* data = nullptr;
  int size = 0;
  int err = errnoOf(zarn_web_read_file(name.c_str(), static_cast<double>(offset),
                                       static_cast<double>(limit), &data, &size));
  if (err != 0) return err;
  contents->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  std::free(data);
  return 0;
}

int WebFileSystem::replaceFile(const std::string& name, std::string_view contents) {
  return errnoOf(zarn_web_write_file(name.c_str(),
                                     reinterpret_cast<const unsigned char*>(contents.data()),
                                     static_cast<int>(contents.size())));
}

int WebFileSystem::lockFile(const std::string& name) {
  return errnoOf(zarn_web_lock_file(name.c_str()));
}

void WebFileSystem::unlockFile() { zarn_web_unlock_file(); }

}  // namespace zarn
