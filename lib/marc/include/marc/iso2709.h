// ISO 2709 (MARC 21 transmission format) records as they stand in a file:
// found by their record terminator, read through their leader and directory,
// and never trusted further than their bytes go.
#pragma once


#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace shelfkey::marc {

inline constexpr char kRecordTerminator = '\x1D';
inline constexpr char kFieldTerminator = '\x1E';
inline constexpr char kSubfieldDelimiter = '\x1F';
inline constexpr std::size_t kLeaderSize = 24;

// One record's bytes in a file.
struct RawRecord {
  std::string_view gap;       // the stray bytes between the record before and this one
  std::uint64_t offset = 0;   // of its first byte
  std::string_view bytes;     // through its terminator, or to the end of a file cut short
  std::string warning;        // an oddity that costs nothing, such as a wrong length in the leader
  bool complete = true;       // false: the file ends before its terminator
  // Why these bytes are no record at all (a long run of stray bytes, no
  // terminator within kMaxRecord bytes): they are an unreadable stretch, to
  // be copied through as they are.
  std::string problem;
};

// The most bytes that a stream holds for one record while it looks for its
// terminator: far more than the format's 99,999, since real files hold
// records of over a megabyte that read well. A longer run is passed on in
// pieces of this size.
inline constexpr std::size_t kMaxRecord = std::size_t{16} << 20;
// The most stray bytes (NUL, line ends) held between two records.
inline constexpr std::size_t kMaxStray = 1 << 20;

// Splits a file's bytes into records on the record terminator, so that a
// wrong length in a leader, a record over 99,999 bytes or stray bytes
// between records (line ends, ^Z, NUL) cost at most one record.
class Splitter {
 public:
  explicit Splitter(std::string_view data) : data_(data) {}
  bool Next(RawRecord& out);
  // The stray bytes after the last record, once Next has returned false.
  std::string_view Trailing() const { return trailing_; }

 private:
  std::string_view data_;
  std::string_view trailing_;
  std::size_t pos_ = 0;
};

// The same over an open stream, read a block at a time, so that memory stays
// the same whatever the file's size (a few megabytes at most, whatever the
// bytes are): a record's bytes (and its gap) are valid until the next call
// of Next.
class StreamSplitter {
 public:
  // start: bytes already read from the stream, which come first.
  StreamSplitter(std::FILE* stream, std::string_view start);
  bool Next(RawRecord& out);
  std::string_view Trailing() const { return trailing_; }
  // The errno of a failed read, or 0.
  int Error() const { return error_; }

 private:
  // Reads another block; false at the end of the stream. Drops the bytes
  // before pos_, so positions in the buffer move down by the returned count.
  bool Fill(std::size_t& dropped);

  std::string_view Buffered() const { return {buffer_.get(), size_}; }

  static constexpr std::size_t kBlock = 1 << 16;
  std::FILE* stream_;
  // Read bytes, from the first not yet taken; uninitialised room after them.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0, capacity_ = 0;
  std::string gap_, trailing_, piece_;
  std::uint64_t bufferOffset_ = 0;  // the file offset of buffer_[0]
  std::size_t pos_ = 0;
  bool end_ = false;
  int error_ = 0;
};

struct Field {
  std::string_view tag;   // three characters
  std::string_view data;  // without its field terminator; a data field's starts with its indicators
  // False when the bytes that the directory gives do not end with a field
  // terminator: the entry points somewhere else than its field.
  bool terminated = true;
  // Whether the tag is this one (three characters), without a call to
  // compare: a record's fields are looked through many times.
  bool Is(const char (&other)[4]) const {
    return tag.size() == 3 && tag[0] == other[0] && tag[1] == other[1] && tag[2] == other[2];
  }
  bool IsControl() const { return tag.size() == 3 && tag[0] == '0' && tag[1] == '0'; }
  char Indicator(int which) const {
    return !IsControl() && data.size() > static_cast<std::size_t>(which) ? data[static_cast<std::size_t>(which)]
                                                                         : ' ';
  }
  // The first subfield with this code, or nothing.
  std::optional<std::string_view> Subfield(char code) const;
  // Every subfield with this code, in order (852 $i .J38 $i S55 2010).
  std::vector<std::string_view> Subfields(char code) const;
};

struct Record {
  std::string_view leader;
  std::vector<Field> fields;  // in directory order
  std::vector<std::string> warnings;
  // The tags of directory entries that cannot be read (not digits, length
  // 0, outside the record): their fields are not in fields.
  std::vector<std::string> unreadable;
  // Leader/09: 'a' for UCS/Unicode, blank for MARC-8.
  char CodingScheme() const { return leader.size() > 9 ? leader[9] : ' '; }
  const Field* Find(std::string_view tag) const;
  const Field* Find(const char (&tag)[4]) const {
    for (const Field& f : fields) {
      if (f.Is(tag)) return &f;
    }
    return nullptr;
  }
};

// Reads a record's leader, directory and fields. The data starts at the
// leader's base address, or after the directory's first field terminator
// where that reads the fields better (each ending with a field terminator).
// A directory entry that cannot be read is left out, with its tag in
// unreadable and a warning; a record whose leader or directory cannot be
// read at all is kDamaged, with the reason.
shelfkey::Status ParseRecord(std::string_view bytes, Record& out);

// A subfield of a field that is added to a record.
struct Subfield {
  char code;
  std::string_view value;
};

// What AddField did with a record.
enum class Splice { kAdded, kKept, kReplaced, kTooLong, kUnreadableDirectory, kOverlapping, kFromEntity };

// Adds a data field to a record's bytes without touching any other byte of
// its fields: its directory entry goes in tag order, its data before the
// record terminator, and the leader's length and base address are set. A
// record that already has a field with this tag keeps it, unless replace is
// set: then that field's entry and data give way to the new ones (the
// fields after it keep their bytes and move up). A record that would grow
// past 99,999 bytes is left as it is (kTooLong), and so is one with a
// directory entry that is not all digits or points outside the record
// (kUnreadableDirectory), and so is one where another entry shares the
// bytes of the field to be replaced (kOverlapping). out receives the result.
Splice AddField(std::string_view bytes, std::string_view tag, std::string_view data, bool replace,
                std::string& out);

}  // namespace shelfkey::marc
