/*
 * Turns an input file of call numbers into shelf entries. OpenEntries reads the first bytes to
 * tell MARC (ISO 2709, MARCXML, MARC-in-JSON) from tab-separated text, then wraps the matching
 * reader together with the open file. MARC records go through EntriesOfRecord, which chooses a
 * heading, then the first call-number tag in kFields order that the record has, and makes an entry
 * of each field with that tag. Text lines are split at tabs into call number, heading and title.
 * Each call to Next gives the entries of one record or line plus an optional Skipped note; read
 * errors show only afterwards, through Error(). ReadShelfList drains such a reader into a
 * MemoryShelfList.
 */
#include "shelflist/sources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "marc/charset.h"
#include "text/utf8.h"
#include "marc/heading.h"
#include "marc/record_stream.h"

namespace shelfkey::shelflist {
namespace {

// Lines of a stream, a block at a time, after the bytes already read;
// without their line ends ("\n", "\r\n").
class BlockLines {
 public:
  // The bytes already read to detect the format begin the buffer, so none of them is lost to the
  // lines.
  BlockLines(std::FILE* file, std::string start) : file_(file), buffer_(std::move(start)) {}

  // The view points into buffer_ and holds only until the next call, which may erase or reallocate
  // it. At end of file a last line without '\n' is still given, then false: for "a\r\nb" that is
  // "a", "b", false.
  bool Next(std::string_view& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', pos_);
      if (end != std::string::npos || eof_) {
        if (end == std::string::npos && pos_ >= buffer_.size()) return false;
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        line = std::string_view(buffer_).substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = stop + 1;
        return true;
      }
      // Lines already handed out are dropped before reading on, so the buffer holds only the
      // unfinished line plus the new block.
      buffer_.erase(0, pos_);
      pos_ = 0;
      char block[65536];
      const std::size_t got = std::fread(block, 1, sizeof block, file_);
      // A short read that still got bytes is not yet the end; only a read of 0 sets eof_, and the
      // loop then hands out what remains. A read error ends the lines too, recorded as EIO where
      // errno is 0.
      if (got == 0) {
        if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
        eof_ = true;
      }
      buffer_.append(block, got);
    }
  }
  int Error() const { return error_; }

