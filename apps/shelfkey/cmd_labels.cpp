// shelfkey labels: spine labels for call numbers, as a PDF on a sheet of labels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "callnumber/prefix.h"
#include "command.h"
#include "labels/labels.h"
#include "labels/stock.h"
#include "shelf_options.h"
#include "shelflist/sources.h"
#include "shelflist/store.h"

namespace shelfkey::cli {
namespace {

// A whole number from low to high, or nothing.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  // Only plain digits are taken, so signs, spaces and a decimal point give nothing. Nine digits at
  // most keep atoi inside int, since 999,999,999 is below 2^31. A leading zero is accepted: "07"
  // with a range of 1 to 30 gives 7, while "0" there gives nothing.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  const int n = std::atoi(text.c_str());
  if (n < low || n > high) return {};
  return n;
}

std::optional<double> Points(const std::string& text) {
  // Only digits and dots pass the first test, so strtod must also use up the whole text. "1.2.3"
  // stops at the second dot, and "." alone uses nothing, so both give nothing.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos) return {};
  char* end = nullptr;
  const double n = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(n)) return {};
  return n;
}

std::string Measure(double points) {
  char text[48];
  // There are 72 points to the inch, so 72 gives "1.00 in (25.4 mm)"; the 48-byte buffer holds
  // that form for any measure of a real sheet.
  std::snprintf(text, sizeof text, "%.2f in (%.1f mm)", points / 72, points / 72 * 25.4);
  return text;
}

int ListStock(const Streams& io) {
  // Two lines for each known stock: its name and description, then its label size and the place of
  // the first label, indented under the name.
  for (const labels::Stock& s : labels::KnownStocks()) {
    std::fprintf(io.out, "%-14s %s\n", s.name.c_str(), s.description.c_str());
    std::fprintf(io.out, "%-14s   label %s x %s, first at %s from the left and %s from the top\n", "",
                 Measure(s.labelWidth).c_str(), Measure(s.labelHeight).c_str(), Measure(s.left).c_str(),
                 Measure(s.top).c_str());
  }
  return FinishOutput(io, "labels", kExitOk);
}

// The call numbers of the text files: a line each, blank lines skipped.
int ReadTextFiles(const std::vector<std::string>& files, const Streams& io,
                  std::vector<labels::LabelRequest>& out) {
  for (const std::string& file : files) {
    std::string text;
    if (shelfkey::Status read = shelfkey::files::AppendWholeInput(file, io.in, text); !read.ok()) {
      return Failed(io, "labels", read);
    }
    // A byte-order mark is no part of the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // number counts every line, blank ones included, so each reported line number matches the file
    // as an editor shows it.
    std::size_t number = 0;
    // When the last line has no newline, end is the text's size and at goes one past it, which
    // ends the loop. A final newline leaves at equal to the size, so it adds no empty line.
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + at, end - at);
      at = end + 1;
      ++number;
      // Everything from the first tab on is dropped. Then trailing carriage returns and spaces are
      // trimmed, so CRLF files read the same as LF ones.
      line = line.substr(0, line.find('\t'));
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
      if (line.find_first_not_of(' ') == std::string_view::npos) continue;
      const std::string where = (files.size() > 1 && file != "-" ? file + ": line " : "line ") + std::to_string(number);
      out.push_back({std::string(line), where});
    }
  }
  return kExitOk;
}

// Each call to Next gives one unit of a MARC file with its shelf entries. A unit skipped and not
// kept becomes a problem with no call number and gives no labels. A unit skipped but kept still
// gives its entries.
int ReadMarcFiles(const std::vector<std::string>& files, const shelflist::SourceOptions& options, const Streams& io,
                  std::vector<labels::LabelRequest>& out, std::vector<labels::Problem>& problems) {
  for (const std::string& file : files) {
    std::unique_ptr<shelflist::EntryReader> reader;
    if (shelfkey::Status opened = shelflist::OpenEntries(file, io.in, options, reader); !opened.ok()) {
      return Failed(io, "labels", opened);
    }
    std::vector<shelflist::ShelfEntry> entries;
    std::optional<shelflist::Skipped> skipped;
    std::uint64_t count = 0;
    while (reader->Next(entries, skipped)) {
      ++count;
      // A skipped unit carries its own position; otherwise the running count of units in this file
      // is used.
      const std::string where = file + ": " + reader->Unit() + " " + std::to_string(skipped ? skipped->where : count);
      if (skipped && !skipped->kept) {
        problems.push_back({where, "", skipped->reason, false});
        continue;
      }
      for (const shelflist::ShelfEntry& e : entries) out.push_back({e.callNumber, where});
    }
    // Next returning false can mean the end or a failure, so Error is asked once the loop ends.
    if (shelfkey::Status error = reader->Error(); !error.ok()) {
      return Failed(io, "labels", error);
    }
  }
  return kExitOk;
}

