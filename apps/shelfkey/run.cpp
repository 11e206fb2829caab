#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "args.h"
#include "cli.h"
#include "commands.h"

#ifndef SHELFKEY_VERSION
#error "SHELFKEY_VERSION must be defined by the build"
#endif

namespace shelfkey::cli {
namespace {

// Every command: its name, the lines that show it in the usage, and what runs it.
struct Command {
  const char* name;
  struct Line {
    const char* synopsis;
    const char* summary;
  } lines[3];
  int (*run)(std::span<const char* const> args, const Streams& io);
};

constexpr Command kCommands[] = {
    {"cutter", {{"cutter HEADING...", "the Cutter number of each heading"}}, RunCutter},
    {"key", {{"key HEADING...", "the filing key of each heading"}}, RunKey},
    {"marc", {{"marc FILE...", "the Cutter number of each record of MARC files"}}, RunMarc},
    {"sort", {{"sort [-f FILE]...", "call numbers in shelf order, LC or Dewey"}}, RunSort},
    {"shelf",
     {{"shelf import STORE FILE...", "add MARC or text files' call numbers"},
      {"shelf list STORE", "a shelf list in shelf order"},
      {"shelf check STORE", "numbers used twice, headings out of order"}},
     RunShelf},
    {"fit", {{"fit -l SRC --class C HEADING...", "call numbers that fit a shelf list"}}, RunFit},
    {"labels", {{"labels -f FILE -o LABELS.pdf", "spine labels for call numbers, a PDF"}}, RunLabels},
    {"index",
     {{"index build TSV -o FILE", "build a table index file from a table's text"},
      {"index dump FILE", "print a table index file as its text"},
      {"index check FILE", "check a table index file's format"}},
     RunIndex},
};

// The usage, made from the command table so that it always names every command.
std::string Usage() {
  std::string usage =
      "Usage: shelfkey COMMAND [OPTION]... [ARGUMENT]...\n"
      "Cutter numbers from the Cutter Four-Figure and Cutter-Sanborn tables and\n"
      "the LC Cutter table, call numbers in shelf order and fitted into a shelf\n"
      "list, and the table index files that hold the four-figure tables.\n"
      "\n"
      "Commands:\n";
  for (const Command& command : kCommands) {
    for (const Command::Line& line : command.lines) {
      if (line.synopsis == nullptr) break;
      char text[160];
      std::snprintf(text, sizeof text, "  %-31s %s\n", line.synopsis, line.summary);
      usage += text;
    }
  }
  usage +=
      "\n"
      "Options:\n"
      "  -h, --help     show this help, or a command's help after the command\n"
      "  --version      show the version\n"
      "\n"
      "Exit status: 0 success, 1 some input lines had problems, 64 wrong command\n"
      "line, 65 damaged table index file or malformed table text, 66 a file cannot\n"
      "be opened, 73 an output file cannot be created, 74 a read or write error.\n";
  return usage;
}

}  // namespace

int Run(int argc, const char* const* argv, const Streams& io) {
  std::vector<const char*> rest(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (rest.empty()) {
    std::fputs(Usage().c_str(), io.err);
    return kExitUsage;
  }
  const std::string command = rest.front();
  const std::span<const char* const> commandArgs(rest.data() + 1, rest.size() - 1);
  if (command == "-h" || command == "--help") {
    std::fputs(Usage().c_str(), io.out);
    return FinishOutput(io, "--help", kExitOk);
  }
  if (command == "--version") {
    std::fputs("shelfkey " SHELFKEY_VERSION "\n", io.out);
    return FinishOutput(io, "--version", kExitOk);
  }
  for (const Command& c : kCommands) {
    if (command == c.name) return c.run(commandArgs, io);
  }
  std::fprintf(io.err, "shelfkey: unknown command '%s'\nTry 'shelfkey --help'.\n", command.c_str());
  return kExitUsage;
}

}  // namespace shelfkey::cli
