#include "base/dynlib.h"

#include <windows.h>

#include "base/wide.h"

namespace shelfkey::dynlib {

Handle Open(const std::string& path, std::string* error, Binding) {
  HMODULE library = LoadLibraryW(Widen(path).c_str());
  if (library == nullptr && error != nullptr) *error = "cannot be loaded (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<Handle>(library);
}

void* Symbol(Handle library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Close(Handle library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace shelfkey::dynlib
