// The records of one MARC file, ISO 2709, MARCXML or MARC-in-JSON, read as a stream: each
// with its bytes in the file, the bytes before it, and its fields when it
// can be read, so that a caller can copy the file whole while it changes
// some records. Memory stays the same whatever the file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "marc/charset.h"
#include "marc/iso2709.h"

namespace shelfkey::marc {

// What a stream gives for a record. Its views stay valid until the next call
// of Next.
struct StreamRecord {
  std::uint64_t offset = 0;         // of its first byte in the file
  std::string_view gap;             // the bytes between the record before and this one
  std::string_view bytes;           // its text in the file
  const Record* record = nullptr;   // null when it cannot be read
  std::string problem;              // why it cannot be read
  std::string warning;              // oddities that cost nothing ("; " between them)
  Charset charset = Charset::kUtf8; // what its text is in
};

class RecordStream {
 public:
  virtual ~RecordStream() = default;
  // The next record; false after the last one, or when a read failed.
  virtual bool Next(StreamRecord& out) = 0;
  // The bytes after the last record, once Next has returned false.
  virtual std::string_view Trailing() const = 0;
  // The errno of a failed read, or 0.
  virtual int Error() const = 0;
  // The text of a readable record with a data field of tag added (blank
  // indicators, these subfields in this order), into out: as
  // marc::AddField does for ISO 2709.
  virtual Splice AddSubfields(const StreamRecord& r, std::string_view tag, std::span<const Subfield> subfields,
                              bool replace, std::string& out) const = 0;
  // A field of one subfield.
  Splice AddField(const StreamRecord& r, std::string_view tag, char code, std::string_view value, bool replace,
                  std::string& out) const {
    const Subfield one{code, value};
    return AddSubfields(r, tag, std::span<const Subfield>(&one, 1), replace, out);
  }
};

// The formats, told from a file's first bytes (after white space and a byte
// order mark): "<" MARCXML, "{" or "[" MARC-in-JSON, anything else ISO 2709.
enum class Format { kIso2709, kMarcXml, kMarcJson };
Format DetectFormat(std::string_view start);

// Whether a file's first bytes are UTF-16 text (a byte order mark, or "<"
// or "{" beside a zero byte), which the readers do not take: MARC is UTF-8
// or MARC-8, and a number spliced into UTF-16 would be garbage.
bool IsUtf16(std::string_view start);
std::unique_ptr<RecordStream> OpenRecords(Format format, std::FILE* stream, std::string_view start,
                                          std::optional<Charset> forced);

// start: the bytes already read from the stream, which come first. forced:
// the character set of every record, whatever the records say.
std::unique_ptr<RecordStream> OpenIso2709(std::FILE* stream, std::string_view start,
                                          std::optional<Charset> forced);
std::unique_ptr<RecordStream> OpenMarcXml(std::FILE* stream, std::string_view start,
                                          std::optional<Charset> forced);
std::unique_ptr<RecordStream> OpenMarcJson(std::FILE* stream, std::string_view start,
                                           std::optional<Charset> forced);

}  // namespace shelfkey::marc
