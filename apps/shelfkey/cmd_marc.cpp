// shelfkey marc: the Cutter number of each record of MARC 21 files (ISO
// 2709, MARCXML or MARC-in-JSON), reported a line per record and, on
// request, written into the records.
#include <algorithm>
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
#include "catalog/record_outcome.h"
#include "command.h"
#include "heading_output.h"
#include "marc/charset.h"
#include "marc/heading.h"
#include "marc/iso2709.h"
#include "marc/record_stream.h"
#include "shelf_options.h"
#include "shelfkey/decoded_table.h"
#include "shelflist/fit.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"
#include "shelflist/store.h"
#include "table_loading.h"

namespace shelfkey::cli {
namespace {

// The command line, read and checked.
struct MarcOptions {
  // These defaults hold until ReadMarcOptions sets the fields; field's "092" is always replaced
  // there by --field or by the table's own default.
  CutterTable table = CutterTable::kCutter;
  std::optional<std::string> index;
  std::optional<marc::Charset> charset;
  std::optional<marc::HeadingSource> heading;
  std::optional<marc::Format> input;
  std::vector<std::string> files;
  std::optional<std::string> write;
  std::string field = "092";
  bool replace = false, workMark = false, json = false, callNumber = false, date = false;
  std::optional<std::string> shelfList;
  bool updateShelfList = false;
  shelflist::CatalogueOptions catalogue;
};

// Returns kExitOk, or the usage error's status once it is printed.
int ReadMarcOptions(const Args& args, const Streams& io, MarcOptions& settings) {
  const char* command = "marc";
  if (int status = ReadCutterTable(args, io, command, settings.table, settings.index); status != kExitOk) {
    return status;
  }
  if (auto charset = args.Value("charset")) {
    const std::string name = Lower(*charset);
    if (name == "marc8" || name == "marc-8") {
      settings.charset = marc::Charset::kMarc8;
    } else if (name == "utf-8" || name == "utf8") {
      settings.charset = marc::Charset::kUtf8;
    } else {
      return UsageError(io, command, "unknown character set '" + *charset + "'; use marc8 or utf-8");
    }
  }
  if (auto heading = args.Value("heading")) {
    settings.heading = marc::ParseHeadingSource(*heading);
    if (!settings.heading) return UsageError(io, command, "--heading needs a data field and a subfield, such as 600$a");
  }
  if (args.operands.empty()) return UsageError(io, command, "expected one or more MARC files ('-' for standard input)");
  settings.files = args.operands;
  // LC call numbers live in 090, Dewey ones in 092.
  settings.field = args.Value("field").value_or(settings.table == CutterTable::kLc ? "090" : "092");
  // The tag must be three digits and must not start with "00": "245" passes, while "008" (a
  // control field, which has no subfields) and "92" fail.
  if (settings.field.size() != 3 || settings.field.find_first_not_of("0123456789") != std::string::npos ||
      settings.field.compare(0, 2, "00") == 0) {
    return UsageError(io, command, "--field needs the tag of a data field, such as 092");
  }
  settings.write = args.Value("write");
  // Standard output already carries the report, so --write must name a real file.
  if (settings.write && *settings.write == "-") {
    return UsageError(io, command, "--write needs a file: the report goes to standard output");
  }
  settings.replace = args.Has("replace");
  settings.workMark = args.Has("work-mark");
  if (settings.workMark && settings.table == CutterTable::kLc) {
    return UsageError(io, command, "--work-mark goes with the four-figure tables; an LC call number has none");
  }
  settings.json = args.Has("json");
  settings.callNumber = args.Has("call-number");
  settings.date = args.Has("date");
  if (settings.date && !settings.callNumber) return UsageError(io, command, "--date goes with --call-number");
  if (settings.workMark && settings.callNumber) {
    return UsageError(io, command, "--call-number gives a Dewey call number its work mark itself");
  }
  settings.shelfList = args.Value("shelf-list");
  settings.updateShelfList = args.Has("update-shelf-list");
  if (settings.shelfList && !settings.callNumber) {
    return UsageError(io, command, "--shelf-list goes with --call-number");
  }
  // Standard input can be read only once, so it cannot be both a MARC file and the shelf list.
  if (settings.shelfList && *settings.shelfList == "-" &&
      std::find(settings.files.begin(), settings.files.end(), "-") != settings.files.end()) {
    return UsageError(io, command, "standard input cannot be both the records and the shelf list");
  }
  // Updating the store needs a store to write to, not a catalogue. It also needs an output file,
  // because only the numbers written to that file are added.
  if (settings.updateShelfList) {
    if (!settings.shelfList) return UsageError(io, command, "--update-shelf-list needs --shelf-list STORE");
    if (shelflist::IsCatalogue(*settings.shelfList)) {
      return UsageError(io, command, "--update-shelf-list adds to a store, not to a catalogue");
    }
    if (!settings.write) return UsageError(io, command, "--update-shelf-list adds the numbers written to '-o OUT'");
  }
  if (int status = ReadCatalogueOptions(args, io, command, settings.catalogue); status != kExitOk) return status;
  if (auto given = args.Value("input")) {
    const std::string name = Lower(*given);
    if (name == "iso2709") {
      settings.input = marc::Format::kIso2709;
    } else if (name == "marcxml") {
      settings.input = marc::Format::kMarcXml;
    } else if (name == "json") {
      settings.input = marc::Format::kMarcJson;
    } else {
      return UsageError(io, command, "unknown input format '" + *given + "'; use iso2709, marcxml or json");
    }
  }
  return kExitOk;
}

// An input file, opened, with the bytes read to tell its format.
struct MarcInput {
  // start holds the first bytes already taken from file to tell its format. Records passes them to
  // the stream with the file, because they can no longer be read from the FILE.
  std::string name;
  shelfkey::files::InputFile file;
  std::string start;
  marc::Format format = marc::Format::kIso2709;

