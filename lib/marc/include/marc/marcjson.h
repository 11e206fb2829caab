// MARC-in-JSON records: {"leader": "...", "fields": [{"001": "..."},
// {"245": {"ind1": "1", "ind2": "0", "subfields": [{"a": "..."}]}}]}, one
// object per record; a file holds one record, an array of records, or
// records one after another. Each record is read with where its field
// elements stand, so that a field can be spliced into the text without
// touching any other byte.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marc/iso2709.h"

namespace shelfkey::marc {

struct JsonRecord {
  std::uint64_t offset = 0;    // of the record's opening brace
  std::uint64_t end = 0;       // just after its closing brace
  Record record;               // fields as ISO 2709 data: indicators, then delimited subfields
  std::deque<std::string> storage;
  // Where each field's element starts and ends in the fields array, in field order.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  std::uint64_t fieldsOpen = 0;  // just after the fields array's "[" (0: there is none)
  std::string problem;           // why the record cannot be read as MARC (the JSON itself is sound)
  std::string warning;
};

enum class JsonStatus { kRecord, kNeedMore, kBroken };

// Reads the record object at the start of text, whose first byte stands at
// offset base in the file. kNeedMore: text ends inside it (more bytes may
// complete it); kBroken: it is not JSON, and error says where and why.
JsonStatus ReadJsonRecord(std::string_view text, std::uint64_t base, JsonRecord& out, std::string& error);

// The text of a record (recordText: its bytes from its opening brace through
// its closing one) with a data field of tag added, value in subfield code:
// before the first data field with a greater tag, else after the last
// field; with replace, in place of an existing field of that tag.
Splice AddJsonField(std::string_view recordText, const JsonRecord& record, std::string_view tag,
                   std::span<const Subfield> subfields, bool replace, std::string& out);
// A field of one subfield.
inline Splice AddJsonField(std::string_view recordText, const JsonRecord& record, std::string_view tag, char code,
                   std::string_view value, bool replace, std::string& out) {
  const Subfield one{code, value};
  return AddJsonField(recordText, record, tag, std::span<const Subfield>(&one, 1), replace, out);
}

}  // namespace shelfkey::marc
