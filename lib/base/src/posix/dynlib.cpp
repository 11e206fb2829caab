/*
 * Loads shared libraries with dlopen, binding each symbol at first use or all at once and keeping
 * them out of the global namespace; Symbol and Close accept a null handle and then return null or
 * do nothing.
 */
#include "base/dynlib.h"

#include <dlfcn.h>

namespace shelfkey::dynlib {

shelfkey::Status Open(const std::string& path, Handle& out, Binding binding) {
  out = dlopen(path.c_str(), (binding == Binding::kLazy ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL);
  if (out != nullptr) return shelfkey::Status::Ok();
  // The loader's own message is preferred; the path-based text is used only when dlerror has none.
  const char* why = dlerror();
  return shelfkey::Status::NotFound(why != nullptr ? why : path + " cannot be loaded");
}

void* Symbol(Handle library, const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }

void Close(Handle library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace shelfkey::dynlib