  std::unique_ptr<marc::RecordStream> Records(std::optional<marc::Charset> forced) {
    return marc::OpenRecords(format, file.get(), start, forced);
  }
};

// Opens an input and tells its format from its first bytes (unless given).
int OpenMarcInput(const std::string& name, const MarcOptions& settings, const Streams& io, MarcInput& in) {
  const char* command = "marc";
  in.name = name;
  if (shelfkey::Status opened = in.file.Open(name, io.in); !opened.ok()) {
    return Failed(io, command, opened);
  }
  std::FILE* f = in.file.get();
  // The buffer is grown to 4096 bytes and then cut to what fread returned, so a 100-byte file
  // leaves start at 100 bytes.
  in.start.resize(4096);
  in.start.resize(std::fread(in.start.data(), 1, in.start.size(), f));
  // A short read is normal for a small file, so only ferror marks a real failure.
  if (std::ferror(f)) {
    std::fprintf(io.err, "shelfkey %s: cannot read '%s': %s\n", command, name.c_str(), std::strerror(errno));
    return kExitIoError;
  }
  if (marc::IsUtf16(in.start)) {
    std::fprintf(io.err,
                 "shelfkey %s: '%s' is UTF-16 text, which is not read (records are UTF-8 or MARC-8): "
                 "convert it first, as with iconv -f UTF-16 -t UTF-8\n",
                 command, name.c_str());
    return kExitDataError;
  }
  // --input overrides detection for every file; otherwise each file's format comes from its own
  // first bytes.
  in.format = settings.input ? *settings.input : marc::DetectFormat(in.start);
  return kExitOk;
}

// The records written back, each with its number spliced in: the output
// file is made beside its place and renamed into it when complete.
class MarcOutput {
 public:
  // Without --write, file_ stays empty and every method returns at once, so RunMarc can call them
  // the same way either way.
  explicit MarcOutput(const MarcOptions& settings)
      : field_(settings.field), replace_(settings.replace), callNumber_(settings.callNumber) {
    if (settings.write) file_.emplace(*settings.write);
  }
  bool Enabled() const { return file_.has_value(); }
  shelfkey::Status Begin() { return file_ ? file_->Begin() : shelfkey::Status::Ok(); }

