// The output formats: a line per heading for 'shelfkey cutter' and
// 'shelfkey key' (the answer alone, TSV or JSON), and a row per record for
// 'shelfkey marc' (TSV with a header line, or JSON).
#pragma once

#include <cstdint>
#include <string>

#include "batch.h"
#include "catalog/heading_computer.h"
#include "catalog/record_outcome.h"
#include "heading_source.h"

namespace shelfkey::cli {

using catalog::Encoding;
using catalog::HeadingComputer;
using catalog::IsAscii;

enum class Format { kPlain, kTsv, kJson };

class HeadingWriter {
 public:
  // cutter: the Cutter number is the answer (else the filing key); column:
  // the heading is a column of its line, which is written whole.
  HeadingWriter(OutputBuffer& out, Format format, Encoding encoding, bool cutter, std::size_t column)
      : out_(out), format_(format), encoding_(encoding), cutter_(cutter), column_(column) {}

  void Put(const SourcedHeading& heading, const HeadingComputer::Result& result);
  // A line without the column: it goes through with an empty result.
  void PutWithoutColumn(const SourcedHeading& heading);

 private:
  void AppendText(const char* text, std::size_t n, bool cell = false);
  void AppendJson(const char* text, std::size_t n);

  OutputBuffer& out_;
  Format format_;
  Encoding encoding_;
  bool cutter_;
  std::size_t column_;
  std::string json_, repaired_;
};

// A row per record: TSV with a header line, or a JSON object a line.
class RecordReport {
 public:
  // callNumber: with the call_number column; basis: with the basis column.
  RecordReport(std::FILE* out, bool json, bool callNumber = false, bool basis = false);
  void Put(const catalog::RecordOutcome& r);
  OutputBuffer& Out() { return out_; }

 private:
  void Cell(std::string_view text, char after = '\t');
  void Number(std::uint64_t n);

  OutputBuffer out_;
  bool json_, callNumber_, basis_;
  std::string line_, repaired_;
};

}  // namespace shelfkey::cli
