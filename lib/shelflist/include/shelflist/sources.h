// Where a shelf list's entries come from: MARC records (ISO 2709, MARCXML,
// MARC-in-JSON) and text files, read a record or a line at a time.
//
// MARC: the first of 852 $h $i (holdings), 952 $o (Koha items), 090 $a $b,
// 092 $a $b, 050 $a $b, or the field named; every occurrence of it, each
// with the record's heading (1XX, else the title) and title (245 $a).
// Text: a call number a line, or CALLNO<TAB>HEADING<TAB>TITLE (UTF-8; a
// byte-order mark before the first line is no part of it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/status.h"
#include "callnumber/call_number.h"
#include "marc/charset.h"
#include "marc/iso2709.h"
#include "shelflist/shelf_list.h"

namespace shelfkey::shelflist {

struct SourceOptions {
  std::optional<std::string> field;             // 050, 090, 082, 092, 852, 952
  std::optional<callnumber::Classification> scheme;  // else each call number's own
};

// The entries of one record: every occurrence of the first field of
// fields that the record has, or when fields is empty of options.field, or
// else of the first in the default order (852, 952, 090, 092, 050, 082 with
// its item number; only the scheme's own when options.scheme is set). When
// it gives none, why says so.
void EntriesOfRecord(const marc::Record& record, marc::Charset charset, const SourceOptions& options,
                     const std::vector<std::string>& fields, marc::TextDecoder& decoder,
                     std::vector<ShelfEntry>& out, std::string& why);

// Why a record or line gave no entry: its number (from 1) and the reason.
// kept: it gave its entry all the same, and the reason says what was mended
// (bytes that are no UTF-8 replaced, NUL bytes removed, extra columns
// ignored).
struct Skipped {
  std::uint64_t where = 0;
  std::string reason;
  bool kept = false;
};

class EntryReader {
 public:
  virtual ~EntryReader() = default;
  // The entries of the next record or line (none when it is skipped, with
  // the reason in skipped); false at the end or when a read failed.
  virtual bool Next(std::vector<ShelfEntry>& out, std::optional<Skipped>& skipped) = 0;
  // Why the last read failed, or Ok.
  virtual shelfkey::Status Error() const = 0;
  // "record" or "line": what Skipped::where counts.
  virtual const char* Unit() const = 0;
};

// Opens a file ("-": stream) and tells MARC from text by its first bytes.
shelfkey::Status OpenEntries(const std::string& name, std::FILE* stream, const SourceOptions& options,
                             std::unique_ptr<EntryReader>& out);

// Every entry of a file at once, into a shelf list held in memory.
shelfkey::Status ReadShelfList(const std::string& name, std::FILE* stream, const SourceOptions& options,
                               MemoryShelfList& out, std::vector<Skipped>* skipped = nullptr);

}  // namespace shelfkey::shelflist
