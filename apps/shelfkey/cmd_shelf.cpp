// shelfkey shelf: the shelf-list store. import fills it from MARC and text
// files, list prints it in shelf order, check reports what is wrong in it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "batch.h"
#include "command.h"
#include "shelf_options.h"
#include "shelflist/sources.h"
#include "shelflist/sorted_entries.h"
#include "shelflist/store.h"

namespace shelfkey::cli {
namespace {

// Entries go to the store in batches of this many, a transaction each.
constexpr std::size_t kBatch = 100000;

// --scheme and --field, which every action reads.
int ReadSourceOptions(const Args& args, const Streams& io, shelflist::SourceOptions& options) {
  // The scheme is read first, and a non-ok status from it returns at once, so the field option is
  // read only after the scheme is settled.
  if (int status = ReadSchemeOption(args, io, "shelf", options.scheme); status != kExitOk) return status;
  return ReadFieldOption(args, io, "shelf", options);
}

// Import reads every input file and puts the entries in shelf order through SortedEntries, then
// writes them to the store in batches. The exit status is kExitSomeFailed whenever any record was
// skipped, even if everything else succeeded.
int Import(const Args& args, const Streams& io) {
  const char* command = "shelf import";
  shelflist::SourceOptions options;
  if (int status = ReadSourceOptions(args, io, options); status != kExitOk) return status;
  // operands[0] is the store and every later operand is an input file, so with fewer than two
  // there is nothing to import.
  if (args.operands.size() < 2) return UsageError(io, "shelf", "import needs a store and one or more files");
  const std::string& path = args.operands[0];
  // Every input opened before the store is touched.
  std::vector<std::unique_ptr<shelflist::EntryReader>> readers;
  for (std::size_t i = 1; i < args.operands.size(); ++i) {
    std::unique_ptr<shelflist::EntryReader> reader;
    // A file that cannot be opened ends the run before the store is opened, so a bad path leaves
    // the store untouched.
    if (shelfkey::Status opened = shelflist::OpenEntries(args.operands[i], io.in, options, reader); !opened.ok()) {
      return Failed(io, command, opened);
    }
    readers.push_back(std::move(reader));
  }
  // With --dry-run the store is never opened and store stays null; every later use of store comes
  // after the dry-run return.
  const bool dryRun = args.Has("dry-run");
  std::unique_ptr<shelflist::Store> store;
  if (shelfkey::Status opened =
          dryRun ? shelfkey::Status::Ok() : shelflist::Store::Open(path, shelflist::Store::Mode::kWrite, store);
      !opened.ok()) {
    return Failed(io, command, opened);
  }
  // added and kept are summed from the store's per-batch counts. skipped counts only reported
  // records that were not kept. read counts every entry the readers produced.
  std::uint64_t added = 0, kept = 0, skipped = 0, read = 0;
  // Every entry read first and put in shelf order, then written a batch at
  // a time: the store is written page after page.
  shelflist::SortedEntries sorted(kBatch);
  std::vector<shelflist::ShelfEntry> entries;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    const std::string& name = args.operands[i + 1];
    // Next sets why when the current record has something to report; why->kept tells whether its
    // entries were still produced or the record was dropped.
    std::optional<shelflist::Skipped> why;
    while (readers[i]->Next(entries, why)) {
      if (why) {
        if (!why->kept) ++skipped;
        // For a skipped record 17 of a.mrc this prints "shelfkey shelf import: a.mrc: <Unit()> 17:
        // <reason>"; a kept record puts "added, with " before the reason. The name "-" is shown as
        // standard input.
        std::fprintf(io.err, "shelfkey %s: %s: %s %llu: %s%s\n", command, name == "-" ? "standard input" : name.c_str(),
                     readers[i]->Unit(), static_cast<unsigned long long>(why->where),
                     why->kept ? "added, with " : "", why->reason.c_str());
      }
      // entries is reused across Next calls, so its size is added to read before the entries are
      // moved into the sorter.
      read += entries.size();
      // In a dry run entries are counted but never sorted, so nothing is kept beyond the current
      // call.
      if (dryRun) continue;
      for (shelflist::ShelfEntry& e : entries) {
        if (shelfkey::Status s = sorted.Add(std::move(e)); !s.ok()) return Failed(io, command, s);
      }
    }
    // Next returning false means either end of input or an error; Error tells them apart, and a
    // read error stops the whole import before anything is written.
    if (shelfkey::Status s = readers[i]->Error(); !s.ok()) return Failed(io, command, s);
  }
  if (dryRun) {
    std::fprintf(io.err, "shelfkey %s: %s read, %llu skipped; nothing written (--dry-run)\n", command,
                 Plural(read, "call number", "call numbers").c_str(), static_cast<unsigned long long>(skipped));
    // Skipped records make the run a partial failure even though nothing is written.
    return skipped == 0 ? kExitOk : kExitSomeFailed;
  }
  // The lambda only prints a waiting notice; BeginImport decides whether and when to call it.
  if (shelfkey::Status s = store->BeginImport([&] {
        std::fprintf(io.err, "shelfkey %s: waiting for another run that updates the shelf list '%s'\n", command,
                     path.c_str());
      });
      !s.ok()) {
    return Failed(io, command, s);
  }
  // This is read before writing because the failure message below depends on it: a whole import is
  // one transaction and leaves the store as it was.
  const bool whole = store->ImportIsWhole();
  // TakeAll hands the sorted entries over span by span. The lambda returns the store's status, and
  // a non-ok one is what ends up in written.
  shelfkey::Status written = sorted.TakeAll([&](std::span<const shelflist::ShelfEntry> batch) {
    std::uint64_t a = 0, k = 0;
    shelfkey::Status s = store->Add(batch, a, k);
    added += a;
    kept += k;
    return s;
  });
  // EndImport(true) is reached only when every batch was written; a failure to commit is then
  // handled like a batch failure.
  if (written.ok()) written = store->EndImport(true);
  if (!written.ok()) {
    // A batch that cannot be written (a full disk): into a new store nothing
    // is added; into one with entries, what earlier batches added stays.
    store->EndImport(false);
    std::fprintf(io.err, "shelfkey %s: %s\n", command, written.message().c_str());
    if (whole) {
      std::fprintf(io.err, "shelfkey %s: nothing was added: the shelf list is as it was\n", command);
    } else {
      std::fprintf(io.err,
                   "shelfkey %s: %s added before it stay in the shelf list; the batch being written is not\n",
                   command, Plural(added, "call number", "call numbers").c_str());
    }
    return ExitStatusOf(written);
  }
  std::fprintf(io.err, "shelfkey %s: %s added, %llu already in the shelf list, %llu skipped\n", command,
               Plural(added, "call number", "call numbers").c_str(), static_cast<unsigned long long>(kept),
               static_cast<unsigned long long>(skipped));
  return skipped == 0 ? kExitOk : kExitSomeFailed;
}

// List prints every entry, or only those in the --class key range, as call number, heading and
// title columns in the order ForEach yields them.
int List(const Args& args, const Streams& io) {
  const char* command = "shelf list";
  shelflist::SourceOptions options;
  if (int status = ReadSourceOptions(args, io, options); status != kExitOk) return status;
  if (args.operands.size() != 1) return UsageError(io, "shelf", "list needs one store");
  std::optional<shelflist::KeyRange> range;
  // Without --scheme the scheme is detected from the class text itself, and LC is used when
  // detection gives nothing.
  if (auto cls = args.Value("class")) {
    const callnumber::Classification scheme =
        options.scheme ? *options.scheme
                       : callnumber::DetectClassification(*cls).value_or(callnumber::Classification::kLc);
    std::string classPart;
    // range.emplace() makes the optional non-empty before ClassRange fills it, so a given --class
    // always narrows the listing.
    if (shelfkey::Status read = shelflist::ClassRange(*cls, scheme, range.emplace(), classPart); !read.ok()) {
      return UsageError(io, "shelf", "'" + *cls + "' is no class: " + read.message());
    }
  }
  std::unique_ptr<shelflist::Store> store;
  if (shelfkey::Status opened = shelflist::Store::Open(args.operands[0], shelflist::Store::Mode::kRead, store);
      !opened.ok()) {
    return Failed(io, command, opened);
  }
  OutputBuffer out(io.out);
  // With no --class the range stays nullopt and the whole store is listed. The callback returns
  // false once output has failed, which stops the walk.
  shelfkey::Status listed = store->ForEach(range, [&](const shelflist::ShelfEntry& e) {
    // Comparing the pointer with &e.title puts a tab after the call number and heading and a
    // newline after the title.
    for (const std::string* text : {&e.callNumber, &e.heading, &e.title}) {
      out.Append(*text);
      out.Put(text == &e.title ? '\n' : '\t');
    }
    return !out.Failed();
  });
  if (!listed.ok()) return Failed(io, command, listed);
  // Buffered output is flushed only after the walk, and a failure found then is reported as an
  // output failure, not a store failure.
  if (!out.Flush()) return OutputFailed(io, command);
  return FinishOutput(io, command, kExitOk);
}

// Check walks the whole store in order and compares each entry with the one before it. It prints
// one tab-separated line per problem to output, then the entry and problem counts to the error
// stream.
int Check(const Args& args, const Streams& io) {
  const char* command = "shelf check";
  shelflist::SourceOptions options;
  if (int status = ReadSourceOptions(args, io, options); status != kExitOk) return status;
  if (args.operands.size() != 1) return UsageError(io, "shelf", "check needs one store");
  std::unique_ptr<shelflist::Store> store;
  if (shelfkey::Status opened = shelflist::Store::Open(args.operands[0], shelflist::Store::Mode::kRead, store);
      !opened.ok()) {
    return Failed(io, command, opened);
  }
  std::uint64_t problems = 0, entries = 0;
  std::optional<shelflist::ShelfEntry> previous;
  OutputBuffer out(io.out);
  // Every line said counts as one problem, and the exit status is derived from that count.
  auto say = [&](const std::string& line) {
    out.Append(line);
    out.Put('\n');
    ++problems;
  };
  shelfkey::Status checked = store->ForEach(std::nullopt, [&](const shelflist::ShelfEntry& e) {
    ++entries;
    // The first entry has no previous, so it is only counted.
    if (previous) {
      // One work is the same heading and title as they file (Austen, Jane, /
      // Pride and prejudice / is Austen, Jane / Pride and prejudice).
      if (previous->sortKey == e.sortKey &&
          (previous->headingKey != e.headingKey || previous->titleKey != e.titleKey)) {
        // Equal sort keys with a different heading key or title key mean one call number filed for
        // two works. Equal keys for the same work are not reported.
        say("used twice\t" + e.callNumber + "\t" + previous->heading + " / " + previous->title + "\t" + e.heading +
            " / " + e.title);
      } else if (previous->classPart == e.classPart && previous->headingKey > e.headingKey) {
        say("out of order\t" + previous->callNumber + "\t" + previous->heading + "\tbefore\t" + e.callNumber + "\t" +
            e.heading);
      }
    }
    // previous holds a copy that outlives the callback's reference, so each entry is compared only
    // with its immediate neighbour.
    previous = e;
    return !out.Failed();
  });
  if (!checked.ok()) return Failed(io, command, checked);
  if (!out.Flush()) return OutputFailed(io, command);
  std::fprintf(io.err, "shelfkey %s: %s, %s\n", command, Plural(entries, "call number", "call numbers").c_str(),
               Plural(problems, "problem", "problems").c_str());
  // FinishOutput is given kExitSomeFailed when any problem was printed and kExitOk otherwise.
  return FinishOutput(io, command, problems == 0 ? kExitOk : kExitSomeFailed);
}

// The help text names the action each option belongs to, but every action reads --scheme and
// --field through ReadSourceOptions.
constexpr Option kOptions[] = {
    {"dry-run", 0, nullptr,
     "(import) read the files, say what is skipped and how many call numbers are read; write nothing"},
    {"field", 0, "TAG", "(import) read the call numbers from this field only (852, 952, 090, 092, 050, 082)"},
    {"scheme", 's', "NAME", "lc, dewey, or auto (the default: each call number's own)"},
    {"class", 0, "CLASS", "(list) only this class (QA76.73, 823.7)"},
};

// Each action pairs a name, its usage and summary with the function that runs it.
constexpr Action kActions[] = {
    {"import", "[--dry-run] STORE FILE...", "add MARC or text files' call numbers", Import},
    {"list", "STORE [--class CLASS]", "a shelf list in shelf order", List},
    {"check", "STORE", "numbers used twice, headings out of order", Check},
};

// These are passed as the command's statuses; the partial-failure case is described separately by
// someFailed.
constexpr ExitStatus kStatuses[] = {kExitDataError, kExitNoInput, kExitCantCreate, kExitIoError};

}  // namespace

