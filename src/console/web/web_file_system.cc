#include "console/web/web_file_system.h"

#include <emscripten.h>

#include <algorithm>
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
// Not async: the note is on its way to the storage before the program goes
// on, before any pause in which the tab could close.
EM_JS(void, zarn_web_keep_note, (const char* name, const unsigned char* data, int size),
      { ZarnWeb.keepNote(UTF8ToString(name), HEAPU8.subarray(data, data + size)); });
// Each note as its length (four bytes, little-endian), then its bytes.
EM_ASYNC_JS(int, zarn_web_take_notes, (const char* name, unsigned char** data, int* size), {
  const notes = await ZarnWeb.takeNotes(UTF8ToString(name));
  const total = notes.reduce((sum, n) => sum + 4 + n.length, 0);
  const ptr = _malloc(Math.max(total, 1));
  let at = ptr;
  for (const n of notes) {
    for (let i = 0; i < 4; ++i) HEAPU8[at++] = (n.length >>> (8 * i)) & 0xFF;
    HEAPU8.set(n, at);
    at += n.length;
  }
  HEAPU32[data >> 2] = ptr;
  HEAP32[size >> 2] = total;
  return notes.length;
});
// clang-format on

}  // namespace

int WebFileSystem::readFile(const std::string& name, size_t offset, size_t limit,
                            std::string* contents) {
  contents->clear();
  unsigned char* data = nullptr;
  int size = 0;
  // A range past the end is cut short, not refused: of a 10-byte file, offset 8 with limit 5 gives
  // the last 2 bytes, and offset 12 gives an empty string and 0.
  int err = errnoOf(zarn_web_read_file(name.c_str(), static_cast<double>(offset),
                                       static_cast<double>(limit), &data, &size));
  // The page allocates `data` only when it answers 0, so there is nothing to free here.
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

void WebFileSystem::keepNote(const std::string& name, std::string_view note) {
  zarn_web_keep_note(name.c_str(), reinterpret_cast<const unsigned char*>(note.data()),
                     static_cast<int>(note.size()));
}

std::vector<std::string> WebFileSystem::takeNotes(const std::string& name) {
  unsigned char* data = nullptr;
  int size = 0;
  const int count = zarn_web_take_notes(name.c_str(), &data, &size);
  std::vector<std::string> notes;
  size_t at = 0;
  for (int i = 0; i < count && at + 4 <= static_cast<size_t>(size); ++i) {
    size_t length = 0;
    for (int b = 0; b < 4; ++b) length |= static_cast<size_t>(data[at + b]) << (8 * b);
    at += 4;
    length = std::min(length, static_cast<size_t>(size) - at);
    notes.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  std::free(data);
  return notes;
}

}  // namespace zarn
