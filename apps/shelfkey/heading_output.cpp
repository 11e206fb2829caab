#include "heading_output.h"

#include <algorithm>
#include <charconv>

namespace shelfkey::cli {

void HeadingWriter::Put(const SourcedHeading& h, const HeadingComputer::Result& r) {
  const char* answer = cutter_ ? r.cutter : r.key;
  const std::size_t answerLength = cutter_ ? r.cutterLength : r.keyLength;
  switch (format_) {
    case Format::kPlain:
      if (column_ > 0) {
        AppendText(h.line, h.lineLength);
        out_.Put('\t');
      }
      out_.Append(answer, answerLength);
      break;
    case Format::kTsv:
      if (column_ > 0) {
        AppendText(h.line, h.lineLength);
      } else {
        AppendText(h.heading, h.headingLength, true);
      }
      out_.Put('\t');
      out_.Append(r.key, r.keyLength);
      if (cutter_) {
        out_.Put('\t');
        out_.Append(r.cutter, r.cutterLength);
      }
      break;
    case Format::kJson:
      json_.clear();
      json_ += "{";
      if (column_ > 0) {
        json_ += "\"line\":";
        AppendJson(h.line, h.lineLength);
        json_ += ",";
      }
      json_ += "\"heading\":";
      AppendJson(h.heading, h.headingLength);
      json_ += ",\"key\":";
      AppendJsonString(json_, r.key, r.keyLength);
      if (cutter_) {
        json_ += ",\"cutter\":";
        AppendJsonString(json_, r.cutter, r.cutterLength);
      }
      json_ += "}";
      out_.Append(json_);
      break;
  }
  out_.Put('\n');
}

void HeadingWriter::PutWithoutColumn(const SourcedHeading& h) {
  if (format_ == Format::kJson) {
    json_ = "{\"line\":";
    AppendJson(h.line, h.lineLength);
    json_ += ",\"error\":\"no column " + std::to_string(column_) + "\"}\n";
    out_.Append(json_);
    return;
  }
  AppendText(h.line, h.lineLength);
  out_.Append(format_ == Format::kTsv && cutter_ ? "\t\t\n" : "\t\n");
}

// Input text as output text: UTF-8 stays valid UTF-8; in a cell, a tab or
// another control character becomes a space, so that columns stay columns.
void HeadingWriter::AppendText(const char* text, std::size_t n, bool cell) {
  const bool repair = encoding_ == Encoding::kUtf8 && !IsAscii(text, n);
  const bool controls = cell && std::any_of(text, text + n, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (!repair && !controls) {
    out_.Append(text, n);
    return;
  }
  repaired_.clear();
  if (repair) {
    RepairUtf8(text, n, repaired_);
  } else {
    repaired_.assign(text, n);
  }
  if (controls) {
    for (char& c : repaired_) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
  }
  out_.Append(repaired_);
}

void HeadingWriter::AppendJson(const char* text, std::size_t n) {
  if (encoding_ == Encoding::kUtf8) {
    AppendJsonString(json_, text, n);
    return;
  }
  // Single-byte text: every byte is a character of its own.
  std::string wide;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      wide += static_cast<char>(c);
    } else {
      wide += static_cast<char>(0xC0 | (c >> 6));
      wide += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  AppendJsonString(json_, wide.data(), wide.size());
}

RecordReport::RecordReport(std::FILE* out, bool json, bool callNumber, bool basis)
    : out_(out), json_(json), callNumber_(callNumber), basis_(basis) {
  if (!json_) {
    out_.Append("file\trecord\toffset\tcontrol\ttag\theading\tkey\tcutter\t");
    if (callNumber_) out_.Append("call_number\t");
    if (basis_) out_.Append("basis\t");
    out_.Append("status\tmessage\n");
  }
}

void RecordReport::Put(const catalog::RecordOutcome& r) {
  if (!json_) {
    Cell(r.file);
    Number(r.record);
    Number(r.offset);
    Cell(r.control);
    Cell(r.tag);
    Cell(r.heading);
    Cell(r.key);
    Cell(r.cutter);
    if (callNumber_) Cell(r.callNumber);
    if (basis_) Cell(r.basis);
    Cell(catalog::StatusName(r.status));
    Cell(r.message, '\n');
    return;
  }
  line_ = "{";
  auto text = [&](const char* name, std::string_view value, bool comma = true) {
    line_ += "\"";
    line_ += name;
    line_ += "\":";
    repaired_.clear();
    RepairUtf8(value.data(), value.size(), repaired_);
    AppendJsonString(line_, repaired_.data(), repaired_.size());
    if (comma) line_ += ",";
  };
  text("file", r.file);
  line_ += "\"record\":" + std::to_string(r.record) + ",\"offset\":" + std::to_string(r.offset) + ",";
  text("control", r.control);
  text("tag", r.tag);
  text("heading", r.heading);
  text("key", r.key);
  text("cutter", r.cutter);
  if (callNumber_) text("call_number", r.callNumber);
  if (basis_) text("basis", r.basis);
  text("status", catalog::StatusName(r.status));
  text("message", r.message, false);
  line_ += "}\n";
  out_.Append(line_);
}

// One TSV field and what follows it: tabs, line ends and the other control
// characters (a NUL) in it become spaces.
void RecordReport::Cell(std::string_view text, char after) {
  unsigned breaks = 0;  // counted without a branch, which the compiler turns into vector code
  for (const char c : text) breaks += static_cast<unsigned>(static_cast<unsigned char>(c) < 0x20);
  if (breaks == 0) {
    out_.Append(text.data(), text.size());
    out_.Put(after);
    return;
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20) {
      out_.Append(text.data() + from, i - from);
      out_.Put(' ');
      from = i + 1;
    }
  }
  out_.Append(text.data() + from, text.size() - from);
  out_.Put(after);
}

void RecordReport::Number(std::uint64_t n) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits - 1, n).ptr;
  *end++ = '\t';
  out_.Append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace shelfkey::cli
