// Where the headings of 'shelfkey cutter' and 'shelfkey key' come from: the
// command's arguments, or the lines of files and of standard input, whole or
// one tab-separated column of each. Each heading comes with where it came
// from and with the problems of its line, already reported.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "batch.h"

namespace shelfkey::cli {

// Where a heading comes from, for messages: "line 3", "notes.txt:3", "argument 2".
struct Where {
  const std::string* file = nullptr;  // empty: standard input; null for an argument
  std::uint64_t number = 0;
  bool argument = false;
  std::string Text() const;
};

struct SourcedHeading {
  // The whole line (or argument), without its line ending and NUL bytes.
  const char* line = nullptr;
  std::size_t lineLength = 0;
  // The heading: the whole line or its column, followed by a zero byte.
  const char* heading = nullptr;
  std::size_t headingLength = 0;
  bool hasColumn = true;  // false: the line lacks the column, and there is no heading
  bool problem = false;   // something was wrong with the line (and has been reported)
  Where where;
};

class HeadingSource {
 public:
  // Receives each problem of a line as it is found.
  using Reporter = std::function<void(const Where&, const std::string&)>;

  // column: from 1, or 0 for the whole line.
  HeadingSource(std::size_t column, Reporter report) : column_(column), report_(std::move(report)) {}

  // Headings from the command's arguments.
  void UseArguments(const std::vector<std::string>& arguments) { arguments_ = &arguments; }
  // Headings from the lines of files read in turn (name empty for standard
  // input); the files stay owned by the caller.
  void UseFiles(std::vector<std::FILE*> files, std::vector<std::string> names, std::uint64_t totalBytes);

  // The next heading; false at the end of the input or when a read failed.
  bool Next(SourcedHeading& out);

  // After Next returned false: Ok at the end of the input, else kIoError
  // with the failed read's reason and whose it was.
  const shelfkey::Status& ReadFailure() const { return readFailure_; }

  // Redraws the progress line (a terminal only), and ends it.
  void ShowProgress(std::FILE* err);
  void FinishProgress();

 private:
  void Prepare(char* line, std::size_t length, bool cut, SourcedHeading& out);

  std::size_t column_;
  Reporter report_;
  const std::vector<std::string>* arguments_ = nullptr;
  std::size_t argument_ = 0;
  std::string argumentText_, columnText_;
  std::vector<std::FILE*> files_;
  std::vector<std::string> names_;
  std::size_t file_ = 0;
  std::optional<LineReader> reader_;
  std::uint64_t lineNumber_ = 0, lines_ = 0, consumedBefore_ = 0, totalBytes_ = 0;
  std::unique_ptr<Progress> progress_;
  shelfkey::Status readFailure_;
};

}  // namespace shelfkey::cli
