// MARCXML records, read with expat as a stream of elements: each record's
// leader and fields, and where in the file its elements stand, so that a
// field can be spliced into the text without touching any other byte.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "iso2709.h"

namespace shelfkey::marc {

struct XmlRecord {
  std::uint64_t offset = 0;       // of the record's start tag
  std::uint64_t end = 0;          // just after its end tag
  std::uint64_t closeTag = 0;     // of its end tag, where fields can be added
  std::string prefix;             // the elements' namespace prefix with its colon ("marc:"), or ""
  // Where each data field's element starts and ends, in field order (control fields: 0, 0).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  Record record;                  // fields as ISO 2709 data: indicators, then $-delimited subfields
  std::deque<std::string> storage;
  std::string problem;            // why the record cannot be read (a field without a tag, say)
};

struct XmlFile {
  // A deque, so that a record's fields, which point into its own storage,
  // never move when another record is added.
  std::deque<XmlRecord> records;
  std::string problem;            // the XML is not well formed: where, and why; records before it are kept
};

XmlFile ReadMarcXml(std::string_view text);

// The text of a record with a data field of tag added as $b of code text:
// before the first data field with a greater tag, else before the record's
// end tag; with replace, in place of an existing field of that tag.
Splice AddXmlField(std::string_view text, const XmlRecord& record, std::string_view tag, char code,
                   std::string_view value, bool replace, std::string& out);

}  // namespace shelfkey::marc
