#include "base/dynlib.h"

#include <dlfcn.h>

namespace shelfkey::dynlib {

Handle Open(const std::string& path, std::string* error, Binding binding) {
  Handle library = dlopen(path.c_str(), (binding == Binding::kLazy ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "cannot be loaded";
  }
  return library;
}

void* Symbol(Handle library, const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }

void Close(Handle library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace shelfkey::dynlib