// RunLabels first checks every option, then makes sure no input is also the output. It then
// gathers the call numbers: text files first, MARC files next, the store last; this is the input
// order. It puts them in shelf order if asked, repeats them for --copies, lays out the PDF,
// reports each problem once and writes the file.
int RunLabels(const Args& args, const Streams& io) {
  const char* command = "labels";
  // --list-stock ends the run here, before any other option is checked.
  if (args.Has("list-stock")) return ListStock(io);

  labels::LabelOptions options;
  if (int status = ReadSchemeOption(args, io, command, options.scheme); status != kExitOk) return status;
  if (shelfkey::Status read = callnumber::ReadPrefixes(args.Values("prefix"), options.prefixes); !read.ok()) {
    return UsageError(io, command, "--prefix: " + read.message());
  }
  labels::Stock stock;
  // The stock must be known before --start is read, because the largest place allowed is that
  // stock's labels per sheet.
  if (shelfkey::Status found = labels::FindStock(args.Value("stock").value_or("avery-5160"), stock); !found.ok()) {
    return UsageError(io, command, "--stock: " + found.message());
  }
  if (auto start = args.Value("start")) {
    const auto n = WholeNumber(*start, 1, stock.PerSheet());
    if (!n) {
      return UsageError(io, command, "--start takes a place from 1 to " + std::to_string(stock.PerSheet()) +
                                         " on this sheet, not '" + *start + "'");
    }
    options.start = *n;
  }
  int copies = 1;
  if (auto text = args.Value("copies")) {
    const auto n = WholeNumber(*text, 1, 1000);
    if (!n) return UsageError(io, command, "--copies takes a number from 1 to 1000, not '" + *text + "'");
    copies = *n;
  }
  const std::string order = Lower(args.Value("order").value_or("input"));
  if (order != "input" && order != "shelf") {
    return UsageError(io, command, "--order takes input or shelf, not '" + order + "'");
  }
  options.lines.classOnOneLine = args.Has("class-on-one-line");
  options.outlines = args.Has("outlines");
  if (auto text = args.Value("dewey-digits")) {
    const auto n = WholeNumber(*text, 1, 20);
    if (!n) return UsageError(io, command, "--dewey-digits takes a number from 1 to 20, not '" + *text + "'");
    options.lines.deweyDigits = *n;
  }
  // One loop reads both size options; the conditional expression picks which field gets the value.
  for (const char* name : {"font-size", "min-font-size"}) {
    if (auto text = args.Value(name)) {
      const auto size = Points(*text);
      if (!size || *size < 3 || *size > 72) {
        return UsageError(io, command, std::string("--") + name + " takes points from 3 to 72, not '" + *text + "'");
      }
      (std::string_view(name) == "font-size" ? options.style.fontSize : options.style.minFontSize) = *size;
    }
  }
  // If only --font-size is given and it is below the default minimum, the minimum quietly drops to
  // match. For example, with the default minimum of 6, "--font-size 5" makes the minimum 5. It is
  // an error only when the user gave both sizes and they conflict.
  if (options.style.minFontSize > options.style.fontSize) {
    if (args.Has("min-font-size")) return UsageError(io, command, "--min-font-size is larger than --font-size");
    options.style.minFontSize = options.style.fontSize;
  }
  const std::string tooBig = Lower(args.Value("too-big").value_or("leave-out"));
  if (tooBig != "leave-out" && tooBig != "shrink") {
    return UsageError(io, command, "--too-big takes leave-out or shrink, not '" + tooBig + "'");
  }
  options.tooBig = tooBig == "shrink" ? labels::TooBig::kShrink : labels::TooBig::kLeaveOut;

  shelflist::SourceOptions sources;
  sources.scheme = options.scheme;
  if (int status = ReadFieldOption(args, io, command, sources); status != kExitOk) return status;
  const auto output = args.Value("output");
  if (!output) return UsageError(io, command, "give the PDF to write with -o FILE");
  const std::vector<std::string> textFiles = args.Values("file");
  const auto store = args.Value("shelf-list");
  // --shelf-list and --class must come together or not at all.
  if (store.has_value() != args.Has("class")) {
    return UsageError(io, command, "a store's labels are a class's: give -l STORE with --class CLASS");
  }
  if (textFiles.empty() && args.operands.empty() && !store) {
    return UsageError(io, command, "give the call numbers: -f FILE, MARC files, or -l STORE --class CLASS");
  }
  // Every source, including the store, is checked against the output path, so the PDF can never be
  // written over one of its own inputs.
  std::vector<std::string> inputs = textFiles;
  inputs.insert(inputs.end(), args.operands.begin(), args.operands.end());
  if (store) inputs.push_back(*store);
  for (const std::string& input : inputs) {
    if (shelfkey::files::IsSameFile(input, io.in, *output)) {
      std::fprintf(io.err, "shelfkey labels: '%s' is an input; give another file to write the labels to\n",
                   output->c_str());
      return kExitCantCreate;
    }
  }

  std::vector<labels::LabelRequest> requests;
  std::vector<labels::Problem> problems;
  if (int status = ReadTextFiles(textFiles, io, requests); status != kExitOk) return status;
  if (int status = ReadMarcFiles(args.operands, sources, io, requests, problems); status != kExitOk) return status;
  if (store) {
    const std::string cls = *args.Value("class");
    // The scheme comes from --scheme if given; otherwise it is detected from the class text, and
    // LC is used when detection finds nothing.
    const callnumber::Classification scheme =
        options.scheme ? *options.scheme
                       : callnumber::DetectClassification(cls).value_or(callnumber::Classification::kLc);
    shelflist::KeyRange range;
    std::string classPart;
    if (shelfkey::Status read = shelflist::ClassRange(cls, scheme, range, classPart); !read.ok()) {
      return UsageError(io, command, "'" + cls + "' is no class: " + read.message());
    }
    std::unique_ptr<shelflist::Store> opened;
    shelfkey::Status status = shelflist::Store::Open(*store, shelflist::Store::Mode::kRead, opened);
    if (status.ok()) {
      // Each entry of the class's key range becomes a request, with the store's name and the call
      // number as its location.
      status = opened->ForEach(range, [&](const shelflist::ShelfEntry& e) {
        requests.push_back({e.callNumber, *store + ": " + e.callNumber});
        return true;
      });
    }
    if (!status.ok()) {
      return Failed(io, "labels", status);
    }
  }

  if (order == "shelf") {
    // Those that are no call number after the others, in their order; they are reported below.
    std::vector<std::pair<std::string, std::size_t>> keys(requests.size());
    // Each key remembers its request's index, so the requests can be moved into their new order
    // after the sort. When options.scheme is empty, each call number is keyed in its own scheme.
    for (std::size_t i = 0; i < requests.size(); ++i) {
      keys[i].second = i;
      if (!callnumber::AppendShelfKey(requests[i].callNumber, options.scheme, options.prefixes, keys[i].first).ok()) {
        keys[i].first = "\x7F";
      }
    }
    // The sort is stable, so call numbers with equal keys, such as two identical ones, keep their
    // input order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<labels::LabelRequest> sorted;
    sorted.reserve(requests.size());
    // Each index appears exactly once in keys, so each request is moved once.
    for (const auto& key : keys) sorted.push_back(std::move(requests[key.second]));
    requests = std::move(sorted);
  }
  // The copies are made after ordering, so they stay next to each other: A and B with --copies 2
  // become A, A, B, B.
  if (copies > 1) {
    std::vector<labels::LabelRequest> copied;
    // Reserving the full size up front is possible because the count of requests times copies is
    // known.
    copied.reserve(requests.size() * static_cast<std::size_t>(copies));
    for (const labels::LabelRequest& r : requests) copied.insert(copied.end(), static_cast<std::size_t>(copies), r);
    requests = std::move(copied);
  }

  std::string pdf;
  labels::LabelRun run;
  if (shelfkey::Status made = labels::MakeLabels(requests, stock, options, pdf, run); !made.ok()) {
    std::fprintf(io.err, "shelfkey labels: %s\n", made.message().c_str());
    // An invalid-argument status from MakeLabels comes from the options, so it gives the usage
    // exit status; any other failure keeps its own status.
    return made.code() == shelfkey::Status::Code::kInvalidArgument ? kExitUsage : ExitStatusOf(made);
  }
  // The problems from reading the sources come first, then those from laying out the labels.
  problems.insert(problems.end(), run.problems.begin(), run.problems.end());
  // Each reported once, even when it was asked for in several copies.
  std::vector<std::string> said;
  for (const labels::Problem& p : problems) {
    std::string text = p.where + ": ";
    // The call number is added only when the location does not already hold it, as it does for
    // store entries named "STORE: call number".
    if (!p.callNumber.empty() && p.where.find(p.callNumber) == std::string::npos) text += p.callNumber + ": ";
    text += p.message;
    // Problems are compared by their whole printed text. With --copies 3, a call number that does
    // not fit gives three identical problems, and only the first is printed.
    if (std::find(said.begin(), said.end(), text) != said.end()) continue;
    std::fprintf(io.err, "shelfkey labels: %s\n", text.c_str());
    said.push_back(std::move(text));
  }
  // The PDF is written even when some call numbers had problems; those are left out or shrunk as
  // --too-big says.
  if (shelfkey::Status written = shelfkey::files::ReplaceFile(*output, pdf); !written.ok()) {
    return Failed(io, "labels", written);
  }
  const std::string sheet = stock.name.empty() ? "" : " (" + stock.name + ")";
  // The number reported is that of distinct problems (said), not of all problem entries.
  const std::string notAsAsked =
      problems.empty() ? "" : "; " + Plural(said.size(), "call number", "call numbers") + " not as asked, above";
  std::fprintf(io.err, "shelfkey labels: %s on %s%s written to %s%s\n", Plural(run.labels, "label", "labels").c_str(),
               Plural(run.pages, "sheet", "sheets").c_str(), sheet.c_str(), output->c_str(), notAsAsked.c_str());
  // The PDF is already in place when kExitSomeFailed is returned.
  return problems.empty() ? kExitOk : kExitSomeFailed;
}