 private:
  std::FILE* file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

// Where a field's call number is: the class subfield, and the rest.
struct CallNumberField {
  const char* tag;
  char classCode;
  char itemCode;  // 0: the class subfield holds it whole
  std::optional<callnumber::Classification> scheme;  // none: either
};
// Tried in this order unless a field is named: the library's own copies
// first, then the local call numbers, then the national ones. Fields of the
// other scheme are passed over when the scheme is known, and an 082 counts
// only with its item number ($b): alone it is a class, no call number.
constexpr CallNumberField kFields[] = {
    {"852", 'h', 'i', std::nullopt},
    {"952", 'o', 0, std::nullopt},
    {"090", 'a', 'b', callnumber::Classification::kLc},
    {"092", 'a', 'b', callnumber::Classification::kDewey},
    {"050", 'a', 'b', callnumber::Classification::kLc},
    {"082", 'a', 'b', callnumber::Classification::kDewey},
};

// The text without the spaces and tabs around it, within s.
std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The scheme comes from options when one is set, otherwise it is detected from the text; with
// neither, the text is refused. MakeEntry's own message is kept behind the quoted text.
shelfkey::Status Entry(std::string_view text, const std::optional<std::string>& classPart, const SourceOptions& options,
                       std::string_view heading, std::string_view title, bool titleWithArticle, ShelfEntry& out) {
  const std::optional<callnumber::Classification> scheme =
      options.scheme ? options.scheme : callnumber::DetectClassification(text);
  if (!scheme) return shelfkey::Status::InvalidArgument("'" + std::string(text) + "' is no call number");
  if (shelfkey::Status made =
          MakeEntry(text, *scheme, heading, title, out,
                    classPart ? std::optional<std::string_view>(*classPart) : std::nullopt, titleWithArticle);
      !made.ok()) {
    return shelfkey::Status::InvalidArgument("'" + std::string(text) + "' is no call number: " + made.message());
  }
  return shelfkey::Status::Ok();
}

}  // namespace

// out and why are cleared first, then out gets one entry for each usable field of the chosen tag.
// why can be set even when out is not empty: it keeps the latest failure.
void EntriesOfRecord(const marc::Record& record, marc::Charset charset, const SourceOptions& options,
                     const std::vector<std::string>& fields, marc::TextDecoder& decoder,
                     std::vector<ShelfEntry>& out, std::string& why) {
  out.clear();
  why.clear();
  const marc::Heading heading = marc::ChooseHeading(record, charset, decoder);
  if (heading.text.empty() && heading.title.empty()) {
    // A holdings record, say: a call number of no work that can be told.
    why = "the record has no heading or title (1XX, 130, 245) to tell its work by";
    return;
  }
  const CallNumberField* field = nullptr;
  // Once a field is named, either by the list or by options.field, an 082 without $b is accepted.
  const bool named = !fields.empty() || options.field;
  auto isClassAlone = [&](const marc::Field& f) {
    return !named && f.tag == std::string_view("082") && !f.Subfield('b');
  };
  for (std::size_t i = 0; i < std::size(kFields) && field == nullptr; ++i) {
    const CallNumberField& f = kFields[i];
    // The list of tags decides first, then options.field, then the scheme match. The first kFields
    // tag present in the record wins, and only that tag's fields are read. Example: a record with
    // 050 and an 082 that has $b, with no scheme set, gives the 050 alone.
    const bool wanted = !fields.empty() ? std::find(fields.begin(), fields.end(), f.tag) != fields.end()
                        : options.field ? *options.field == f.tag
                                        : !f.scheme || !options.scheme || *f.scheme == *options.scheme;
    for (std::size_t k = 0; wanted && k < record.fields.size() && field == nullptr; ++k) {
      if (record.fields[k].tag == f.tag && !isClassAlone(record.fields[k])) field = &f;
    }
  }
  if (field == nullptr) {
    why = options.field ? "the record has no " + *options.field
                        : std::string("the record has no call number (852, 952, 090, 092, 050, 082 with $b)");
    return;
  }
  for (const marc::Field& f : record.fields) {
    if (f.tag != field->tag || isClassAlone(f)) continue;
    const auto cls = f.Subfield(field->classCode);
    // A field of the chosen tag that lacks its class subfield is passed over silently; only when
    // nothing at all comes of the tag does the closing check give a reason.
    if (!cls) continue;
    std::size_t invalid = 0;
    // invalid counts the bytes replaced while decoding; it is not reported here.
    const std::string classText(Trim(decoder.ToUtf8(*cls, charset, invalid)));
    std::string text = classText;
    std::optional<std::string> classPart;
    if (field->itemCode != 0) {
      // The class subfield alone is kept apart from the item parts. For a tag with itemCode 0 it
      // stays unset and only the whole text is passed on.
      classPart = classText;
      // Every item subfield, joined: $i .J38 $i S55 2010.
      for (const std::string_view item : f.Subfields(field->itemCode)) {
        const std::string utf8 = decoder.ToUtf8(item, charset, invalid);
        const std::string_view part = Trim(utf8);
        // Empty items add no space: $h PS3563 $i .J38 $i S55 2010 gives "PS3563 .J38 S55 2010".
        if (!part.empty()) (text += ' ') += part;
      }
    }
    ShelfEntry e;
    if (shelfkey::Status made = Entry(text, classPart, options, heading.text, heading.title, false, e); !made.ok()) {
      why = std::string(field->tag) + " " + made.message();
      // One bad field does not stop the others; why keeps the tag and message of the latest
      // failure.
      continue;
    }
    out.push_back(std::move(e));
  }
  if (out.empty() && why.empty()) why = std::string(field->tag) + " has no call number in it";
}

namespace {

class MarcEntries final : public EntryReader {
 public:
  MarcEntries(std::unique_ptr<marc::RecordStream> records, SourceOptions options)
      : records_(std::move(records)), options_(std::move(options)) {}

  // Each call takes exactly one record and returns true, with out empty and skipped set, when the
  // record cannot be read or gives no entry. It returns false once the stream ends; Error() then
  // tells an error apart from a clean end.
  bool Next(std::vector<ShelfEntry>& out, std::optional<Skipped>& skipped) override {
    out.clear();
    skipped.reset();
    marc::StreamRecord r;
    if (!records_->Next(r)) return false;
    // Unreadable records are counted too, so the numbers in Skipped match the records' places in
    // the input.
    ++number_;
    if (r.record == nullptr) {
      skipped = Skipped{number_, "the record cannot be read: " + r.problem};
      return true;
    }
    std::string why;
    // An empty list of tags, so only options.field can name one.
    EntriesOfRecord(*r.record, r.charset, options_, {}, decoder_, out, why);
    if (out.empty()) skipped = Skipped{number_, why};
    return true;
  }