const Command kShelfCommand = {
    .name = "shelf",
    .usage = "",
    .summary = "",
    .about =
        "The shelf list: the library's call numbers, each with the heading and title\n"
        "of its work, in a store (an SQLite file) that 'shelfkey fit' fits new\n"
        "numbers into.\n"
        "\n"
        "import  reads MARC (ISO 2709, MARCXML, MARC-in-JSON) and text files (\"-\":\n"
        "        standard input) into STORE, made if it does not exist. From a\n"
        "        record: every 852 $h $i, else 952 $o, 090 $a $b, 092 $a $b, 050\n"
        "        $a $b or 082 $a $b (not a class alone), with the main entry and the\n"
        "        title (every $i or $b joined; a record with neither heading nor\n"
        "        title is skipped); with --scheme, only that scheme's. From text: a\n"
        "        call number a line, or CALLNO<TAB>HEADING<TAB>TITLE (UTF-8: bytes\n"
        "        that are no UTF-8 are replaced, NUL bytes and columns after the\n"
        "        title left out, and that is said). What is skipped is said, with\n"
        "        the reason; a call number of a work that the store holds (the same\n"
        "        heading and title as they file) is kept once. The entries are put\n"
        "        in shelf order first (in temporary files for a large import), then\n"
        "        written: into a new store as one transaction, into one with entries\n"
        "        a transaction every 100,000.\n"
        "list    prints CALLNO<TAB>HEADING<TAB>TITLE in shelf order (of a class).\n"
        "check   reports call numbers given to two works, and neighbours in a class\n"
        "        whose headings are out of order.\n",
    .options = kOptions,
    .notes =
        "A file that is no shelf list of this program, one of a newer format, or a\n"
        "damaged one is reported and left as it is (status 65).\n",
    .someFailed = "import skipped some records or lines; check found problems",
    .statuses = kStatuses,
    .actions = kActions,
    .run = nullptr,
};

}  // namespace shelfkey::cli
