// Binding the functions of a library loaded on demand (dlopen), for the
// backends that load theirs only when a device may be there.
#pragma once

#include <dlfcn.h>

namespace zarn {

// Points *function at `name` in a library that dlopen() gave; false where
// the library lacks it.
template <typename F>
bool bindSymbol(void* library, const char* name, F* function) {
  *function = reinterpret_cast<F>(::dlsym(library, name));
  return *function != nullptr;
}

}  // namespace zarn
