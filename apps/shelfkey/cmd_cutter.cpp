// shelfkey cutter and shelfkey key: headings from the command line, from
// files or from standard input, one per line, one result per line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "batch.h"
#include "commands.h"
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

constexpr char kCutterHelp[] =
    "Usage: shelfkey cutter [OPTION]... [HEADING]...\n"
    "Print the Cutter number of each heading, one per line, in input order:\n"
    "exactly the text that the engine's entry points give for it.\n"
    "Headings come from the arguments; without any, from the files of --file,\n"
    "or else from standard input, one heading per line.\n"
    "\n"
    "  -t, --table NAME            cutter: the Cutter Four-Figure Table (default);\n"
    "                              sanborn: the Cutter-Sanborn Four-Figure Table;\n"
    "                              lc: the Library of Congress Cutter table, built\n"
    "                              in (no table file), such as .S23\n"
    "  -i, --index FILE            the table index file; default CUT4FIG.IDX or\n"
    "                              CS4FIG.IDX in the current folder, else in\n"
    "                              ~/.local/share/cutter/tables, else the\n"
    "                              installed sample tables\n"
    "  -f, --file FILE             read headings from FILE (\"-\": standard input);\n"
    "                              may be given more than once\n"
    "  -c, --column N              take the heading from column N (from 1) of\n"
    "                              tab-separated lines and print the whole line\n"
    "                              with the result appended after a tab\n"
    "      --tsv                   print heading, filing key and Cutter number,\n"
    "                              separated by tabs\n"
    "      --json                  print one JSON object per line: \"heading\",\n"
    "                              \"key\", \"cutter\" (and \"line\" with --column)\n"
    "  -e, --encoding ENC          utf-8 (default): Unicode text, converted as the\n"
    "                              program converts it; latin1: ISO 8859-1 text,\n"
    "                              converted the same way; ansel: bytes passed to\n"
    "                              the engine unchanged\n"
    "  -h, --help                  show this help\n"
    "\n"
    "The table index file is checked before anything is read: a missing file\n"
    "stops with status 66, a damaged one with 65, before any output. With the\n"
    "LC table, a heading with no letter or digit gives an empty line.\n"
    "Line endings \"\\n\" and \"\\r\\n\" are both read. Each line with a problem is\n"
    "reported on standard error with its number, and the run goes on: invalid\n"
    "UTF-8 is replaced, NUL bytes are removed, a line longer than 65536 bytes is\n"
    "cut to its first 65536 bytes; the exit status is then 1.\n";

constexpr char kKeyHelp[] =
    "Usage: shelfkey key [OPTION]... [HEADING]...\n"
    "Print the filing key of each heading, one per line: capitals, digits and\n"
    "single spaces, with name prefixes folded (McDonald: MACDONALD). Headings\n"
    "come from the arguments, the files of --file, or standard input.\n"
    "\n"
    "  -t, --table NAME     cutter or sanborn (default): the four-figure tables'\n"
    "                       key; lc: LC's filing form, as written (McDonald:\n"
    "                       MCDONALD)\n"
    "  -f, --file FILE      read headings from FILE (\"-\": standard input)\n"
    "  -c, --column N       take the heading from column N of tab-separated lines\n"
    "                       and append the key to the whole line\n"
    "      --tsv            print heading and filing key, separated by a tab\n"
    "      --json           print one JSON object per line: \"heading\", \"key\"\n"
    "  -e, --encoding ENC   utf-8 (default), ansel or latin1, as for 'cutter'\n"
    "  -h, --help           show this help\n";

constexpr OptionSpec kCutterOptions[] = {
    {"help", 'h', false}, {"table", 't', true},   {"index", 'i', true}, {"file", 'f', true},
    {"column", 'c', true}, {"tsv", 0, false},     {"json", 0, false},   {"encoding", 'e', true}};
constexpr OptionSpec kKeyOptions[] = {{"help", 'h', false}, {"table", 't', true}, {"file", 'f', true},
                                      {"column", 'c', true}, {"tsv", 0, false},    {"json", 0, false},
                                      {"encoding", 'e', true}};