  // Bytes are gathered in pending_ and handed on once it reaches 1 MiB (1,048,576 bytes); whatever
  // remains goes out in Commit.
  void Write(std::string_view bytes) {
    if (!file_) return;
    pending_.append(bytes);
    if (pending_.size() >= (1u << 20)) {
      file_->Write(pending_);
      pending_.clear();
    }
  }

  // A record that got its number goes out with it; every other as it was.
  // Returns whether the number went into the record.
  bool Put(const marc::RecordStream& records, const marc::StreamRecord& r, catalog::RecordOutcome& outcome) {
    if (!file_) return false;
    if (r.record == nullptr) {
      outcome.Say("copied as it was");
      Write(r.bytes);
      return false;
    }
    if (outcome.status != catalog::RecordStatus::kOk) {
      Write(r.bytes);
      return false;
    }
    marc::Splice splice;
    if (callNumber_) {
      // With --call-number, the class part goes into $a and the item part into $b of the chosen
      // field.
      const marc::Subfield subfields[] = {{'a', outcome.classPart}, {'b', outcome.itemPart}};
      splice = records.AddSubfields(r, field_, subfields, replace_, spliced_);
      Say(outcome, splice, "$a $b");
    } else {
      splice = records.AddField(r, field_, 'b', outcome.cutter, replace_, spliced_);
      Say(outcome, splice, "$b");
    }
    Write(spliced_);
    if (splice == marc::Splice::kTooLong || splice == marc::Splice::kUnreadableDirectory ||
        splice == marc::Splice::kOverlapping || splice == marc::Splice::kFromEntity) {
      outcome.status = catalog::RecordStatus::kNotWritten;  // its number is not in the output: not done
    }
    // A kept field returns false while the outcome stays ok, so the caller does not count this
    // record's number as written.
    return splice == marc::Splice::kAdded || splice == marc::Splice::kReplaced;
  }

  // pending_ must reach the file before Commit, or the last part of the output would be lost.
  shelfkey::Status Commit() {
    if (!file_) return shelfkey::Status::Ok();
    file_->Write(pending_);
    return file_->Commit();
  }

 private:
  // Each splice result gets its own message on the outcome; a replaced field names only the tag,
  // and a kept one tells the user how to replace it.
  void Say(catalog::RecordOutcome& outcome, marc::Splice splice, const char* subfields) const {
    switch (splice) {
      case marc::Splice::kAdded:
        outcome.Say(field_ + " " + subfields + " added");
        break;
      case marc::Splice::kReplaced:
        outcome.Say(field_ + " replaced");
        break;
      case marc::Splice::kKept:
        outcome.Say("the record has a " + field_ + ", which is kept (--replace replaces it)");
        break;
      case marc::Splice::kTooLong:
        outcome.Say("the new field would take the record past 99,999 bytes: written as it was");
        break;
      case marc::Splice::kUnreadableDirectory:
        outcome.Say("its directory has entries that cannot be read: written as it was");
        break;
      case marc::Splice::kOverlapping:
        outcome.Say("another directory entry shares the bytes of its " + field_ + ": written as it was");
        break;
      case marc::Splice::kFromEntity:
        outcome.Say("the record is made by an XML entity, so no field can go into its text: written as it was");
        break;
    }
  }

