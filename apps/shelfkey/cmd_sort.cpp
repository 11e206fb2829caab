// shelfkey sort: lines of call numbers in shelf order.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "batch.h"
#include "callnumber/call_number.h"
#include "callnumber/prefix.h"
#include "command.h"
#include "shelf_options.h"

namespace shelfkey::cli {
namespace {

// Keys of lines that are no call number begin with this byte, after every
// call number's key and every prefix's group.
constexpr char kNoCallNumber = '~';
static_assert(kNoCallNumber > callnumber::kPrefixedKey);

// A line of the input and its key, both as places in the buffers, with the
// key's first eight bytes as a number that orders as they do: most
// comparisons end there, without reaching into the keys.
struct SortedLine {
  std::uint64_t head;
  std::uint32_t keyAt, keyLength;
  std::uint32_t lineAt, lineLength;
};

std::uint64_t Head(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return head;
}

int RunSort(const Args& args, const Streams& io) {
  const char* command = "sort";
  std::optional<callnumber::Classification> scheme;
  if (int status = ReadSchemeOption(args, io, command, scheme); status != kExitOk) return status;
  if (!args.operands.empty()) return UsageError(io, command, "give the files with --file");
  std::vector<std::string> files = args.Values("file");
  if (files.empty()) files.push_back("-");
  std::vector<std::string> prefixes;
  if (shelfkey::Status read = callnumber::ReadPrefixes(args.Values("prefix"), prefixes); !read.ok()) {
    return UsageError(io, command, "--prefix: " + read.message());
  }

  // The whole input in one buffer: memory in proportion to it.
  std::string text;
  std::vector<std::size_t> fileStarts;
  for (const std::string& file : files) {
    fileStarts.push_back(text.size());
    if (shelfkey::Status read = shelfkey::files::AppendWholeInput(file, io.in, text); !read.ok()) {
      return Failed(io, command, read);
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  if (text.size() > 0xFFFFFFFFu) {
    std::fprintf(io.err, "shelfkey %s: the input is larger than 4 GiB\n", command);
    return kExitDataError;
  }

  std::string keys;
  keys.reserve(text.size());
  std::vector<SortedLine> sorted, rejected;
  std::size_t fileIndex = 0, lineInFile = 0;
  for (std::size_t at = 0; at < text.size();) {
    while (fileIndex + 1 < fileStarts.size() && at >= fileStarts[fileIndex + 1]) {
      ++fileIndex;
      lineInFile = 0;
    }
    ++lineInFile;
    const std::size_t end = text.find('\n', at);
    std::size_t length = end - at;
    if (length > 0 && text[at + length - 1] == '\r') --length;
    const std::string_view line(text.data() + at, length);
    SortedLine place{0, static_cast<std::uint32_t>(keys.size()), 0, static_cast<std::uint32_t>(at),
                     static_cast<std::uint32_t>(length)};
    const shelfkey::Status read = callnumber::AppendShelfKey(line, scheme, prefixes, keys);
    if (read.ok()) {
      place.keyLength = static_cast<std::uint32_t>(keys.size() - place.keyAt);
      place.head = Head(std::string_view(keys.data() + place.keyAt, place.keyLength));
      sorted.push_back(place);
    } else {
      // After every call number, in input order, as the lines are printed.
      char index[16];
      std::snprintf(index, sizeof index, "%c%010zu", kNoCallNumber, rejected.size());
      keys += index;
      place.keyLength = static_cast<std::uint32_t>(keys.size() - place.keyAt);
      rejected.push_back(place);
      const std::string where = files.size() > 1 && files[fileIndex] != "-" ? files[fileIndex] + ":" : "line ";
      std::fprintf(io.err, "shelfkey %s: %s%zu: %s\n", command, where.c_str(), lineInFile, read.message().c_str());
    }
    at = end + 1;
  }

  // Equal keys keep their input order: the line's place decides last, which
  // lets the faster unstable sort do the work.
  std::sort(sorted.begin(), sorted.end(), [&](const SortedLine& a, const SortedLine& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.keyLength > 8 && b.keyLength > 8) {
      const int c = std::memcmp(keys.data() + a.keyAt + 8, keys.data() + b.keyAt + 8,
                                std::min(a.keyLength, b.keyLength) - 8);
      if (c != 0) return c < 0;
    }
    if (a.keyLength != b.keyLength) return a.keyLength < b.keyLength;
    return a.lineAt < b.lineAt;
  });

  OutputBuffer out(io.out);
  const bool withKeys = args.Has("key");
  for (const std::vector<SortedLine>* group : {&sorted, &rejected}) {
    for (const SortedLine& l : *group) {
      if (withKeys) {
        out.Append(keys.data() + l.keyAt, l.keyLength);
        out.Put('\t');
      }
      out.Append(text.data() + l.lineAt, l.lineLength);
      out.Put('\n');
    }
  }
  if (!out.Flush()) return OutputFailed(io, command);
  return rejected.empty() ? kExitOk : kExitSomeFailed;
}

constexpr Option kOptions[] = {
    {"scheme", 's', "NAME",
     "lc, dewey, or auto (the default): each line's own, told from its first character (Dewey numbers come first)"},
    {"file", 'f', "FILE", "read FILE (\"-\": standard input); may be given more than once"},
    {"key", 0, nullptr,
     "print each line's shelf-order key, a tab, and the line: keys compare byte by byte (sort, SQL) as the call "
     "numbers stand on the shelf, and as this command orders the lines"},
    {"prefix", 0, "LIST", "more of the library's prefixes, separated by commas (REF, J, FIC and Oversize are known)"},
};

constexpr ExitStatus kStatuses[] = {kExitNoInput, kExitIoError};

}  // namespace

const Command kSortCommand = {
    .name = "sort",
    .usage = "[OPTION]... [-f FILE]...",
    .summary = "call numbers in shelf order, LC or Dewey",
    .about =
        "Print lines of call numbers in shelf order: LC (QA76.73.J38 S55 2010) or\n"
        "Dewey (813.54 S355b 1990), one a line, from the files of --file or from\n"
        "standard input. Class by class, each element by its own rule: class\n"
        "numbers and Cutters as decimals, a date before the same date with a letter,\n"
        "volumes by their numbers; spacing, case and full stops do not matter. Lines\n"
        "with equal call numbers keep their order.\n",
    .options = kOptions,
    .notes =
        "A prefix of the library's (REF 813.54 S355, J PZ7.S5) makes a grouping of\n"
        "its own: the call numbers without one first, then each prefix's, by the\n"
        "prefix's letters, each in shelf order. A J before a number of one or two\n"
        "digits is LC's class J (J 82 is J82).\n"
        "\n"
        "A line that is no call number of the scheme goes to the end, in its input\n"
        "order, and is reported on standard error with its line number.\n",
    .someFailed = "some lines are no call numbers",
    .statuses = kStatuses,
    .actions = {},
    .run = RunSort,
};

}  // namespace shelfkey::cli