struct Settings {
  Encoding encoding = Encoding::kUtf8;
  Format format = Format::kPlain;
  std::size_t column = 0;  // 0: the whole line
  bool cutter = true;      // false: filing keys only
  Scheme scheme = Scheme::kCutter;
  std::optional<std::string> index;
  std::vector<std::string> headings;  // given as arguments
  std::vector<std::string> files;     // else read from these ("-": standard input)
};

// Returns kExitOk, or the usage error's status once it is printed; a
// request for help prints the help and gives kExitOk with help set.
int ReadHeadingOptions(std::span<const char* const> argv, const Streams& io, bool cutter, Settings& s,
                       bool& help) {
  const char* command = cutter ? "cutter" : "key";
  Args args;
  if (auto error = ParseArgs(argv, cutter ? std::span<const OptionSpec>(kCutterOptions)
                                          : std::span<const OptionSpec>(kKeyOptions),
                             args)) {
    return UsageError(io, command, *error);
  }
  help = args.Has("help");
  if (help) {
    std::fputs(cutter ? kCutterHelp : kKeyHelp, io.out);
    return FinishOutput(io, command, kExitOk);
  }
  s.cutter = cutter;
  if (int status = ReadScheme(args, io, command, s.scheme, s.index); status != kExitOk) return status;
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
  s.files = args.lists.count("file") ? args.lists.at("file") : std::vector<std::string>{};
  s.headings = args.operands;
  if (!s.headings.empty() && !s.files.empty()) {
    return UsageError(io, command, "give headings as arguments or with --file, not both");
  }
  if (s.headings.empty() && s.files.empty()) s.files = {"-"};
  return kExitOk;
}

// The files of headings, all opened before any output.
struct HeadingInputs {
  std::vector<cutter::files::InputFile> files;
  std::vector<std::string> names;  // "" for standard input
  std::uint64_t totalBytes = 0;    // 0 when some input's size is unknown
};

int OpenHeadingInputs(const Settings& s, const Streams& io, const char* command, HeadingInputs& in) {
  bool sizesKnown = true;
  for (const std::string& name : s.files) {
    cutter::files::InputFile& input = in.files.emplace_back();
    if (cutter::Status opened = input.Open(name, io.in); !opened.ok()) {
      std::fprintf(io.err, "shelfkey %s: %s\n", command, opened.message().c_str());
      return ExitStatusOf(opened);
    }
    in.names.push_back(name == "-" ? std::string() : name);
    const std::uint64_t size = input.KnownSize();
    sizesKnown = sizesKnown && size > 0;
    in.totalBytes += size;
  }
  if (!sizesKnown) in.totalBytes = 0;
  return kExitOk;
}

int RunHeadings(std::span<const char* const> argv, const Streams& io, bool cutter) {
  const char* command = cutter ? "cutter" : "key";
  Settings s;
  bool help = false;
  if (int status = ReadHeadingOptions(argv, io, cutter, s, help); status != kExitOk || help) return status;

  // Every input is opened, and the table checked, before any output.
  HeadingInputs inputs;
  if (s.headings.empty()) {
    if (int status = OpenHeadingInputs(s, io, command, inputs); status != kExitOk) return status;
  }
  std::optional<DecodedTable> decoded;
  if (cutter) {
    if (int status = LoadTable(s.index, s.scheme, io, command, decoded); status != kExitOk) return status;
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
  HeadingComputer computer(s.encoding, decoded ? &*decoded : nullptr, s.scheme);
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
    if (s.scheme == Scheme::kLc && !r.fileable) {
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
  if (!out.Flush()) {
    std::fprintf(io.err, "shelfkey %s: cannot write the output: %s\n", command, std::strerror(errno));
    return kExitIoError;
  }
  if (source.ReadError() != 0) {
    std::fprintf(io.err, "shelfkey %s: cannot read %s: %s\n", command,
                 source.FailedFile().empty() ? "standard input" : ("'" + source.FailedFile() + "'").c_str(),
                 std::strerror(source.ReadError()));
    return kExitIoError;
  }
  return problems > 0 ? kExitSomeFailed : kExitOk;
}

}  // namespace

int RunCutter(std::span<const char* const> argv, const Streams& io) { return RunHeadings(argv, io, true); }

int RunKey(std::span<const char* const> argv, const Streams& io) { return RunHeadings(argv, io, false); }

}  // namespace shelfkey::cli