constexpr Option kOptions[] = {
    {nullptr, 0, nullptr, "What the labels are for:"},
    {"file", 'f', "FILE",
     "a call number a line (\"-\": standard input; a tab and what follows it are ignored); may be given more than "
     "once"},
    {"field", 0, "TAG", "read the call numbers of MARC-FILEs from this field only"},
    {"shelf-list", 'l', "STORE", "with --class: the call numbers of a class in a store of shelf list"},
    {"class", 0, "CLASS", "the class of --shelf-list (QA76.73, 823.7)"},
    {"copies", 0, "N", "N labels of each call number (1)"},
    {"order", 0, "ORDER", "input (the default), or shelf: in shelf order"},
    {nullptr, 0, nullptr, "The sheet:"},
    {"stock", 0, "SHEET",
     "a known sheet (avery-5160, the default; --list-stock), a file that describes one, or its description: "
     "'page=a4, columns=5, rows=13, label=38.1x21.2mm, left=4.75mm, top=10.7mm, across=40.6mm'"},
    {"start", 0, "N", "begin at the Nth label of the first sheet (across, then down), on a sheet that is partly used"},
    {"outlines", 0, nullptr,
     "draw each label's edge in light grey: a trial print on plain paper, held against the sheet, shows the fit"},
    {"list-stock", 0, nullptr, "print the known sheets and their measures"},
    {nullptr, 0, nullptr, "The lines:"},
    {"class-on-one-line", 0, nullptr, "LC class letters and number on one line (QA76.73)"},
    {"dewey-digits", 0, "N", "a Dewey class's decimal digits a line (364.1523 / 0973)"},
    {"font-size", 0, "PT",
     "the labels' font size (10); a label whose lines do not fit is set smaller, down to --min-font-size"},
    {"min-font-size", 0, "PT", "the smallest size that a label is set in to fit (6)"},
    {"too-big", 0, "WHAT",
     "a call number that does not fit its label even then: leave-out (the default) or shrink (set smaller still); "
     "either way it is reported"},
    {"scheme", 's', "NAME", "lc, dewey, or auto (the default): each call number's own"},
    {"prefix", 0, "LIST", "more of the library's prefixes, separated by commas"},
    {"output", 'o', "FILE", "the PDF to write"},
};

