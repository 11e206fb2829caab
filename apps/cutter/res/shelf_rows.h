// The shelf-list panel's list of neighbours: its columns and how each row
// is marked, the same in both windows.
#pragma once

#include "platform/platform.h"

namespace cutter {

inline constexpr const char* kShelfColumns[] = {"", "Call Number", "Heading", "Title"};
// Widths in dialog units; the last column takes the rest.
inline constexpr int kShelfColumnWidths[] = {30, 80, 100, 0};

// The files that Open Shelf List offers, by kind: its description and its
// patterns (separated by semicolons; "*.*" is every file).
struct FileKind {
  const char* description;
  const char* patterns;
};
inline constexpr FileKind kShelfListFiles[] = {
    {"Shelf lists", "*.db;*.sqlite;*.mrc;*.marc;*.xml;*.json;*.txt;*.tsv"},
    {"All files", "*.*"},
};

inline const char* ShelfMarkText(platform::ShelfRow::Mark mark) {
  switch (mark) {
    case platform::ShelfRow::Mark::kProposal:
      return "new";
    case platform::ShelfRow::Mark::kTaken:
      return "taken";
    case platform::ShelfRow::Mark::kAuthor:
      return "author";
    case platform::ShelfRow::Mark::kShelf:
      break;
  }
  return "";
}

}  // namespace cutter
