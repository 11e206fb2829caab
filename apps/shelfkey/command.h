// The tool's commands, each described once: its options with their help,
// its actions (shelf import, index build), the statuses it can give and the
// function that runs it. Reading the command line, --help, the usage and
// the dispatch to an action are done here for every command alike.
#pragma once

#include <span>
#include <string>

#include "args.h"
#include "base/status.h"
#include "cli.h"

namespace shelfkey::cli {

// An action of a command that has several: the first operand names it.
struct Action {
  const char* name;
  const char* operands;  // after the action's name in the usage line ("STORE FILE...")
  const char* summary;   // its line in the tool's usage
  int (*run)(const Args& args, const Streams& io);  // args.operands without the action's name
};

struct Command {
  const char* name;
  const char* usage;    // the usage after the command's name; lines by '\n'. Unused with actions.
  const char* summary;  // its line in the tool's usage. Unused with actions.
  const char* about;    // what the command does, before the options (lines of at most 79 columns)
  std::span<const Option> options;  // --help is added to every command
  const char* notes;    // after the options, or nullptr
  // What status 1 means for this command, or nullptr when it never gives it.
  const char* someFailed;
  std::span<const ExitStatus> statuses;  // the others it can give, besides 0 and 64
  std::span<const Action> actions;       // none: run runs the command
  int (*run)(const Args& args, const Streams& io);
};

// Every command, in the order of the tool's usage.
std::span<const Command* const> Commands();

// Reads argv (the arguments after the command's name) by the command's
// options, answers --help, and runs the command or the action it names.
int RunCommand(const Command& command, std::span<const char* const> argv, const Streams& io);

// A command's --help text, and the tool's usage.
std::string HelpOf(const Command& command);
std::string Usage();

// Prints "shelfkey COMMAND: message" and a pointer to the help; returns kExitUsage.
int UsageError(const Streams& io, const char* command, const std::string& message);

// Prints "shelfkey COMMAND: " and the status's message; returns its exit status.
int Failed(const Streams& io, const char* command, const shelfkey::Status& status);

// Reports that writing the output failed (errno says why); returns kExitIoError.
int OutputFailed(const Streams& io, const char* command);

// Flushes the output; a failed write (such as a full disk) is reported and
// gives kExitIoError, otherwise status is returned.
int FinishOutput(const Streams& io, const char* command, int status);

// The commands' descriptions, each in its command's file.
extern const Command kCutterCommand;
extern const Command kKeyCommand;
extern const Command kMarcCommand;
extern const Command kSortCommand;
extern const Command kShelfCommand;
extern const Command kFitCommand;
extern const Command kLabelsCommand;
extern const Command kIndexCommand;

}  // namespace shelfkey::cli