  std::optional<shelfkey::files::FileReplacement> file_;
  std::string field_;
  bool replace_, callNumber_;
  // spliced_ is reused from record to record, so its space is allocated only once.
  std::string pending_, spliced_;
};

// Each record's call number fitted into the library's shelf list and into
// the numbers that the run gave before it, so that two new works never get
// one number; with --update-shelf-list, the numbers written go to the store
// once the output is complete.
class ShelfFitting {
 public:
  // Returns kExitOk, or the status once the failure is printed.
  int Open(const MarcOptions& settings, const Streams& io) {
    // Without --shelf-list, library_ stays null, Enabled is false, and RunMarc skips every fit.
    if (!settings.shelfList) return kExitOk;
    scheme_ = catalog::ClassificationOf(settings.table);
    shelfkey::Status opened;
    // With --update-shelf-list the store is opened for writing and held. Otherwise OpenShelfList
    // opens any source for reading, a catalogue included.
    if (settings.updateShelfList) {
      opened = shelflist::Store::Open(*settings.shelfList, shelflist::Store::Mode::kWrite, store_);
      // Held from the first fit until the numbers are added: another run
      // that updates the store waits, so no number goes to two works.
      if (opened.ok()) {
        opened = store_->HoldWriting([&] {
          std::fprintf(io.err, "shelfkey marc: waiting for another run that updates the shelf list '%s'\n",
                       settings.shelfList->c_str());
        });
      }
      library_ = store_.get();
    } else {
      shelflist::SourceOptions options;
      options.scheme = scheme_;
      opened = shelflist::OpenShelfList(*settings.shelfList, io.in, options, settings.catalogue, source_);
      library_ = source_.get();
    }
    if (!opened.ok()) {
      return Failed(io, "marc", opened);
    }
    // A store is read a class at a time: a batch comes back to its classes.
    if ((cached_ = library_->CachingClasses()) != nullptr) library_ = cached_.get();
    // both_ holds references to the library and to run_, so fits see the library's numbers
    // together with those given earlier in this run. run_ is declared before both_, so it outlives
    // it.
    both_.emplace(*library_, run_);
    return kExitOk;
  }
  bool Enabled() const { return library_ != nullptr; }

  // Fits the call number of an outcome that has one; one that cannot be
  // fitted is set to no-room. A failure of the shelf list itself is returned.
  shelfkey::Status Fit(catalog::RecordOutcome& outcome) {
    request_.scheme = scheme_;
    request_.classText = outcome.classPart;
    request_.heading = outcome.heading;
    request_.title = outcome.title;
    request_.date = outcome.date;
    request_.tableCutter = outcome.cutter;
    request_.corporate = outcome.tag == "110" || outcome.tag == "111";
    request_.titleWithArticle = false;  // 245 without its nonfiling characters
    shelflist::FitResult result;
    shelfkey::Status fitted = shelflist::Fit(*both_, request_, result);
    if (!fitted.ok()) {
      if (fitted.code() != shelfkey::Status::Code::kInvalidArgument) return fitted;
      outcome.status = catalog::RecordStatus::kNoRoom;
      outcome.Say(fitted.message());
      outcome.callNumber.clear();
      return shelfkey::Status::Ok();
    }
    // The fitted result replaces the outcome's call number and both its parts, so the splice in
    // MarcOutput writes the fitted number.
    outcome.callNumber = result.callNumber;
    outcome.classPart = result.classPart;
    outcome.itemPart = result.itemPart;
    outcome.basis = shelflist::BasisName(result.basis);
    for (const std::string& note : result.notes) outcome.Say(note);
    // entry_ keeps this fit for Taken, which must be called for this same outcome before the next
    // Fit.
    entry_ = shelflist::EntryOf(request_, result);
    return shelfkey::Status::Ok();
  }

  // The number that Fit gave last is on the shelf from now on.
  void Taken(bool toStore) {
    // entry_ is moved into run_, so each Fit is followed by at most one Taken; pending_ gets its
    // own copy first.
    if (toStore && store_) pending_.push_back(entry_);
    run_.Add(std::move(entry_));
  }

