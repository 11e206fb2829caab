// The steps that every heading goes through, whatever it came from (an
// argument, a line, a column, a MARC record): the preparation, which turns
// its text into the engine's bytes, and the computation, which gives its
// filing key and, with a table, its Cutter number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "callnumber/call_number.h"
#include "shelfkey/cutter_number.h"
#include "shelfkey/decoded_table.h"
#include "text/engine_text.h"
#include "shelfkey/filing_key.h"

namespace shelfkey::catalog {

// How a heading's bytes are to be read: UTF-8; ANSEL, the engine's own
// bytes; Latin-1 (ISO 8859-1), read as the characters it stands for.
enum class Encoding { kUtf8, kAnsel, kLatin1 };

// The ways of Cuttering: the two four-figure tables, which a library
// supplies as index files, and the LC table, built into the engine.
enum class CutterTable { kCutter, kSanborn, kLc };

// The four-figure table that a Cutter table is; nothing for LC.
std::optional<Table> FourFigureTable(CutterTable table);

// The classification whose call numbers a table's Cutters go into: the LC
// table's into LC's, the four-figure tables' author marks into Dewey's.
callnumber::Classification ClassificationOf(CutterTable table);

// Whether n bytes of text are all ASCII (the same in every encoding).
bool IsAscii(const char* text, std::size_t n);

class HeadingComputer {
 public:
  // table: the four-figure table's entries, or null for filing keys only
  // (LC needs none).
  HeadingComputer(Encoding encoding, const DecodedTable* table, CutterTable cutterTable)
      : encoding_(encoding), table_(table), cutterTable_(cutterTable) {}
  // A four-figure table by the engine's name for it.
  HeadingComputer(Encoding encoding, const DecodedTable* table, Table which)
      : HeadingComputer(encoding, table, which == Table::Cut4Fig ? CutterTable::kCutter : CutterTable::kSanborn) {}

  struct Result {
    const char* key;  // the filing key; for LC, the LC filing form
    std::size_t keyLength;
    const char* cutter;  // empty without a table; for LC, ".S23" (empty when nothing files)
    std::size_t cutterLength;
    std::size_t invalid;  // malformed UTF-8 sequences, left out
    bool fileable;        // the heading gave its key characters of its own (the engine's answer)
  };

  // heading: length bytes followed by a zero. The result's texts stay valid
  // until the next call.
  Result Compute(const char* heading, std::size_t length);

 private:
  Encoding encoding_;
  const DecodedTable* table_;
  CutterTable cutterTable_;
  FilingKey key_;
  std::string lcForm_, lcCutter_, latin1_;
  char cutter_[kCs4FigResultSize] = "";
  shelfkey::text::EngineText converted_;
};

}  // namespace shelfkey::catalog
