#include "heading_source.h"

#include <cstring>

namespace shelfkey::cli {

std::string Where::Text() const {
  if (argument) return "argument " + std::to_string(number);
  return file->empty() ? "line " + std::to_string(number) : *file + ":" + std::to_string(number);
}

void HeadingSource::UseFiles(std::vector<std::FILE*> files, std::vector<std::string> names,
                             std::uint64_t totalBytes) {
  files_ = std::move(files);
  names_ = std::move(names);
  totalBytes_ = totalBytes;
}

void HeadingSource::ShowProgress(std::FILE* err) { progress_ = std::make_unique<Progress>(err, totalBytes_); }

void HeadingSource::FinishProgress() {
  if (progress_) progress_->Finish(lines_, consumedBefore_ + (reader_ ? reader_->Consumed() : 0));
}

bool HeadingSource::Next(SourcedHeading& out) {
  if (arguments_ != nullptr) {
    if (argument_ >= arguments_->size()) return false;
    argumentText_ = (*arguments_)[argument_++];
    out.where = {nullptr, argument_, true};
    Prepare(argumentText_.data(), argumentText_.size(), false, out);
    return true;
  }
  while (file_ < files_.size()) {
    if (!reader_) {
      reader_.emplace(files_[file_]);
      lineNumber_ = 0;
    }
    char* line;
    std::size_t length;
    bool cut;
    if (reader_->Next(line, length, cut)) {
      ++lineNumber_;
      ++lines_;
      out.where = {&names_[file_], lineNumber_, false};
      Prepare(line, length, cut, out);
      if (progress_) progress_->Update(lines_, consumedBefore_ + reader_->Consumed());
      return true;
    }
    consumedBefore_ += reader_->Consumed();
    if (reader_->Failed()) {
      const std::string& name = names_[file_];
      readFailure_ = shelfkey::Status::IoError("cannot read " + (name.empty() ? "standard input" : "'" + name + "'") +
                                               ": " + std::strerror(reader_->Error()))
                         .WithSystemError(reader_->Error());
      reader_.reset();
      return false;
    }
    reader_.reset();
    ++file_;
  }
  return false;
}

void HeadingSource::Prepare(char* line, std::size_t length, bool cut, SourcedHeading& out) {
  out.problem = false;
  out.hasColumn = true;
  if (cut) {
    report_(out.where, "longer than 65536 bytes; only its first 65536 bytes are used");
    out.problem = true;
  }
  if (std::memchr(line, '\0', length) != nullptr) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < length; ++r) {
      if (line[r] != '\0') line[w++] = line[r];
    }
    length = w;
    line[length] = '\0';
    report_(out.where, "NUL bytes removed");
    out.problem = true;
  }
  out.line = line;
  out.lineLength = length;
  out.heading = line;
  out.headingLength = length;
  if (column_ == 0) return;

  std::size_t field = 1, begin = 0;
  while (field < column_) {
    const void* tab = std::memchr(line + begin, '\t', length - begin);
    if (tab == nullptr) break;
    begin = static_cast<std::size_t>(static_cast<const char*>(tab) - line) + 1;
    ++field;
  }
  if (field < column_) {
    report_(out.where, "has no column " + std::to_string(column_));
    out.problem = true;
    out.hasColumn = false;
    out.heading = "";
    out.headingLength = 0;
    return;
  }
  const void* tab = std::memchr(line + begin, '\t', length - begin);
  const std::size_t end = tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - line) : length;
  // A copy, so that the line stays whole for the output.
  columnText_.assign(line + begin, end - begin);
  out.heading = columnText_.c_str();
  out.headingLength = columnText_.size();
}

}  // namespace shelfkey::cli