constexpr ExitStatus kStatuses[] = {kExitDataError, kExitNoInput, kExitCantCreate, kExitIoError};

}  // namespace

// Unlike the index command, labels has no actions: RunLabels does all the work.
const Command kLabelsCommand = {
    .name = "labels",
    .usage =
        "[OPTION]... [-f FILE]... [MARC-FILE]... -o LABELS.pdf\n"
        "-l STORE --class CLASS -o LABELS.pdf\n"
        "--list-stock",
    .summary = "spine labels for call numbers, a PDF",
    .about =
        "Spine labels for call numbers, one label each, laid out on a sheet of\n"
        "labels and written as a PDF to print on it: LC one element to a line\n"
        "(QA / 76.73 / .J38 / S55 / 2010), Dewey by class, author mark and date\n"
        "(813.54 / S355b / 1990), a library's prefix (REF, J, FIC, Oversize) on a\n"
        "line of its own above. The call numbers come from the files of --file,\n"
        "from MARC records (ISO 2709, MARCXML, MARC-in-JSON: their 852, 952, 090,\n"
        "092, 050 or 082) or from a class of a store.\n",
    .options = kOptions,
    .notes =
        "A line that is too wide is broken where the scheme allows (QA76.73 into QA\n"
        "and 76.73, a Dewey class after a decimal digit), never cut. A call number\n"
        "that cannot be read, or that does not fit its label at the smallest size,\n"
        "is reported on standard error with its line or record.\n",
    .someFailed = "some call numbers were not printed as asked",
    .statuses = kStatuses,
    .actions = {},
    .run = RunLabels,
};

}  // namespace shelfkey::cli
