/*
 * Presents an input stream as a sequence of MARC records, from ISO 2709 or MARCXML, behind the
 * RecordStream interface. Each Next call fills a StreamRecord with the record's offset, the bytes
 * since the previous record, its own bytes, and either a parsed record or a problem. The record
 * pointer points into the stream's own storage and is valid only until the next Next call. The ISO
 * stream splits and parses each record and works out its charset, and the XML stream reads 64 KiB
 * blocks until whole records are ready.
 */
#include "record_stream.h"

#include <cerrno>
#include <vector>

#include "marcxml.h"

namespace shelfkey::marc {
namespace {

void Join(std::string& warning, const std::string& more) {
  if (more.empty()) return;
  if (!warning.empty()) warning += "; ";
  warning += more;
}

class Iso2709Stream final : public RecordStream {
 public:
  Iso2709Stream(std::FILE* stream, std::string_view start, std::optional<Charset> forced)
      : splitter_(stream, start), forced_(forced) {}

  bool Next(StreamRecord& out) override {
    RawRecord raw;
    if (!splitter_.Next(raw)) return false;
    out.offset = raw.offset;
    out.gap = raw.gap;
    out.bytes = raw.bytes;
    out.warning = raw.warning;
    out.problem.clear();
    out.record = nullptr;
    // An unterminated record is still given with its bytes but no parsed record, so a caller can
    // copy it.
    if (!raw.complete) {
      out.problem = "the file ends inside this record";
      return true;
    }
    if (std::optional<std::string> problem = ParseRecord(raw.bytes, record_)) {
      out.problem = std::move(*problem);
      return true;
    }
    out.record = &record_;
    std::string charsetWarning;
    // A forced charset skips detection and its warning; otherwise DetectCharset may override a
    // leader that says MARC-8.
    out.charset = forced_ ? *forced_ : DetectCharset(record_, raw.bytes, charsetWarning);
    Join(out.warning, charsetWarning);
    return true;
  }
  std::string_view Trailing() const override { return splitter_.Trailing(); }
  int Error() const override { return splitter_.Error(); }
  Splice AddField(const StreamRecord& r, std::string_view tag, char code, std::string_view value, bool replace,
                  std::string& out) const override {
    // Field data as ISO 2709 stores it: two blank indicators, the subfield delimiter, the code,
    // then the value.
    data_.assign("  \x1F");
    data_ += code;
    data_ += value;
    return marc::AddField(r.bytes, tag, data_, replace, out);
  }

 private:
  StreamSplitter splitter_;
  std::optional<Charset> forced_;
  Record record_;  // reused, with its room
  mutable std::string data_;
};

class MarcXmlStream final : public RecordStream {
 public:
  MarcXmlStream(std::FILE* stream, std::string_view start, std::optional<Charset> forced)
      : stream_(stream), forced_(forced) {
    reader_.Feed(start, false);
  }

  bool Next(StreamRecord& out) override {
    // Tells the reader that everything before emitted_ has been given out, before any further
    // reading.
    reader_.Release(emitted_);  // the record before and its gap have been taken
    while (reader_.Ready().empty() && !ended_) Read();
    out.warning.clear();
    out.problem.clear();
    out.record = nullptr;
    out.charset = forced_ ? *forced_ : Charset::kUtf8;
    if (!reader_.Ready().empty()) {
      current_ = std::move(reader_.Ready().front());
      reader_.Ready().pop_front();
      out.offset = current_.offset;
      // The gap is whatever lies between the previous record's end and this record's start tag,
      // such as the XML prolog before the first record.
      out.gap = reader_.Text(emitted_, current_.offset);
      out.bytes = reader_.Text(current_.offset, current_.end);
      if (current_.problem.empty()) {
        out.record = &current_.record;
      } else {
        out.problem = current_.problem;
      }
      emitted_ = current_.end;
      return true;
    }
    // Given at most once, and never after a read error, which Error reports instead.
    if (!reader_.Problem().empty() && !problemGiven_ && error_ == 0) {
      // What follows the last whole record is not XML that can be read:
      // it is one unreadable stretch, to be copied as it is.
      problemGiven_ = true;
      out.offset = emitted_;
      out.gap = {};
      out.bytes = reader_.Text(emitted_, reader_.End());
      out.problem = "the XML is not well formed: " + reader_.Problem();
      emitted_ = reader_.End();
      return true;
    }
    return false;
  }
  std::string_view Trailing() const override { return reader_.Text(emitted_, reader_.End()); }
  int Error() const override { return error_; }
  Splice AddField(const StreamRecord& r, std::string_view tag, char code, std::string_view value, bool replace,
                  std::string& out) const override {
    return AddXmlField(r.bytes, current_, tag, code, value, replace, out);
  }

 private:
  // Reads and parses another block. After an error in the XML, the rest of
  // the file is only kept, so that it can be copied.
  void Read() {
    block_.resize(kBlock);
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), stream_);
    if (got == 0 && std::ferror(stream_)) {
      // When fread leaves errno at zero, the error is reported as EIO.
      error_ = errno != 0 ? errno : EIO;
      ended_ = true;
      return;
    }
    // A short block at end of file is passed to the reader as the final one.
    const bool last = got < block_.size() && std::feof(stream_);
    const std::string_view bytes(block_.data(), got);
    if (reader_.Problem().empty()) {
      reader_.Feed(bytes, last);
    } else {
      reader_.Keep(bytes);
    }
    // A zero-byte read also ends the stream, so the loop in Next cannot spin forever.
    ended_ = last || got == 0;
  }

  static constexpr std::size_t kBlock = 1 << 16;
  std::FILE* stream_;
  std::optional<Charset> forced_;
  XmlReader reader_;
  XmlRecord current_;
  std::vector<char> block_;
  std::uint64_t emitted_ = 0;  // the end of the last record given
  bool ended_ = false, problemGiven_ = false;
  int error_ = 0;
};

}  // namespace

std::unique_ptr<RecordStream> OpenIso2709(std::FILE* stream, std::string_view start, std::optional<Charset> forced) {
  return std::make_unique<Iso2709Stream>(stream, start, forced);
}

std::unique_ptr<RecordStream> OpenMarcXml(std::FILE* stream, std::string_view start, std::optional<Charset> forced) {
  return std::make_unique<MarcXmlStream>(stream, start, forced);
}

}  // namespace shelfkey::marc