  shelfkey::Status Error() const override {
    if (records_->Error() == 0) return shelfkey::Status::Ok();
    return shelfkey::Status::IoError(std::string("cannot read the records: ") + std::strerror(records_->Error()))
        .WithSystemError(records_->Error());
  }
  const char* Unit() const override { return "record"; }

 private:
  std::unique_ptr<marc::RecordStream> records_;
  SourceOptions options_;
  marc::TextDecoder decoder_;
  std::uint64_t number_ = 0;
};

class TextEntries final : public EntryReader {
 public:
  TextEntries(std::FILE* file, std::string start, SourceOptions options)
      : lines_(file, std::move(start)), options_(std::move(options)) {}

  // One call passes over blank lines and stops at the first other line, giving its entry or the
  // reason it was skipped. A line that needed mending still gives its entry, with the notes in a
  // Skipped built with true.
  bool Next(std::vector<ShelfEntry>& out, std::optional<Skipped>& skipped) override {
    out.clear();
    skipped.reset();
    std::string_view raw;
    while (lines_.Next(raw)) {
      ++number_;
      // A byte-order mark is taken off the first line only.
      if (number_ == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);  // a byte-order mark
      // Text as it is stored: UTF-8, without NUL bytes.
      std::size_t replaced = 0, nuls = 0;
      // The view may point into mended_, which the next line overwrites.
      const std::string_view line = Mended(raw, replaced, nuls);
      const std::size_t tab = line.find('\t');
      // The columns are call number, heading and title, split by tabs. A line of spaces that holds
      // a tab is not passed over as blank.
      const std::string_view text = Trim(line.substr(0, tab));
      if (text.empty() && tab == std::string_view::npos) continue;  // a blank line
      std::string_view heading, title;
      std::size_t extra = 0;
      if (tab != std::string_view::npos) {
        const std::string_view rest = line.substr(tab + 1);
        const std::size_t second = rest.find('\t');
        heading = Trim(rest.substr(0, second));
        if (second != std::string_view::npos) {
          const std::string_view after = rest.substr(second + 1);
          const std::size_t third = after.find('\t');
          title = Trim(after.substr(0, third));
          // Each tab after the title starts one more ignored column: for
          // "QA76\tSmith\tTitle\tx\ty", after is "Title\tx\ty", which holds 2 tabs, so 2 columns
          // are reported.
          if (third != std::string_view::npos) extra = static_cast<std::size_t>(std::count(after.begin(), after.end(), '\t'));
        }
      }
      ShelfEntry e;
      if (shelfkey::Status made = Entry(text, std::nullopt, options_, heading, title, true, e); !made.ok()) {
        skipped = Skipped{number_, made.message()};
        return true;
      }
      out.push_back(std::move(e));
      std::string mended;
      auto say = [&](std::string what) { mended += (mended.empty() ? "" : "; ") + what; };
      if (replaced > 0) {
        say(std::to_string(replaced) + (replaced == 1 ? " byte that is" : " bytes that are") +
            " no UTF-8 replaced by U+FFFD");
      }
      if (nuls > 0) say(std::to_string(nuls) + (nuls == 1 ? " NUL byte removed" : " NUL bytes removed"));
      if (extra > 0) say(std::to_string(extra) + (extra == 1 ? " column" : " columns") + " after the title ignored");
      // These notes go with an entry that is still returned.
      if (!mended.empty()) skipped = Skipped{number_, mended, true};
      return true;
    }
    return false;
  }

  shelfkey::Status Error() const override {
    if (lines_.Error() == 0) return shelfkey::Status::Ok();
    return shelfkey::Status::IoError(std::string("cannot read the lines: ") + std::strerror(lines_.Error()))
        .WithSystemError(lines_.Error());
  }
  const char* Unit() const override { return "line"; }

 private:
  // The line with every byte that is no UTF-8 replaced by U+FFFD and NUL
  // bytes removed; the line itself where it needs neither (nearly always).
  std::string_view Mended(std::string_view line, std::size_t& replaced, std::size_t& nuls) {
    bool plain = true;
    // ASCII without NUL, the usual case, comes back as it is, with no copy.
    for (char c : line) plain = plain && c != '\0' && static_cast<unsigned char>(c) < 0x80;
    if (plain) return line;
    mended_.clear();
    for (std::size_t at = 0; at < line.size();) {
      char32_t code = 0;
      // A length of 0 counts as no valid sequence at this byte: one U+FFFD is written and the scan
      // goes on at the next byte, so every such byte is counted.
      const std::size_t length = shelfkey::text::NextCodePoint(line.substr(at), code);
      if (length == 0) {
        mended_ += "\xEF\xBF\xBD";
        ++replaced;
        ++at;
      } else if (code == 0) {
        ++nuls;
        ++at;
      } else {
        mended_.append(line.substr(at, length));
        at += length;
      }
    }
    return mended_;
  }

