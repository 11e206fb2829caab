// shelfkey fit: a call number for each heading that fits the library's
// shelf list, with the two call numbers it stands between.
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
#include "command.h"
#include "shelflist/fit.h"
#include "shelf_options.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"
#include "table_loading.h"

namespace shelfkey::cli {
namespace {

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

int RunFit(const Args& args, const Streams& io) {
  const char* command = "fit";
  const std::optional<std::string> source = args.Value("shelf-list");
  const std::optional<std::string> classText = args.Value("class");
  if (!source) return UsageError(io, command, "missing '--shelf-list SRC'");
  if (!classText) return UsageError(io, command, "missing '--class CLASS'");
  if (args.operands.empty()) return UsageError(io, command, "expected one or more headings");

  // The table: as given, else by the class (letters: LC; digits: Dewey).
  Args tableArgs = args;
  if (!args.Value("table")) {
    tableArgs.values["table"] = {
        callnumber::DetectClassification(*classText) == callnumber::Classification::kDewey ? "cutter" : "lc"};
  }
  CutterTable table = CutterTable::kLc;
  std::optional<std::string> index;
  if (int status = ReadCutterTable(tableArgs, io, command, table, index); status != kExitOk) return status;
  const callnumber::Classification scheme = catalog::ClassificationOf(table);
  if (shelfkey::Status read = shelflist::CheckClass(*classText, scheme); !read.ok()) {
    // A class of the other scheme: the table is what to change.
    std::string hint;
    if (callnumber::DetectClassification(*classText) != scheme) {
      hint = scheme == callnumber::Classification::kLc ? "; a Dewey class takes --table cutter or sanborn"
                                                       : "; an LC class takes --table lc";
    }
    return UsageError(io, command, read.message() + hint);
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
  if (shelfkey::Status opened = shelflist::OpenShelfList(*source, io.in, options, catalogue, shelf); !opened.ok()) {
    return Failed(io, command, opened);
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
    shelfkey::Status fitted =
        !computed.fileable ? shelfkey::Status::InvalidArgument("the heading has no letter or digit to file under")
                           : shelflist::Fit(both, request, result);
    if (!fitted.ok()) {
      if (fitted.code() != shelfkey::Status::Code::kInvalidArgument) {
        const int status = Failed(io, command, fitted);
        out.Flush();  // the lines of the headings before it
        return status;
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
  if (!out.Flush()) return OutputFailed(io, command);
  return FinishOutput(io, command, failed == 0 ? kExitOk : kExitSomeFailed);
}

constexpr Option kOptions[] = {
    {"shelf-list", 'l', "SRC",
     "a store ('shelfkey shelf import'), a MARC or text file, or a catalogue: z3950://HOST:PORT/DATABASE, "
     "sru://HOST:PORT/PATH, or srus://HOST:PORT/PATH (SRU over HTTPS, the certificate verified)"},
    {"class", 0, "CLASS", "the class (QA76.73, PR4034, 823.7): LC, or Dewey"},
    {"table", 't', "NAME",
     "lc (the default for an LC class): an LC call number; cutter (the default for a Dewey class) or sanborn: a "
     "Dewey call number with an author mark"},
    {"index", 'i', "FILE", "the four-figure table's index file"},
    {"title", 0, "TITLE",
     "the work's title: its editions, the author's order, a title Cutter, a Dewey work mark (an initial article, "
     "The, La, Der ..., does not file)"},
    {"date", 0, "YEAR", "the year (four digits), added to the call number"},
    {"corporate", 0, nullptr, "the heading is a corporate body's (work letters of one year start at a)"},
    {"json", 0, nullptr,
     "one JSON object a line: heading, call_number, cutter, basis (table, fitted, author, edition), before, after "
     "(null or call_number, heading, title), notes"},
    kCatalogueIndexOption,
    kTimeoutOption,
    kCaFileOption,
};

constexpr ExitStatus kStatuses[] = {kExitDataError, kExitNoInput, kExitUnavailable, kExitIoError};

}  // namespace

const Command kFitCommand = {
    .name = "fit",
    .usage = "--shelf-list SRC --class CLASS [OPTION]... HEADING...",
    .summary = "call numbers that fit a shelf list",
    .about =
        "A call number for each heading that fits the library's shelf list, as the\n"
        "shelf's own practice has it: the same work's number with the new date (an\n"
        "edition); in the literature ranges of one initial letter a number\n"
        "(PS3537: S), the author's number from the shelf or one made from the name\n"
        "after its initial, and the work under it by its title (PS3537.T3234 C3);\n"
        "the author's other works' Cutter (one shared by date, or one next to\n"
        "theirs); the table's number where it files between its neighbours and\n"
        "nobody holds it, or the shortest number between them. The headings of one\n"
        "call are fitted as a run. Each comes with the two call numbers that it\n"
        "stands between, and notes that say why.\n",
    .options = kOptions,
    .notes = nullptr,
    .someFailed = "some headings got no call number (no room, nothing to file under)",
    .statuses = kStatuses,
    .actions = {},
    .run = RunFit,
};

}  // namespace shelfkey::cli
