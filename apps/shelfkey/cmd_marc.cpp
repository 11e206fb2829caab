// shelfkey marc: the Cutter number of each record of MARC 21 files (ISO
// 2709, MARCXML or MARC-in-JSON), reported a line per record and, on
// request, written into the records.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "batch.h"
#include "marc/charset.h"
#include "commands.h"
#include "shelfkey/cutter_number.h"
#include "text/engine_text.h"
#include "base/files.h"
#include "shelfkey/filing_key.h"
#include "marc/heading.h"
#include "catalog/heading_computer.h"
#include "heading_output.h"
#include "marc/iso2709.h"
#include "marc/record_stream.h"
#include "table_loading.h"

namespace shelfkey::cli {
namespace {

constexpr char kMarcHelp[] =
    "Usage: shelfkey marc [OPTION]... FILE...\n"
    "The Cutter number of each record of MARC 21 files, ISO 2709, MARCXML or\n"
    "MARC-in-JSON (\"-\": standard input), a line per record: TSV with a header line,\n"
    "or JSON.\n"
    "\n"
    "A record's heading is the first 100, 110 or 111 $a, else 130 $a, else 245 $a\n"
    "without the nonfiling characters that its second indicator gives; never an\n"
    "880 field, never another subfield. ISO 2709 records are found by their\n"
    "terminator, so a damaged record costs that record alone; each is reported. In\n"
    "MARCXML and MARC-in-JSON, what follows a break in the text is reported as one\n"
    "unreadable stretch. MARC-8 (leader/09 blank) is decoded with its escape\n"
    "sequences; a record whose leader says MARC-8 while its bytes are UTF-8, or\n"
    "bytes that MARC-8 does not use, is read as UTF-8, with a warning.\n"
    "\n"
    "Options:\n"
    "  -t, --table NAME      cutter (the default) or sanborn\n"
    "  -i, --index FILE      the table index file (else as 'shelfkey cutter' finds it)\n"
    "      --heading TAG$C   take the heading from another field and subfield (600$a)\n"
    "      --charset NAME    read every record as marc8 or utf-8, whatever its leader says\n"
    "      --input FORMAT    iso2709, marcxml or json (else told from the first byte)\n"
    "      --work-mark       append the first letter of the title's first filing word\n"
    "      --json            one JSON object a line instead of TSV\n"
    "  -o, --write OUT       also write the records to OUT, each with its Cutter number\n"
    "                        added as $b of a new field; every other byte stays as it was\n"
    "      --field TAG       the field that gets the number (092, the default; 090, 082 ...)\n"
    "      --replace         replace a field of that tag that a record has (else it is kept)\n"
    "  -h, --help            show this help\n"
    "\n"
    "Columns: file, record (1-based), offset (byte offset), control (001), tag\n"
    "(where the heading came from), heading, key, cutter, status (ok, unreadable,\n"
    "no-heading, no-latin-letter, bad-text) and message. At the end, standard error\n"
    "counts the records read, done, skipped and unreadable.\n"
    "\n"
    "Exit status: 0 every record got its number, 1 some did not, 64 wrong command\n"
    "line, 65 damaged table index file, 66 a file cannot be opened, 73 the output\n"
    "file cannot be made, 74 a read or write error.\n";

constexpr OptionSpec kMarcOptions[] = {
    {"help", 'h', false}, {"table", 't', true},      {"index", 'i', true}, {"heading", 0, true},
    {"charset", 0, true}, {"work-mark", 0, false},   {"json", 0, false},   {"write", 'o', true},
    {"field", 0, true},   {"replace", 0, false},    {"input", 0, true}};

enum class InputFormat { kIso2709, kMarcXml, kMarcJson };

}  // namespace

int RunMarc(std::span<const char* const> argv, const Streams& io) {
  const char* command = "marc";
  Args args;
  if (auto error = ParseArgs(argv, kMarcOptions, args)) return UsageError(io, command, *error);
  if (args.Has("help")) {
    std::fputs(kMarcHelp, io.out);
    return FinishOutput(io, command, kExitOk);
  }
  const std::string tableName = args.Value("table").value_or("cutter");
  const std::optional<Table> named = TableNamed(tableName);
  if (!named) return UsageError(io, command, "unknown table '" + Lower(tableName) + "'; use 'cutter' or 'sanborn'");
  const Table table = *named;
  std::optional<marc::Charset> forced;
  if (auto charset = args.Value("charset")) {
    const std::string name = Lower(*charset);
    if (name == "marc8" || name == "marc-8") {
      forced = marc::Charset::kMarc8;
    } else if (name == "utf-8" || name == "utf8") {
      forced = marc::Charset::kUtf8;
    } else {
      return UsageError(io, command, "unknown character set '" + *charset + "'; use marc8 or utf-8");
    }
  }
  std::optional<marc::HeadingSource> source;
  if (auto heading = args.Value("heading")) {
    source = marc::ParseHeadingSource(*heading);
    if (!source) return UsageError(io, command, "--heading needs a data field and a subfield, such as 600$a");
  }
  if (args.operands.empty()) return UsageError(io, command, "expected one or more MARC files ('-' for standard input)");
  const std::string fieldTag = args.Value("field").value_or("092");
  if (fieldTag.size() != 3 || fieldTag.find_first_not_of("0123456789") != std::string::npos ||
      fieldTag.compare(0, 2, "00") == 0) {
    return UsageError(io, command, "--field needs the tag of a data field, such as 092");
  }
  const std::optional<std::string> writePath = args.Value("write");
  const bool replace = args.Has("replace");

  std::optional<InputFormat> input;
  if (auto given = args.Value("input")) {
    const std::string name = Lower(*given);
    if (name == "iso2709") {
      input = InputFormat::kIso2709;
    } else if (name == "marcxml") {
      input = InputFormat::kMarcXml;
    } else if (name == "json") {
      input = InputFormat::kMarcJson;
    } else {
      return UsageError(io, command, "unknown input format '" + *given + "'; use iso2709, marcxml or json");
    }
  }

  // Every file is opened, its format told from its first bytes, and the
  // table checked, before any output. Each is then read a block at a time.
  struct Input {
    cutter::files::InputFile file;
    std::string start;  // the bytes read to tell the format
    InputFormat format = InputFormat::kIso2709;
  };
  std::vector<Input> inputs;
  for (const std::string& name : args.operands) {
    Input in;
    if (cutter::Status opened = in.file.Open(name, io.in); !opened.ok()) {
      std::fprintf(io.err, "shelfkey %s: %s\n", command, opened.message().c_str());
      return ExitStatusOf(opened);
    }
    std::FILE* f = in.file.get();
    in.start.resize(4096);
    in.start.resize(std::fread(in.start.data(), 1, in.start.size(), f));
    if (std::ferror(f)) {
      std::fprintf(io.err, "shelfkey %s: cannot read '%s': %s\n", command, name.c_str(), std::strerror(errno));
      return kExitIoError;
    }
    const std::size_t first = in.start.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    const char lead = first == std::string::npos ? '\0' : in.start[first];
    in.format = lead == '<'                 ? InputFormat::kMarcXml
                : lead == '{' || lead == '[' ? InputFormat::kMarcJson
                                             : InputFormat::kIso2709;
    if (input) in.format = *input;
    inputs.push_back(std::move(in));
  }
  std::optional<DecodedTable> decoded;
  if (int status = LoadTable(args.Value("index"), table, io, command, decoded); status != kExitOk) return status;

  // The output file, made beside its place and renamed into it when complete.
  std::optional<cutter::files::FileReplacement> output;
  if (writePath) {
    output.emplace(*writePath);
    if (cutter::Status failure = output->Begin(); !failure.ok()) {
      std::fprintf(io.err, "shelfkey %s: %s\n", command, failure.message().c_str());
      return kExitCantCreate;
    }
  }
  std::string pending;  // written in blocks
  auto write = [&](std::string_view bytes) {
    if (!output) return;
    pending.append(bytes);
    if (pending.size() >= (1u << 20)) {
      output->Write(pending);
      pending.clear();
    }
  };

  const bool workMark = args.Has("work-mark");
  RecordReport report(io.out, args.Has("json"));
  marc::TextDecoder decoder;
  HeadingComputer computer(Encoding::kUtf8, &*decoded, table);
  std::uint64_t read = 0, done = 0, skipped = 0, unreadable = 0;

  // The heading, key and number of a readable record, into its row.
  auto compute = [&](Row& row, const marc::Record& record, marc::Charset charset) {
    for (const std::string& w : record.warnings) row.Say(w);
    if (const marc::Field* control = record.Find("001")) row.control.assign(control->data);
    const marc::Heading heading = marc::ChooseHeading(record, charset, decoder, source, workMark);
    for (const std::string& w : heading.warnings) row.Say(w);
    row.tag = heading.tag;
    row.heading = heading.text;
    if (heading.tag.empty()) {
      ++skipped;
      row.status = "no-heading";
      row.Say(source ? "the record has no " + source->tag + " $" + std::string(1, source->code)
                                     : std::string("the record has no 100, 110, 111, 130 or 245 $a"));
      return;
    }
    const HeadingComputer::Result computed = computer.Compute(heading.text.c_str(), heading.text.size());
    row.key.assign(computed.key, computed.keyLength);
    if (heading.invalid > 0 || computed.invalid > 0) {
      ++skipped;
      row.status = "bad-text";
      row.Say(decoder.Failure().empty() ? "the heading holds bytes that cannot be decoded"
                                                        : decoder.Failure());
      return;
    }
    if (!computed.fileable) {
      ++skipped;
      row.key.clear();  // the engine's key of nothing to file under says nothing
      row.status = "no-latin-letter";
      row.Say("the heading holds no Latin letter or digit");
      return;
    }
    row.cutter.assign(computed.cutter, computed.cutterLength);
    if (workMark && !heading.title.empty()) {
      FilingKey titleKey;
      MakeFilingKey(cutter::text::ToEngineBytes(heading.title).bytes.c_str(), titleKey);
      for (const char* c = titleKey; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
          row.cutter += static_cast<char>(*c - 'A' + 'a');
          break;
        }
      }
    }
    ++done;
    row.status = "ok";
  };
  auto said = [&](Row& row, marc::Splice splice) {
    switch (splice) {
      case marc::Splice::kAdded:
        row.Say(fieldTag + " $b added");
        break;
      case marc::Splice::kReplaced:
        row.Say(fieldTag + " replaced");
        break;
      case marc::Splice::kKept:
        row.Say("the record has a " + fieldTag + ", which is kept (--replace replaces it)");
        break;
      case marc::Splice::kTooLong:
        row.Say("the new field would take the record past 99,999 bytes: written as it was");
        break;
      case marc::Splice::kUnreadableDirectory:
        row.Say("its directory has entries that cannot be read: written as it was");
        break;
    }
  };

