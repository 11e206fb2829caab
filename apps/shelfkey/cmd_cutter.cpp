// shelfkey cutter and shelfkey key: headings from the command line, from
// files or from standard input, one per line, one result per line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "batch.h"
#include "command.h"
#include "shelfkey/cutter_number.h"
#include "text/engine_text.h"
#include "shelfkey/filing_key.h"
#include "shelfkey/decoded_table.h"
#include "catalog/heading_computer.h"
#include "heading_output.h"
#include "heading_source.h"
#include "table_loading.h"

namespace shelfkey::cli {
namespace {

struct Settings {
  Encoding encoding = Encoding::kUtf8;
  Format format = Format::kPlain;
  std::size_t column = 0;  // 0: the whole line
  bool cutter = true;      // false: filing keys only
  CutterTable table = CutterTable::kCutter;
  std::optional<std::string> index;
  std::vector<std::string> headings;  // given as arguments
  std::vector<std::string> files;     // else read from these ("-": standard input)
};

// Returns kExitOk, or the usage error's status once it is printed.
int ReadHeadingOptions(const Args& args, const Streams& io, bool cutter, Settings& s) {
  const char* command = cutter ? "cutter" : "key";
  s.cutter = cutter;
  if (int status = ReadCutterTable(args, io, command, s.table, s.index); status != kExitOk) return status;
  const std::string encoding = Lower(args.Value("encoding").value_or("utf-8"));
  if (encoding == "utf-8" || encoding == "utf8") {
    s.encoding = Encoding::kUtf8;
  } else if (encoding == "ansel") {
    s.encoding = Encoding::kAnsel;
  } else if (encoding == "latin1" || encoding == "latin-1") {
    s.encoding = Encoding::kLatin1;
  } else {
    return UsageError(io, command, "unknown encoding '" + encoding + "'; use utf-8, ansel or latin1");
  }
  if (args.Has("tsv") && args.Has("json")) return UsageError(io, command, "--tsv and --json exclude each other");
  if (args.Has("tsv")) s.format = Format::kTsv;
  if (args.Has("json")) s.format = Format::kJson;
  if (auto column = args.Value("column")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(column->c_str(), &end, 10);
    if (column->empty() || *end != '\0' || n == 0 || n > 100000) {
      return UsageError(io, command, "--column needs a column number from 1");
    }
    s.column = n;
  }
  s.files = args.Values("file");
  s.headings = args.operands;
  if (!s.headings.empty() && !s.files.empty()) {
    return UsageError(io, command, "give headings as arguments or with --file, not both");
  }
  if (s.headings.empty() && s.files.empty()) s.files = {"-"};
  return kExitOk;
}

// The files of headings, all opened before any output.
struct HeadingInputs {
  std::vector<shelfkey::files::InputFile> files;
  std::vector<std::string> names;  // "" for standard input
  std::uint64_t totalBytes = 0;    // 0 when some input's size is unknown
};

int OpenHeadingInputs(const Settings& s, const Streams& io, const char* command, HeadingInputs& in) {
  bool sizesKnown = true;
  for (const std::string& name : s.files) {
    shelfkey::files::InputFile& input = in.files.emplace_back();
    if (shelfkey::Status opened = input.Open(name, io.in); !opened.ok()) {
      return Failed(io, command, opened);
    }
    in.names.push_back(name == "-" ? std::string() : name);
    const std::uint64_t size = input.KnownSize();
    sizesKnown = sizesKnown && size > 0;
    in.totalBytes += size;
  }
  if (!sizesKnown) in.totalBytes = 0;
  return kExitOk;
}

int RunHeadings(const Args& args, const Streams& io, bool cutter) {
  const char* command = cutter ? "cutter" : "key";
  Settings s;
  if (int status = ReadHeadingOptions(args, io, cutter, s); status != kExitOk) return status;

  // Every input is opened, and the table checked, before any output.
  HeadingInputs inputs;
  if (s.headings.empty()) {
    if (int status = OpenHeadingInputs(s, io, command, inputs); status != kExitOk) return status;
  }
  std::optional<DecodedTable> decoded;
  if (cutter) {
    if (int status = LoadTable(s.index, s.table, io, command, decoded); status != kExitOk) return status;
  }

  // Each heading from its source, through the preparation and the
  // computation, to its output line.
  std::size_t problems = 0;
  HeadingSource source(s.column, [&](const Where& where, const std::string& message) {
    std::fprintf(io.err, "shelfkey %s: %s: %s\n", command, where.Text().c_str(), message.c_str());
  });
  if (!s.headings.empty()) {
    source.UseArguments(s.headings);
  } else {
    std::vector<std::FILE*> streams;
    for (const auto& input : inputs.files) streams.push_back(input.get());
    source.UseFiles(std::move(streams), inputs.names, inputs.totalBytes);
    source.ShowProgress(io.err);
  }
  HeadingComputer computer(s.encoding, decoded ? &*decoded : nullptr, s.table);
  OutputBuffer out(io.out);
  HeadingWriter writer(out, s.format, s.encoding, s.cutter, s.column);
  SourcedHeading heading;
  while (!out.Failed() && source.Next(heading)) {
    if (!heading.hasColumn) {
      writer.PutWithoutColumn(heading);
      ++problems;
      continue;
    }
    const HeadingComputer::Result r = computer.Compute(heading.heading, heading.headingLength);
    if (r.invalid > 0) {
      std::fprintf(io.err, "shelfkey %s: %s: invalid UTF-8 replaced\n", command, heading.where.Text().c_str());
      heading.problem = true;
    }
    if (s.table == CutterTable::kLc && !r.fileable) {
      // The four-figure tables file such a heading under their first entry;
      // the LC table has nothing to give it.
      std::fprintf(io.err, "shelfkey %s: %s: the heading has no letter or digit to file under\n", command,
                   heading.where.Text().c_str());
      heading.problem = true;
    }
    problems += heading.problem;
    writer.Put(heading, r);
  }
  source.FinishProgress();
  if (!out.Flush()) return OutputFailed(io, command);
  if (const shelfkey::Status& failed = source.ReadFailure(); !failed.ok()) {
    return Failed(io, command, failed);
  }
  return problems > 0 ? kExitSomeFailed : kExitOk;
}

int RunCutter(const Args& args, const Streams& io) { return RunHeadings(args, io, true); }

int RunKey(const Args& args, const Streams& io) { return RunHeadings(args, io, false); }

constexpr Option kCutterOptions[] = {
    {"table", 't', "NAME",
     "cutter: the Cutter Four-Figure Table (default); sanborn: the Cutter-Sanborn Four-Figure Table; lc: the "
     "Library of Congress Cutter table, built in (no table file), such as .S23"},
    {"index", 'i', "FILE",
     "the table index file; default CUT4FIG.IDX or CS4FIG.IDX in the current folder, else in "
     "~/.local/share/cutter/tables, else the installed sample tables"},
    {"file", 'f', "FILE", "read headings from FILE (\"-\": standard input); may be given more than once"},
    {"column", 'c', "N",
     "take the heading from column N (from 1) of tab-separated lines and print the whole line with the result "
     "appended after a tab"},
    {"tsv", 0, nullptr, "print heading, filing key and Cutter number, separated by tabs"},
    {"json", 0, nullptr,
     "print one JSON object per line: \"heading\", \"key\", \"cutter\" (and \"line\" with --column)"},
    {"encoding", 'e', "ENC",
     "utf-8 (default): Unicode text, converted as the program converts it; latin1: ISO 8859-1 text, converted the "
     "same way; ansel: bytes passed to the engine unchanged"},
};

constexpr Option kKeyOptions[] = {
    {"table", 't', "NAME",
     "cutter or sanborn (default): the four-figure tables' key; lc: LC's filing form, as written (McDonald: "
     "MCDONALD)"},
    {"file", 'f', "FILE", "read headings from FILE (\"-\": standard input); may be given more than once"},
    {"column", 'c', "N", "take the heading from column N of tab-separated lines and append the key to the whole line"},
    {"tsv", 0, nullptr, "print heading and filing key, separated by a tab"},
    {"json", 0, nullptr, "print one JSON object per line: \"heading\", \"key\""},
    {"encoding", 'e', "ENC", "utf-8 (default), ansel or latin1, as for 'cutter'"},
};

constexpr ExitStatus kCutterStatuses[] = {kExitDataError, kExitNoInput, kExitIoError};
constexpr ExitStatus kKeyStatuses[] = {kExitNoInput, kExitIoError};

}  // namespace

const Command kCutterCommand = {
    .name = "cutter",
    .usage = "[OPTION]... [HEADING]...",
    .summary = "the Cutter number of each heading",
    .about =
        "Print the Cutter number of each heading, one per line, in input order:\n"
        "exactly the text that the engine's entry points give for it.\n"
        "Headings come from the arguments; without any, from the files of --file,\n"
        "or else from standard input, one heading per line.\n",
    .options = kCutterOptions,
    .notes =
        "The table index file is checked before anything is read: a missing file\n"
        "stops with status 66, a damaged one with 65, before any output. With the\n"
        "LC table, a heading with no letter or digit gives an empty line.\n"
        "Line endings \"\\n\" and \"\\r\\n\" are both read. Each line with a problem is\n"
        "reported on standard error with its number, and the run goes on: invalid\n"
        "UTF-8 is replaced, NUL bytes are removed, a line longer than 65536 bytes is\n"
        "cut to its first 65536 bytes.\n",
    .someFailed = "some lines had problems",
    .statuses = kCutterStatuses,
    .actions = {},
    .run = RunCutter,
};

const Command kKeyCommand = {
    .name = "key",
    .usage = "[OPTION]... [HEADING]...",
    .summary = "the filing key of each heading",
    .about =
        "Print the filing key of each heading, one per line: capitals, digits and\n"
        "single spaces, with name prefixes folded (McDonald: MACDONALD). Headings\n"
        "come from the arguments, the files of --file, or standard input.\n",
    .options = kKeyOptions,
    .notes = nullptr,
    .someFailed = "some lines had problems",
    .statuses = kKeyStatuses,
    .actions = {},
    .run = RunKey,
};

}  // namespace shelfkey::cli
