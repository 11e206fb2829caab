// The program's string table: every user-visible text, the engine's file
// name, its entry-point names and the table file names.
#pragma once

#include <span>
#include <string>

namespace cutter {

struct StringResource {
  unsigned id;
  const char* text;
};

// Every string, in the order of the resource script.
std::span<const StringResource> StringTable();

// The text of string number id, or the empty text when there is none.
std::string LoadResourceString(unsigned id);

}  // namespace cutter