  std::string mended_;
  BlockLines lines_;
  SourceOptions options_;
  std::uint64_t number_ = 0;
};

// A reader together with the input file that it reads, which it keeps open.
class ReaderWithItsFile final : public EntryReader {
 public:
  // file_ is declared before reader_, so reader_ is destroyed first, while the file it reads is
  // still open.
  ReaderWithItsFile(shelfkey::files::InputFile file, std::unique_ptr<EntryReader> reader)
      : file_(std::move(file)), reader_(std::move(reader)) {}
  bool Next(std::vector<ShelfEntry>& out, std::optional<Skipped>& skipped) override {
    return reader_->Next(out, skipped);
  }
  shelfkey::Status Error() const override { return reader_->Error(); }
  const char* Unit() const override { return reader_->Unit(); }

 private:
  shelfkey::files::InputFile file_;
  std::unique_ptr<EntryReader> reader_;
};

}  // namespace

shelfkey::Status OpenEntries(const std::string& name, std::FILE* stream, const SourceOptions& options,
                             std::unique_ptr<EntryReader>& out) {
  shelfkey::files::InputFile file;
  if (shelfkey::Status opened = file.Open(name, stream); !opened.ok()) return opened;
  // Up to 4096 bytes are read for detection; a shorter file gives a shorter start. Where ferror is
  // set but errno is 0, EIO is reported.
  std::string start(4096, '\0');
  start.resize(std::fread(start.data(), 1, start.size(), file.get()));
  if (std::ferror(file.get())) {
    const int error = errno != 0 ? errno : EIO;
    return shelfkey::Status::IoError("cannot read '" + name + "': " + std::strerror(error)).WithSystemError(error);
  }
  // UTF-16 is refused before any format detection.
  if (marc::IsUtf16(start)) {
    return shelfkey::Status::Damaged("'" + name + "' is UTF-16 text, which is not read: convert it to UTF-8 first");
  }
  // MARC: ISO 2709 has its terminators among its first bytes; MARCXML and
  // MARC-in-JSON say what they are at once. Anything else is text.
  const marc::Format format = marc::DetectFormat(start);
  // Any format other than ISO 2709 is trusted at once. An ISO 2709 guess also needs one of the two
  // terminator bytes within the bytes read, otherwise the input is taken as text.
  const bool isMarc = format != marc::Format::kIso2709 ||
                      start.find_first_of(std::string_view("\x1D\x1E", 2)) != std::string::npos;
  std::unique_ptr<EntryReader> reader;
  if (isMarc) {
    reader = std::make_unique<MarcEntries>(marc::OpenRecords(format, file.get(), start, std::nullopt), options);
  } else {
    // start becomes the head of BlockLines' buffer, so the first line begins at the file's first
    // byte.
    reader = std::make_unique<TextEntries>(file.get(), std::move(start), options);
  }
  out = std::make_unique<ReaderWithItsFile>(std::move(file), std::move(reader));
  return shelfkey::Status::Ok();
}

// Entries are added as they arrive, and notes are collected only when skipped is given. The
// reader's Error() comes last, so a read error can be returned after out already holds entries; a
// failure to open returns at once with out untouched.
shelfkey::Status ReadShelfList(const std::string& name, std::FILE* stream, const SourceOptions& options,
                               MemoryShelfList& out, std::vector<Skipped>* skipped) {
  std::unique_ptr<EntryReader> reader;
  if (shelfkey::Status opened = OpenEntries(name, stream, options, reader); !opened.ok()) return opened;
  std::vector<ShelfEntry> entries;
  std::optional<Skipped> why;
  while (reader->Next(entries, why)) {
    for (ShelfEntry& e : entries) out.Add(std::move(e));
    // Notes about mended lines are collected here as well, beside those of skipped ones.
    if (why && skipped != nullptr) skipped->push_back(*why);
  }
  return reader->Error();
}

}  // namespace shelfkey::shelflist
