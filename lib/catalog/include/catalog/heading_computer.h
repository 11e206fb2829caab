// The steps that every heading goes through, whatever it came from (an
// argument, a line, a column, a MARC record): the preparation, which turns
// its text into the engine's bytes, and the computation, which gives its
// filing key and, with a table, its Cutter number.
#pragma once

#include <cstddef>

#include "shelfkey/cutter_number.h"
#include "shelfkey/decoded_table.h"
#include "text/engine_text.h"
#include "shelfkey/filing_key.h"

namespace shelfkey::catalog {

enum class Encoding { kUtf8, kAnsel, kLatin1 };

// Whether n bytes of text are all ASCII (the same in every encoding).
bool IsAscii(const char* text, std::size_t n);

class HeadingComputer {
 public:
  // table may be null: filing keys only.
  HeadingComputer(Encoding encoding, const DecodedTable* table, Table which)
      : encoding_(encoding), table_(table), which_(which) {}

  struct Result {
    const char* key;
    std::size_t keyLength;
    const char* cutter;  // empty without a table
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
  Table which_;
  FilingKey key_;
  char cutter_[kCs4FigResultSize] = "";
  cutter::text::EngineText converted_;
};

}  // namespace shelfkey::catalog
