#include "command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace shelfkey::cli {
namespace {

// Help lines end by this column; an option's help begins at kHelpColumn.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kHelpColumn = 24;

constexpr Option kHelpOption = {"help", 'h', nullptr, "show this help"};

// Appends text to out word by word, the line going on from where out ends
// and each further line indented to indent.
void Wrap(std::string& out, const std::string& text, std::size_t indent) {
  std::size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!first && column + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
}

void AppendOption(std::string& out, const Option& option) {
  if (option.name == nullptr) {  // a heading of the options after it
    if (!out.empty() && out.back() == '\n' && out.size() >= 2 && out[out.size() - 2] != '\n') out += '\n';
    out += option.help;
    out += '\n';
    return;
  }
  std::string left = "  ";
  left += option.shortName != 0 ? std::string{'-', option.shortName, ','} + " " : std::string("    ");
  left += "--";
  left += option.name;
  if (option.value != nullptr) left += std::string(" ") + option.value;
  out += left;
  out.append(left.size() + 2 <= kHelpColumn ? kHelpColumn - left.size() : 2, ' ');
  Wrap(out, option.help, kHelpColumn);
  out += '\n';
}

// The actions' names as a list: "build, dump or check", each quoted or not.
std::string ActionNames(std::span<const Action> actions, bool quoted) {
  std::string names;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (i > 0) names += i + 1 == actions.size() ? " or " : ", ";
    names += quoted ? std::string("'") + actions[i].name + "'" : std::string(actions[i].name);
  }
  return names;
}

// "Exit status:" and a line for each of the given statuses, with its
// meaning from the project's table.
std::string ExitStatusText(const char* someFailed, std::span<const ExitStatus> statuses) {
  std::string out = "Exit status:\n";
  for (const ExitStatusMeaning& m : kExitStatusMeanings) {
    const char* meaning = m.meaning;
    bool given = m.status == kExitOk || m.status == kExitUsage;
    if (m.status == kExitSomeFailed) {
      given = someFailed != nullptr;
      meaning = someFailed;
    }
    for (ExitStatus s : statuses) given = given || s == m.status;
    if (!given) continue;
    char number[8];
    std::snprintf(number, sizeof number, "  %-4d", static_cast<int>(m.status));
    out += number;
    Wrap(out, meaning, 6);
    out += '\n';
  }
  return out;
}

}  // namespace

std::string HelpOf(const Command& command) {
  std::string help;
  const std::string prefix = std::string("shelfkey ") + command.name + " ";
  std::vector<std::string> usages;
  if (command.actions.empty()) {
    for (const char* at = command.usage; *at != '\0';) {
      const char* end = std::strchr(at, '\n');
      if (end == nullptr) end = at + std::strlen(at);
      usages.push_back(prefix + std::string(at, end));
      at = *end == '\0' ? end : end + 1;
    }
  } else {
    for (const Action& action : command.actions) usages.push_back(prefix + action.name + " " + action.operands);
  }
  for (std::size_t i = 0; i < usages.size(); ++i) help += (i == 0 ? "Usage: " : "       ") + usages[i] + "\n";
  help += command.about;
  help += "\n";
  for (const Option& option : command.options) AppendOption(help, option);
  AppendOption(help, kHelpOption);
  if (command.notes != nullptr) {
    help += "\n";
    help += command.notes;
  }
  help += "\n";
  help += ExitStatusText(command.someFailed, command.statuses);
  return help;
}

std::string Usage() {
  std::string usage =
      "Usage: shelfkey COMMAND [OPTION]... [ARGUMENT]...\n"
      "Cutter numbers from the Cutter Four-Figure and Cutter-Sanborn tables and\n"
      "the LC Cutter table, call numbers in shelf order and fitted into a shelf\n"
      "list, spine labels, and the table index files that hold the four-figure\n"
      "tables.\n"
      "\n"
      "Commands:\n";
  constexpr std::size_t kSummaryColumn = 34;
  // A synopsis too long for its column has its summary on the next line.
  auto line = [&](const std::string& synopsis, const char* summary) {
    const std::string text = "  " + synopsis;
    if (text.size() < kSummaryColumn) {
      usage += text + std::string(kSummaryColumn - text.size(), ' ');
    } else {
      usage += text + "\n" + std::string(kSummaryColumn, ' ');
    }
    usage += std::string(summary) + "\n";
  };
  for (const Command* command : Commands()) {
    if (command->actions.empty()) {
      // The first usage line, without the options that every command has.
      std::string synopsis = std::string(command->usage).substr(0, std::strcspn(command->usage, "\n"));
      if (const std::size_t at = synopsis.find("[OPTION]... "); at != std::string::npos) synopsis.erase(at, 12);
      line(std::string(command->name) + " " + synopsis, command->summary);
    } else {
      for (const Action& action : command->actions) {
        line(std::string(command->name) + " " + action.name + " " + action.operands, action.summary);
      }
    }
  }
  usage +=
      "\n"
      "Options:\n"
      "  -h, --help     show this help, or a command's help after the command\n"
      "  --version      show the version\n"
      "\n";
  std::vector<ExitStatus> all;
  const char* someFailed = nullptr;
  for (const ExitStatusMeaning& m : kExitStatusMeanings) {
    all.push_back(m.status);
    if (m.status == kExitSomeFailed) someFailed = m.meaning;
  }
  usage += ExitStatusText(someFailed, all);
  return usage;
}

int RunCommand(const Command& command, std::span<const char* const> argv, const Streams& io) {
  std::vector<Option> options(command.options.begin(), command.options.end());
  options.push_back(kHelpOption);
  Args args;
  if (auto error = ParseArgs(argv, options, args)) return UsageError(io, command.name, *error);
  if (args.Has("help")) {
    std::fputs(HelpOf(command).c_str(), io.out);
    return FinishOutput(io, command.name, kExitOk);
  }
  if (command.actions.empty()) return command.run(args, io);

  if (args.operands.empty()) return UsageError(io, command.name, "missing " + ActionNames(command.actions, true));
  for (const Action& action : command.actions) {
    if (args.operands.front() != action.name) continue;
    args.operands.erase(args.operands.begin());
    return action.run(args, io);
  }
  return UsageError(io, command.name,
                    "unknown action '" + args.operands.front() + "'; use " + ActionNames(command.actions, false));
}

int UsageError(const Streams& io, const char* command, const std::string& message) {
  std::fprintf(io.err, "shelfkey %s: %s\nTry 'shelfkey %s --help'.\n", command, message.c_str(), command);
  return kExitUsage;
}

int Failed(const Streams& io, const char* command, const shelfkey::Status& status) {
  std::fprintf(io.err, "shelfkey %s: %s\n", command, status.message().c_str());
  return ExitStatusOf(status);
}

int OutputFailed(const Streams& io, const char* command) {
  std::fprintf(io.err, "shelfkey %s: cannot write the output: %s\n", command, std::strerror(errno));
  return kExitIoError;
}

int FinishOutput(const Streams& io, const char* command, int status) {
  if (std::fflush(io.out) != 0 || std::ferror(io.out) != 0) return OutputFailed(io, command);
  return status;
}

}  // namespace shelfkey::cli
