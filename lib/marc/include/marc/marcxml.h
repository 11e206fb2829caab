// MARCXML records, read with expat as a stream of elements: each record's
// leader and fields, and where in the file its elements stand, so that a
// field can be spliced into the text without touching any other byte.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "marc/iso2709.h"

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

// Reads MARCXML a piece at a time with expat and keeps the bytes that it
// has been given from the first that has not been released, so that
// records' text can be copied as it stands.
class XmlReader {
 public:
  XmlReader();
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Parses the next bytes of the file (final: the last of them). Where the
  // XML is not well formed, the stretch from the last whole record to the
  // next record's start tag becomes a record with a problem (where and why)
  // and reading goes on from there; so does a record whose end tag is
  // missing, and a record longer than kMaxRecordText. What is held stays
  // within a few megabytes whatever the bytes. False once any such problem
  // has been met (Problem: the first).
  bool Feed(std::string_view bytes, bool final);
  const std::string& Problem() const { return problem_; }
  // Records read whole, and stretches that are none, in file order, for the
  // caller to take.
  std::deque<XmlRecord>& Ready() { return ready_; }
  // The bytes given from offset from (not released) to offset to.
  std::string_view Text(std::uint64_t from, std::uint64_t to) const;
  std::uint64_t End() const { return base_ + buffer_.size(); }
  // Lets the bytes before offset upTo go (once they are half of what is held).
  void Release(std::uint64_t upTo);

  static constexpr std::uint64_t kMaxRecordText = std::uint64_t{16} << 20;
  static constexpr std::uint64_t kMaxStretch = std::uint64_t{1} << 20;

 private:
  class Handler;
  // Stretches: bytes that are no record, passed on with the reason.
  void PushStretch(std::uint64_t from, std::uint64_t to, const std::string& problem);
  void EndSkipping(std::uint64_t at);
  void Broken(std::string problem, std::uint64_t at);
  bool Resume(bool final);
  static bool OnlyEndTags(std::string_view text);
  static constexpr std::uint64_t kKeep = 64;  // held back: a start tag may be cut there

  std::unique_ptr<Handler> handler_;
  std::string buffer_;
  std::uint64_t base_ = 0;  // the offset of buffer_[0]
  std::int64_t linesBefore_ = 0;  // line ends before base_
  std::deque<XmlRecord> ready_;
  std::string problem_;
  std::string opening_;       // the file up to the root element's start tag, as written
  std::string recordPrefix_;  // the records' namespace prefix ("marc:")
  bool sawRecord_ = false;
  std::uint64_t lastEnd_ = 0;  // the end of the last record or stretch given
  bool broken_ = false;        // between an error and the next record's start
  std::string brokenProblem_;
  std::uint64_t brokenAt_ = 0;
  std::string skipping_;  // why the text up to the next record is passed on
};

// A whole MARCXML text at once.
struct XmlFile {
  // A deque, so that a record's fields, which point into its own storage,
  // never move when another record is added.
  std::deque<XmlRecord> records;
  std::string problem;            // the XML is not well formed: where, and why; records before it are kept
};
XmlFile ReadMarcXml(std::string_view text);

// The text of a record (recordText: its bytes in the file, from its start
// tag through its end tag) with a data field of tag added as $b of code
// text: before the first data field with a greater tag, else before the
// record's end tag; with replace, in place of an existing field of that tag.
Splice AddXmlField(std::string_view recordText, const XmlRecord& record, std::string_view tag,
                   std::span<const Subfield> subfields, bool replace, std::string& out);
// A field of one subfield.
inline Splice AddXmlField(std::string_view recordText, const XmlRecord& record, std::string_view tag, char code,
                   std::string_view value, bool replace, std::string& out) {
  const Subfield one{code, value};
  return AddXmlField(recordText, record, tag, std::span<const Subfield>(&one, 1), replace, out);
}

}  // namespace shelfkey::marc
