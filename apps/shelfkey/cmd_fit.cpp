// shelfkey fit: a call number for each heading that fits the library's
// shelf list, with the two call numbers it stands between.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "batch.h"
#include "callnumber/rules.h"
#include "catalog/heading_computer.h"
#include "commands.h"
#include "shelflist/fit.h"
#include "shelf_options.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"
#include "table_loading.h"

namespace shelfkey::cli {
namespace {

constexpr char kFitHelp[] =
    "Usage: shelfkey fit --shelf-list SRC --class CLASS [OPTION]... HEADING...\n"
    "A call number for each heading that fits the library's shelf list, as the\n"
    "shelf's own practice has it: the same work's number with the new date (an\n"
    "edition); in the literature ranges of one initial letter a number\n"
    "(PS3537: S), the author's number from the shelf or one made from the name\n"
    "after its initial, and the work under it by its title (PS3537.T3234 C3);\n"
    "the author's other works' Cutter (one shared by date, or one next to\n"
    "theirs); the table's number where it files between its neighbours and\n"
    "nobody holds it, or the shortest number between them. The headings of one\n"
    "call are fitted as a run. Each comes with the two call numbers that it\n"
    "stands between, and notes that say why.\n"
    "\n"
    "  -l, --shelf-list SRC    a store ('shelfkey shelf import'), a MARC or text\n"
    "                          file, or a catalogue: z3950://HOST:PORT/DATABASE,\n"
    "                          sru://HOST:PORT/PATH, or srus://HOST:PORT/PATH (SRU\n"
    "                          over HTTPS, the certificate verified)\n"
    "      --class CLASS       the class (QA76.73, PR4034, 823.7): LC, or Dewey\n"
    "  -t, --table NAME        lc (the default for an LC class): an LC call number;\n"
    "                          cutter (the default for a Dewey class) or sanborn:\n"
    "                          a Dewey call number with an author mark\n"
    "  -i, --index FILE        the four-figure table's index file\n"
    "      --title TITLE       the work's title: its editions, the author's order,\n"
    "                          a title Cutter, a Dewey work mark (an initial\n"
    "                          article, The, La, Der ..., does not file)\n"
    "      --date YEAR         the year (four digits), added to the call number\n"
    "      --corporate         the heading is a corporate body's (work letters of\n"
    "                          one year start at a)\n"
    "      --json              one JSON object a line: heading, call_number,\n"
    "                          cutter, basis (table, fitted, author, edition),\n"
    "                          before, after (null or call_number, heading,\n"
    "                          title), notes\n"
    "      --catalogue-index I the catalogue's call-number index: a Bib-1 use\n"
    "                          attribute for Z39.50 (16 LC, 13 Dewey, 20 local), a\n"
    "                          CQL index for SRU\n"
    "      --timeout SECONDS   the time that a question to a catalogue may take as\n"
    "                          a whole: connecting, and reading a class (10)\n"
    "      --ca-file FILE      certificates (PEM) that an HTTPS catalogue (srus://)\n"
    "                          may be certified by, besides the system's\n"
    "  -h, --help              show this help\n"
    "\n"
    "Exit status: 0 every heading got a call number, 1 some did not (no room,\n"
    "nothing to file under), 64 wrong command line, 65 a damaged store or table,\n"
    "66 a shelf list or table that cannot be opened, 69 a catalogue that cannot\n"
    "be reached.\n";

constexpr OptionSpec kFitOptions[] = {
    {"help", 'h', false},      {"shelf-list", 'l', true}, {"class", 0, true},   {"table", 't', true},
    {"index", 'i', true},      {"title", 0, true},        {"date", 0, true},    {"corporate", 0, false},
    {"json", 0, false},        {"catalogue-index", 0, true}, {"timeout", 0, true},
    {"ca-file", 0, true}};

void JsonNeighbour(std::string& out, const std::optional<shelflist::Neighbour>& n) {
  if (!n) {
    out += "null";
    return;
  }
  out += "{\"call_number\":";
  AppendJsonString(out, n->callNumber.data(), n->callNumber.size());
  out += ",\"heading\":";
  AppendJsonString(out, n->heading.data(), n->heading.size());
  out += ",\"title\":";
  AppendJsonString(out, n->title.data(), n->title.size());
  out += '}';
}

std::string Shown(const std::optional<shelflist::Neighbour>& n, const char* none) {
  return n ? n->callNumber + "\t" + n->heading + "\t" + n->title : std::string(none);
}

}  // namespace

int ReadCatalogueOptions(const Args& args, const Streams& io, const char* command,
                         shelflist::CatalogueOptions& catalogue) {
  catalogue.index = args.Value("catalogue-index").value_or("");
  catalogue.caFile = args.Value("ca-file").value_or("");
  if (!catalogue.caFile.empty()) {
    std::vector<unsigned char> pem;
    if (cutter::Status read = cutter::files::ReadWholeFile(catalogue.caFile, pem, 16 << 20); !read.ok()) {
      std::fprintf(io.err, "shelfkey %s: --ca-file: %s\n", command, read.message().c_str());
      return ExitStatusOf(read);
    }
  }
  if (auto timeout = args.Value("timeout")) {
    char* end = nullptr;
    const long seconds = std::strtol(timeout->c_str(), &end, 10);
    if (timeout->empty() || *end != '\0' || seconds < 1 || seconds > 3600) {
      return UsageError(io, command, "--timeout takes a number of seconds from 1 to 3600");
    }
    catalogue.timeoutSeconds = static_cast<int>(seconds);
  }
  return kExitOk;
}

int RunFit(std::span<const char* const> argv, const Streams& io) {
  const char* command = "fit";
  Args args;
  if (auto error = ParseArgs(argv, kFitOptions, args)) return UsageError(io, command, *error);
  if (args.Has("help")) {
    std::fputs(kFitHelp, io.out);
    return FinishOutput(io, command, kExitOk);
  }
  const std::optional<std::string> source = args.Value("shelf-list");
  const std::optional<std::string> classText = args.Value("class");
  if (!source) return UsageError(io, command, "missing '--shelf-list SRC'");
  if (!classText) return UsageError(io, command, "missing '--class CLASS'");
  if (args.operands.empty()) return UsageError(io, command, "expected one or more headings");

  // The table: as given, else by the class (letters: LC; digits: Dewey).
  Args tableArgs = args;
  if (!args.Value("table")) {
    tableArgs.values["table"] =
        callnumber::DetectScheme(*classText) == callnumber::Scheme::kDewey ? "cutter" : "lc";
  }
  Scheme table = Scheme::kLc;
  std::optional<std::string> index;
  if (int status = ReadScheme(tableArgs, io, command, table, index); status != kExitOk) return status;
  const callnumber::Scheme scheme = table == Scheme::kLc ? callnumber::Scheme::kLc : callnumber::Scheme::kDewey;
  {
    shelflist::KeyRange range;
    std::string classPart;
    if (cutter::Status read = shelflist::ClassRange(*classText, scheme, range, classPart); !read.ok()) {
      const bool lc = scheme == callnumber::Scheme::kLc;
      const bool otherScheme = callnumber::DetectScheme(*classText) != scheme;
      return UsageError(io, command,
                        "'" + *classText + "' is no " + (lc ? "LC" : "Dewey") + " class (" + read.message() + ")" +
                            (!otherScheme ? ""
                             : lc         ? "; a Dewey class takes --table cutter or sanborn"
                                          : "; an LC class takes --table lc"));
    }
  }
  const std::string date = args.Value("date").value_or("");
  if (!date.empty() && !callnumber::IsYear(date)) {
    return UsageError(io, command, "--date takes a year of four digits, as 1998, not '" + date + "'");
  }
  shelflist::CatalogueOptions catalogue;
  if (int status = ReadCatalogueOptions(args, io, command, catalogue); status != kExitOk) return status;

  std::optional<DecodedTable> decoded;
  if (int status = LoadTable(index, table, io, command, decoded); status != kExitOk) return status;
  shelflist::SourceOptions options;
  options.scheme = scheme;
  std::unique_ptr<shelflist::ShelfList> shelf;
  if (cutter::Status opened = shelflist::OpenShelfList(*source, io.in, options, catalogue, shelf); !opened.ok()) {
    std::fprintf(io.err, "shelfkey %s: %s\n", command, opened.message().c_str());
    return ExitStatusOf(opened);
  }

  catalog::HeadingComputer computer(catalog::Encoding::kUtf8, decoded ? &*decoded : nullptr, table);
  // The headings of one call are fitted as a run: each against the shelf and
  // the numbers given before it, so that no two get the same number.
  shelflist::MemoryShelfList given;
  shelflist::CombinedShelfList both(*shelf, given);
  const bool json = args.Has("json");
  OutputBuffer out(io.out);
  std::uint64_t failed = 0;
  for (const std::string& heading : args.operands) {
    const catalog::HeadingComputer::Result computed = computer.Compute(heading.c_str(), heading.size());
    shelflist::FitRequest request;
    request.scheme = scheme;
    request.classText = *classText;
    request.heading = heading;
    request.title = args.Value("title").value_or("");
    request.date = date;
    request.corporate = args.Has("corporate");
    request.tableCutter.assign(computed.cutter, computed.cutterLength);
    shelflist::FitResult result;
    cutter::Status fitted = !computed.fileable
                                ? cutter::Status::InvalidArgument("the heading has no letter or digit to file under")
                                : shelflist::Fit(both, request, result);
    if (!fitted.ok()) {
      if (fitted.code() != cutter::Status::Code::kInvalidArgument) {
        std::fprintf(io.err, "shelfkey %s: %s\n", command, fitted.message().c_str());
        out.Flush();
        return ExitStatusOf(fitted);
      }
      std::fprintf(io.err, "shelfkey %s: '%s': %s\n", command, heading.c_str(), fitted.message().c_str());
      ++failed;
      continue;
    }
    given.Add(shelflist::EntryOf(request, result));
    std::string line;
    if (json) {
      line = "{\"heading\":";
      AppendJsonString(line, heading.data(), heading.size());
      line += ",\"call_number\":";
      AppendJsonString(line, result.callNumber.data(), result.callNumber.size());
      line += ",\"cutter\":";
      AppendJsonString(line, result.cutter.data(), result.cutter.size());
      line += ",\"basis\":\"" + std::string(shelflist::BasisName(result.basis)) + "\",\"before\":";
      JsonNeighbour(line, result.before);
      line += ",\"after\":";
      JsonNeighbour(line, result.after);
      line += ",\"notes\":[";
      for (std::size_t i = 0; i < result.notes.size(); ++i) {
        if (i > 0) line += ',';
        AppendJsonString(line, result.notes[i].data(), result.notes[i].size());
      }
      line += "]}\n";
    } else {
      line = result.callNumber + "\t" + shelflist::BasisName(result.basis) + "\t" + heading + "\n";
      line += "\tbefore\t" + Shown(result.before, "(the start of the class)") + "\n";
      line += "\tafter\t" + Shown(result.after, "(the end of the class)") + "\n";
      for (const std::string& note : result.notes) line += "\tnote\t" + note + "\n";
    }
    out.Append(line);
  }
  if (!out.Flush()) {
    std::fprintf(io.err, "shelfkey %s: cannot write the output: %s\n", command, std::strerror(errno));
    return kExitIoError;
  }
  return FinishOutput(io, command, failed == 0 ? kExitOk : kExitSomeFailed);
}

}  // namespace shelfkey::cli
