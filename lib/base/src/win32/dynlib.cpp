/*
 * Loads libraries through LoadLibraryW with the UTF-8 path widened; the binding mode is ignored,
 * and a failure reports only the system's error number, without the path.
 */
#include "base/dynlib.h"

#include <windows.h>

#include "base/wide.h"

namespace shelfkey::dynlib {

shelfkey::Status Open(const std::string& path, Handle& out, Binding) {
  out = reinterpret_cast<Handle>(LoadLibraryW(Widen(path).c_str()));
  if (out != nullptr) return shelfkey::Status::Ok();
  return shelfkey::Status::NotFound("cannot be loaded (error " + std::to_string(GetLastError()) + ")");
}

void* Symbol(Handle library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Close(Handle library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace shelfkey::dynlib
