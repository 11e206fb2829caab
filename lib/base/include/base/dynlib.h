// Shared libraries loaded at run time (dlopen, LoadLibrary).
#pragma once

#include <cstring>
#include <string>

#include "base/status.h"

namespace shelfkey::dynlib {

using Handle = void*;

// When a library's own references to other libraries are resolved: all at
// once, so that a broken library fails to load (the engine), or each at its
// first use, so that a large library loads fast (YAZ). Windows binds at once.
enum class Binding { kNow, kLazy };

// Loads a library by path, or by bare name where the system looks for it,
// into out; kNotFound with the system's reason when it cannot be loaded
// (out is then null).
shelfkey::Status Open(const std::string& path, Handle& out, Binding binding = Binding::kNow);
// The library's export of that exact name, or null.
void* Symbol(Handle library, const char* name);
void Close(Handle library);

// An export as the function type that the caller knows it to have.
template <class Function>
Function SymbolAs(Handle library, const char* name) {
  void* address = Symbol(library, name);
  Function function;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

}  // namespace shelfkey::dynlib