  std::string spliced;
  int readError = 0;
  Row row;  // its strings keep their room from record to record
  for (std::size_t f = 0; f < inputs.size() && !report.Out().Failed(); ++f) {
    Input& in = inputs[f];
    const std::unique_ptr<marc::RecordStream> records =
        in.format == InputFormat::kMarcXml    ? marc::OpenMarcXml(in.file.get(), in.start, forced)
        : in.format == InputFormat::kMarcJson ? marc::OpenMarcJson(in.file.get(), in.start, forced)
                                              : marc::OpenIso2709(in.file.get(), in.start, forced);
    std::uint64_t number = 0;
    for (marc::StreamRecord r; records->Next(r);) {
      ++read;
      row.Clear();
      if (args.operands[f] != "-") row.file = args.operands[f];
      row.record = ++number;
      row.offset = r.offset;
      write(r.gap);
      row.Say(r.warning);
      if (r.record == nullptr) {
        ++unreadable;
        row.status = "unreadable";
        row.Say(r.problem);
        if (output) row.Say("copied as it was");
        write(r.bytes);
      } else {
        compute(row, *r.record, r.charset);
        if (output && row.status == "ok") {
          said(row, records->AddField(r, fieldTag, 'b', row.cutter, replace, spliced));
          write(spliced);
        } else {
          write(r.bytes);
        }
      }
      report.Put(row);
      if (report.Out().Failed()) break;
    }
    write(records->Trailing());
    if (records->Error() != 0) {
      readError = records->Error();
      break;
    }
  }
  report.Out().Flush();
  if (readError != 0) {
    // The output file, which would lack the rest, is not put in place.
    std::fprintf(io.err, "shelfkey %s: cannot read the input: %s\n", command, std::strerror(readError));
    return kExitIoError;
  }
  if (output && !report.Out().Failed()) {
    output->Write(pending);
    if (cutter::Status failure = output->Commit(); !failure.ok()) {
      std::fprintf(io.err, "shelfkey %s: %s\n", command, failure.message().c_str());
      return kExitCantCreate;
    }
  }
  std::fprintf(io.err, "shelfkey %s: %llu records read: %llu done, %llu skipped, %llu unreadable\n", command,
               static_cast<unsigned long long>(read), static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(unreadable));
  if (report.Out().Failed()) return FinishOutput(io, command, kExitIoError);
  return FinishOutput(io, command, done == read ? kExitOk : kExitSomeFailed);
}

}  // namespace shelfkey::cli