  // Adds the numbers written to the store (with --update-shelf-list).
  int Update(const std::string& path, const Streams& io) {
    // pending_ holds only numbers that were written; RunMarc calls Update after the output is
    // committed.
    if (!store_) return kExitOk;
    std::uint64_t added = 0, kept = 0;
    if (shelfkey::Status written = store_->Add(pending_, added, kept); !written.ok()) {
      std::fprintf(io.err, "shelfkey marc: the records are written, but the shelf list is not updated: %s\n",
                   written.message().c_str());
      return ExitStatusOf(written);
    }
    std::fprintf(io.err, "shelfkey marc: %s added to the shelf list '%s'\n",
                 Plural(added, "call number", "call numbers").c_str(), path.c_str());
    return kExitOk;
  }

 private:
  callnumber::Classification scheme_ = callnumber::Classification::kLc;
  std::unique_ptr<shelflist::Store> store_;
  std::unique_ptr<shelflist::ShelfList> source_;
  std::unique_ptr<shelflist::ShelfList> cached_;  // the library's classes as read, for a batch
  shelflist::ShelfList* library_ = nullptr;
  shelflist::MemoryShelfList run_;
  std::optional<shelflist::CombinedShelfList> both_;
  shelflist::FitRequest request_;
  shelflist::ShelfEntry entry_;
  std::vector<shelflist::ShelfEntry> pending_;
};

// read counts every record met; done, skipped and unreadable split those records by status, so the
// three add up to read.
struct MarcCounts {
  std::uint64_t read = 0, done = 0, skipped = 0, unreadable = 0;
  std::uint64_t empty = 0;  // files without a record
};

// RunMarc checks the options, opens every input, loads the table and checks the output path before
// any output begins. Then each record is catalogued, fitted to the shelf list if asked, written
// and reported in turn. The output is committed, and the store updated, only when nothing failed
// part of the way.
int RunMarc(const Args& args, const Streams& io) {
  const char* command = "marc";
  MarcOptions settings;
  if (int status = ReadMarcOptions(args, io, settings); status != kExitOk) return status;

  // Every file is opened, its format told from its first bytes, and the
  // table checked, before any output. Each is then read a block at a time.
  std::vector<MarcInput> inputs(settings.files.size());
  for (std::size_t i = 0; i < settings.files.size(); ++i) {
    if (int status = OpenMarcInput(settings.files[i], settings, io, inputs[i]); status != kExitOk) return status;
  }
  std::optional<DecodedTable> decoded;
  if (int status = LoadTable(settings.index, settings.table, io, command, decoded); status != kExitOk) return status;
  // The output never replaces an input, by whatever name.
  for (std::size_t i = 0; settings.write && i < settings.files.size(); ++i) {
    if (shelfkey::files::IsSameFile(settings.files[i], io.in, *settings.write)) {
      std::fprintf(io.err, "shelfkey %s: '%s' is a file being read; give another output file\n", command,
                   settings.write->c_str());
      return kExitCantCreate;
    }
  }
  ShelfFitting shelf;
  if (int status = shelf.Open(settings, io); status != kExitOk) return status;
  MarcOutput output(settings);
  if (shelfkey::Status failure = output.Begin(); !failure.ok()) {
    std::fprintf(io.err, "shelfkey %s: %s\n", command, failure.message().c_str());
    return kExitCantCreate;
  }

  // Each record: its outcome, its row, and its bytes to the output.
  RecordReport report(io.out, settings.json, settings.callNumber, shelf.Enabled());
  catalog::RecordCataloguer cataloguer(decoded ? &*decoded : nullptr, settings.table,
                                       {.heading = settings.heading,
                                        .workMark = settings.workMark,
                                        .callNumber = settings.callNumber,
                                        .date = settings.date});
  MarcCounts count;
  int readError = 0;
  shelfkey::Status shelfFailure;
  catalog::RecordOutcome outcome;  // its strings keep their room from record to record
  // Once the report can no longer be written, no further file is started.
  for (std::size_t f = 0; f < inputs.size() && !report.Out().Failed(); ++f) {
    const std::unique_ptr<marc::RecordStream> records = inputs[f].Records(settings.charset);
    std::uint64_t number = 0;
    for (marc::StreamRecord r; records->Next(r);) {
      ++count.read;
      outcome.Clear();
      if (inputs[f].name != "-") outcome.file = inputs[f].name;
      outcome.record = ++number;
      outcome.offset = r.offset;
      // The bytes between records are copied before the record, so every byte of the input reaches
      // the output in its place.
      output.Write(r.gap);
      outcome.Say(r.warning);
      if (r.record == nullptr) {
        outcome.status = catalog::RecordStatus::kUnreadable;
        outcome.Say(r.problem);
      } else {
        cataloguer.Catalogue(*r.record, r.charset, outcome);
        if (shelf.Enabled() && outcome.status == catalog::RecordStatus::kOk) {
          shelfFailure = shelf.Fit(outcome);
          // A failure of the shelf list itself leaves the inner loop; the check after it leaves
          // the outer loop too.
          if (!shelfFailure.ok()) break;
        }
      }
      const bool written = output.Put(*records, r, outcome);
      // A number goes on the run's shelf when the record has it, or when
      // only the report is made; it goes to the store when it is written.
      if (shelf.Enabled() && outcome.status == catalog::RecordStatus::kOk && (written || !output.Enabled())) {
        shelf.Taken(written);
      }
      // Every status other than ok and unreadable (no heading, no room, not written and the rest)
      // counts as skipped.
      switch (outcome.status) {
        case catalog::RecordStatus::kOk:
          ++count.done;
          break;
        case catalog::RecordStatus::kUnreadable:
          ++count.unreadable;
          break;
        default:
          ++count.skipped;
          break;
      }
      report.Put(outcome);
      if (report.Out().Failed()) break;
    }
    if (!shelfFailure.ok()) break;
    // Trailing bytes after the last record are copied too.
    output.Write(records->Trailing());
    if (records->Error() != 0) {
      readError = records->Error();
      break;
    }
    // A file with no records counts as empty, which alone makes the exit status some-failed.
    if (number == 0 && !report.Out().Failed()) {
      // An empty file, a web page, "[]": not a run that did its work.
      std::fprintf(io.err, "shelfkey %s: '%s' holds no MARC records\n", command,
                   inputs[f].name == "-" ? "standard input" : inputs[f].name.c_str());
      ++count.empty;
    }
  }
  report.Out().Flush();
  if (!shelfFailure.ok()) {
    // Nor when the shelf list failed part of the way.
    return Failed(io, command, shelfFailure);
  }
  if (readError != 0) {
    // The output file, which would lack the rest, is not put in place.
    std::fprintf(io.err, "shelfkey %s: cannot read the input: %s\n", command, std::strerror(readError));
    return kExitIoError;
  }
  // The shelf list is updated only after Commit succeeds, so the store never holds numbers that
  // are not in a finished output file.
  if (!report.Out().Failed()) {
    if (shelfkey::Status failure = output.Commit(); !failure.ok()) {
      return Failed(io, command, failure);
    }
    if (int status = shelf.Update(*settings.shelfList, io); status != kExitOk) return status;
  }
  std::fprintf(io.err, "shelfkey %s: %s read: %llu done, %llu skipped, %llu unreadable\n", command,
               Plural(count.read, "record", "records").c_str(), static_cast<unsigned long long>(count.done),
               static_cast<unsigned long long>(count.skipped), static_cast<unsigned long long>(count.unreadable));
  if (report.Out().Failed()) return FinishOutput(io, command, kExitIoError);
  // The run succeeds only when every record read got its number and no file was empty. For
  // example, 10 read with 9 done gives kExitSomeFailed.
  return FinishOutput(io, command, count.done == count.read && count.empty == 0 ? kExitOk : kExitSomeFailed);
}

constexpr Option kOptions[] = {
    {"table", 't', "NAME",
     "cutter (the default), sanborn, or lc: the Library of Congress Cutter table, built in (no table file)"},
    {"index", 'i', "FILE", "the table index file (else as 'shelfkey cutter' finds it)"},
    {"heading", 0, "TAG$C", "take the heading from another field and subfield (600$a)"},
    {"charset", 0, "NAME", "read every record as marc8 or utf-8, whatever its leader says"},
    {"input", 0, "FORMAT", "iso2709, marcxml or json (else told from the first byte)"},
    {"work-mark", 0, nullptr, "append the first letter of the title's first filing word (not with lc)"},
    {"json", 0, nullptr, "one JSON object a line instead of TSV"},
    {"write", 'o', "OUT",
     "also write the records to OUT, each with its Cutter number added as $b of a new field; every other byte "
     "stays as it was"},
    {"field", 0, "TAG", "the field that gets the number: 092 by default, 090 with lc"},
    {"replace", 0, nullptr, "replace a field of that tag that a record has (else it is kept)"},
    {"call-number", 0, nullptr,
     "the whole call number, written as $a class and $b the rest: with lc, LC (class from 050 $a, else 090 $a); "
     "else Dewey (class from 082 $a, else 092 $a; the author mark and the title's work mark, grown by letters "
     "where the author has it for another title)"},
    {"date", 0, nullptr, "with the year of publication (264 or 260 $c, else 008/07-10)"},
    {"shelf-list", 'l', "SRC",
     "fit each call number into the library's shelf list (a store, a MARC or text file, or a catalogue, as for "
     "'shelfkey fit') and into the numbers that this run gave before it; the basis column says how"},
    {"update-shelf-list", 0, nullptr, "add the numbers written to OUT to the store SRC once OUT is complete"},
    kCatalogueIndexOption,
    kTimeoutOption,
    kCaFileOption,
};

constexpr ExitStatus kStatuses[] = {kExitDataError, kExitNoInput, kExitUnavailable, kExitCantCreate, kExitIoError};

}  // namespace

const Command kMarcCommand = {
    .name = "marc",
    .usage = "[OPTION]... FILE...",
    .summary = "the Cutter number of each record of MARC files",
    .about =
        "The Cutter number of each record of MARC 21 files, ISO 2709, MARCXML or\n"
        "MARC-in-JSON (\"-\": standard input), a line per record: TSV with a header\n"
        "line, or JSON.\n"
        "\n"
        "A record's heading is the first 100, 110 or 111 $a, else 130 $a, else 245 $a\n"
        "without the nonfiling characters that its second indicator gives; never an\n"
        "880 field, never another subfield. ISO 2709 records are found by their\n"
        "terminator, so a damaged record costs that record alone; each is reported. In\n"
        "MARCXML a break costs its record (reading goes on at the next record); in\n"
        "MARC-in-JSON, what follows a break is reported as unreadable. What cannot be\n"
        "read is passed on as it is, in pieces. MARC-8 (leader/09 blank) is decoded\n"
        "with its escape sequences; a record whose leader says MARC-8 while its bytes\n"
        "are UTF-8, or bytes that MARC-8 does not use, is read as UTF-8, with a\n"
        "warning. A file in UTF-16 is refused.\n",
    .options = kOptions,
    .notes =
        "Columns: file, record (1-based), offset (byte offset), control (001), tag\n"
        "(where the heading came from), heading, key, cutter, with --call-number\n"
        "call_number, with --shelf-list basis (table, fitted, author, edition), then\n"
        "status (ok, unreadable, no-heading, no-latin-letter, bad-text, no-class,\n"
        "no-room, bad-entry: the directory does not let the main entry be read,\n"
        "not-written: the number could not go into the record) and message. At the\n"
        "end, standard error counts the records read, done, skipped and unreadable.\n",
    .someFailed = "some records got no number",
    .statuses = kStatuses,
    .actions = {},
    .run = RunMarc,
};

}  // namespace shelfkey::cli
