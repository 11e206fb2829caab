// shelfkey index: builds, prints and checks table index files.
#include <cstdio>
#include <string>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "command.h"
#include "shelfkey/index_file.h"
#include "shelfkey/table_text.h"
#include "table_loading.h"

namespace shelfkey::cli {
namespace {

int Build(const Args& args, const Streams& io) {
  // Build turns one table text into an index file in three stages: ParseTableText reads the text
  // into a TableText, WriteIndex encodes its contents into bytes, and ReplaceFile puts them at the
  // output path. A fault in the text or in its contents gives kExitDataError. A refused or failed
  // output gives kExitCantCreate.
  if (args.operands.size() != 1) return UsageError(io, "index build", "expected one TSV file");
  const auto output = args.Value("output");
  if (!output) return UsageError(io, "index build", "missing '-o FILE'");
  const std::string& source = args.operands[0];
  // A build never overwrites its own input, however the two are named.
  if (shelfkey::files::IsSameFile(source, io.in, *output)) {
    std::fprintf(io.err, "shelfkey index build: '%s' is the table text being read; give another output file\n",
                 output->c_str());
    return kExitCantCreate;
  }

  std::vector<unsigned char> raw;
  // The whole input is held in memory, up to kMaxTableBytes; any read failure goes through Failed,
  // which prints it and gives the status.
  if (shelfkey::Status read = shelfkey::files::ReadWholeInput(source, io.in, raw, kMaxTableBytes); !read.ok()) {
    return Failed(io, "index build", read);
  }
  // A view over raw's bytes, without a copy; raw stays alive to the end of the function.
  const std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
  index::TableText table;
  if (shelfkey::Status problem = index::ParseTableText(text, table); !problem.ok()) {
    if (!problem.where()) {  // the file as a whole
      std::fprintf(io.err, "shelfkey index build: %s: %s\n", source.c_str(), problem.message().c_str());
    } else {
      // A problem with a position is printed as PATH:N, so an editor can jump to that line.
      std::fprintf(io.err, "shelfkey index build: %s:%llu: %s\n", source.c_str(),
                   static_cast<unsigned long long>(*problem.where()), problem.message().c_str());
    }
    return kExitDataError;
  }
  std::vector<unsigned char> bytes;
  if (shelfkey::Status problem = index::WriteIndex(table.contents, bytes); !problem.ok()) {
    const std::uint64_t entry = problem.where().value_or(0);
    const std::size_t line = entry < table.lineOfEntry.size() ? table.lineOfEntry[static_cast<std::size_t>(entry)] : 0;
    std::fprintf(io.err, "shelfkey index build: %s:%zu: %s\n", source.c_str(), line, problem.message().c_str());
    return kExitDataError;
  }
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // This is the last step, so any earlier failure leaves an existing output file as it was.
  if (shelfkey::Status failure = shelfkey::files::ReplaceFile(*output, content); !failure.ok()) {
    std::fprintf(io.err, "shelfkey index build: %s\n", failure.message().c_str());
    return kExitCantCreate;
  }
  return kExitOk;
}

// Dump loads and checks the file through LoadIndexFile, prints two header lines and the table
// text, then rebuilds the bytes from the parsed contents and compares them with the file.
int Dump(const Args& args, const Streams& io) {
  if (args.operands.size() != 1) return UsageError(io, "index dump", "expected one index file");
  const std::string& path = args.operands[0];
  std::vector<unsigned char> bytes;
  index::Contents contents;
  if (int status = LoadIndexFile(path, io, "index dump", bytes, &contents); status != kExitOk) {
    return status;
  }
  // Every header line starts with '#', which build skips, so the whole output can be given back to
  // build unchanged.
  std::fprintf(io.out,
               "# Table index file %s: %s in %s.\n"
               "# ENTRY<TAB>NUMBER; a group's first entry also has its record key\n"
               "# (and its lead byte where it is not 0x23).\n",
               path.c_str(), Plural(contents.entries.size(), "entry", "entries").c_str(),
               Plural(contents.groups.size(), "group", "groups").c_str());
  const std::string text = index::FormatTableText(contents);
  std::fwrite(text.data(), 1, text.size(), io.out);

  // Another writer may share fewer characters between entries than ours does;
  // then the entries, numbers and groups are the same, but not every byte.
  std::vector<unsigned char> rebuilt;
  // Both a failed rebuild and a byte difference give only a note on standard error; the dump
  // itself still ends with kExitOk.
  if (!index::WriteIndex(contents, rebuilt).ok() || rebuilt != bytes) {
    std::fprintf(io.err,
                 "shelfkey index dump: note: '%s' stores its entry texts differently from "
                 "'shelfkey index build', so building this text gives a file with the same "
                 "entries, numbers and groups that differs in its text section\n",
                 path.c_str());
  }
  return FinishOutput(io, "index dump", kExitOk);
}

// Check adds no tests of its own: the file is well formed exactly when LoadIndexFile accepts it,
// and then its counts and size are printed.
int Check(const Args& args, const Streams& io) {
  if (args.operands.size() != 1) return UsageError(io, "index check", "expected one index file");
  const std::string& path = args.operands[0];
  std::vector<unsigned char> bytes;
  index::Contents contents;
  if (int status = LoadIndexFile(path, io, "index check", bytes, &contents); status != kExitOk) {
    return status;
  }
  std::fprintf(io.out, "%s: well formed: %s in %s, %s\n", path.c_str(),
               Plural(contents.entries.size(), "entry", "entries").c_str(),
               Plural(contents.groups.size(), "group", "groups").c_str(),
               Plural(bytes.size(), "byte", "bytes").c_str());
  return FinishOutput(io, "index check", kExitOk);
}

constexpr Option kOptions[] = {
    {"output", 'o', "FILE",
     "(build) the index file to write; it is replaced only once the whole file has been written"},
};

constexpr Action kActions[] = {
    {"build", "TSV -o FILE", "build a table index file from a table's text", Build},
    {"dump", "FILE", "print a table index file as its text", Dump},
    {"check", "FILE", "check a table index file's format", Check},
};

constexpr ExitStatus kStatuses[] = {kExitDataError, kExitNoInput, kExitCantCreate, kExitIoError};

}  // namespace

// This command has no run function of its own; its work is in the build, dump and check actions,
// which share the single --output option.
const Command kIndexCommand = {
    .name = "index",
    .usage = "",
    .summary = "",
    .about =
        "Build, print and check table index files (CUT4FIG.IDX, CS4FIG.IDX).\n"
        "\n"
        "build   reads a table's text (\"-\" for standard input) and writes FILE.\n"
        "        One entry per line: ENTRY<TAB>NUMBER, entries in filing-key form\n"
        "        (capitals, digits, single spaces) and in ascending order. Blank\n"
        "        lines and lines starting with # are skipped. A third column on a\n"
        "        group's first entry gives its record key, a fourth its lead byte\n"
        "        (0x02-0x7F); without them the groups are chosen automatically.\n"
        "        The line \"#!header-word N\" sets the header's third word.\n"
        "dump    prints FILE in that form, group keys included, so that build\n"
        "        makes the same file again.\n"
        "check   checks every rule of the format and reports the first one broken\n"
        "        with its byte offset.\n",
    .options = kOptions,
    .notes = nullptr,
    .someFailed = nullptr,
    .statuses = kStatuses,
    .actions = kActions,
    .run = nullptr,
};

}  // namespace shelfkey::cli
