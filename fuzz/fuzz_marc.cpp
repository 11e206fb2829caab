// Any bytes as a MARC file, ISO 2709, MARCXML and MARC-in-JSON: the readers
// never read outside the bytes and account for every byte, and a record
// that takes a new field reads back as the same record with exactly that field.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "marc/charset.h"
#include "marc/heading.h"
#include "marc/iso2709.h"
#include "marc/marcjson.h"
#include "marc/marcxml.h"
#include "marc/record_stream.h"

using namespace shelfkey::marc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static TextDecoder decoder;
  Splitter splitter(bytes);
  std::size_t covered = 0;
  for (RawRecord raw; splitter.Next(raw);) {
    if (raw.offset < covered || raw.offset + raw.bytes.size() > size) std::abort();
    covered = raw.offset + raw.bytes.size();
    Record record;
    if (!ParseRecord(raw.bytes, record).ok()) continue;
    std::string warning;
    const Charset charset = DetectCharset(record, raw.bytes, warning);
    ChooseHeading(record, charset, decoder);
    std::string out;
    if (AddField(raw.bytes, "092", "  \x1F" "bX1", false, out) == Splice::kAdded) {
      Record again;
      if (!ParseRecord(out, again).ok()) std::abort();
      std::size_t added = 0;
      for (const Field& f : again.fields) added += f.tag == "092" && f.data == "  \x1F" "bX1";
      if (added != 1) std::abort();
      // A record read without a warning keeps every field, byte for byte.
      if (record.warnings.empty()) {
        if (again.fields.size() != record.fields.size() + 1) std::abort();
        std::size_t j = 0;
        for (const Field& f : again.fields) {
          if (f.tag == "092" && f.data == "  \x1F" "bX1") continue;
          if (f.tag != record.fields[j].tag || f.data != record.fields[j].data) std::abort();
          ++j;
        }
      }
    }
  }
  const XmlFile xml = ReadMarcXml(bytes);
  for (const XmlRecord& r : xml.records) {
    if (r.offset > r.end || r.end > size) std::abort();
    if (!r.problem.empty()) continue;
    ChooseHeading(r.record, Charset::kUtf8, decoder);
    std::string out;
    AddXmlField(bytes.substr(r.offset, r.end - r.offset), r, "092", 'b', "X1", true, out);
  }

  // Given in small pieces, the XML gives the same records as given whole
  // up to its first break (where expat finds a break can depend on the
  // pieces); after it, records and stretches still follow one another
  // within the bytes.
  XmlReader pieces;
  const std::size_t piece = size % 13 + 1;
  for (std::size_t at = 0; at < size || at == 0; at += piece) {
    const std::string_view part = bytes.substr(std::min(at, size), piece);
    pieces.Feed(part, at + piece >= size);  // a break is read past, as whole
  }
  if (pieces.Problem().empty() != xml.problem.empty()) std::abort();
  std::uint64_t last = 0;
  for (const XmlRecord& r : pieces.Ready()) {
    if (r.offset < last || r.offset > r.end || r.end > size) std::abort();
    last = r.end;
  }
  for (std::size_t i = 0; i < xml.records.size() && i < pieces.Ready().size(); ++i) {
    const XmlRecord& a = xml.records[i];
    const XmlRecord& b = pieces.Ready()[i];
    if (a.offset != b.offset || a.spans != b.spans || a.record.fields.size() != b.record.fields.size()) std::abort();
    if (!a.problem.empty() || !b.problem.empty()) break;
    if (a.end != b.end) std::abort();
  }
  if (xml.problem.empty() && pieces.Ready().size() != xml.records.size()) std::abort();

  // MARC-in-JSON: a record that takes a new field reads back with exactly
  // that field more.
  JsonRecord json;
  std::string error;
  if (ReadJsonRecord(bytes, 0, json, error) == JsonStatus::kRecord && json.problem.empty()) {
    if (json.end > size) std::abort();
    ChooseHeading(json.record, Charset::kUtf8, decoder);
    std::string out;
    if (AddJsonField(bytes.substr(0, json.end), json, "092", 'b', "X\"1", false, out) == Splice::kAdded) {
      JsonRecord again;
      if (ReadJsonRecord(out, 0, again, error) != JsonStatus::kRecord) std::abort();
      if (again.record.fields.size() != json.record.fields.size() + 1) std::abort();
      std::size_t added = 0;
      for (const Field& f : again.record.fields) added += f.tag == "092" && f.data == "  \x1F" "bX\"1";
      if (added != 1) std::abort();
    }
  }

  // Read as a stream, each format gives every byte of the file once.
  for (const int format : {0, 1, 2}) {
    if (size == 0) break;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) std::abort();
    {
      const auto records = format == 0   ? OpenIso2709(file, {}, std::nullopt)
                           : format == 1 ? OpenMarcXml(file, {}, std::nullopt)
                                         : OpenMarcJson(file, {}, std::nullopt);
      std::string copy;
      for (StreamRecord r; records->Next(r);) {
        if (r.offset != copy.size() + r.gap.size()) std::abort();
        copy.append(r.gap).append(r.bytes);
      }
      copy.append(records->Trailing());
      if (copy != bytes) std::abort();
    }
    std::fclose(file);
  }
  return 0;
}
