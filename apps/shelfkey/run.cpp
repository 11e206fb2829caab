#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"

#ifndef SHELFKEY_VERSION
#error "SHELFKEY_VERSION must be defined by the build"
#endif

namespace shelfkey::cli {

std::span<const Command* const> Commands() {
  static constexpr const Command* kCommands[] = {&kCutterCommand, &kKeyCommand, &kMarcCommand,   &kSortCommand,
                                                 &kShelfCommand,  &kFitCommand, &kLabelsCommand, &kIndexCommand};
  return kCommands;
}

int Run(int argc, const char* const* argv, const Streams& io) {
  std::vector<const char*> rest(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (rest.empty()) {
    std::fputs(Usage().c_str(), io.err);
    return kExitUsage;
  }
  const std::string name = rest.front();
  const std::span<const char* const> commandArgs(rest.data() + 1, rest.size() - 1);
  if (name == "-h" || name == "--help") {
    std::fputs(Usage().c_str(), io.out);
    return FinishOutput(io, "--help", kExitOk);
  }
  if (name == "--version") {
    std::fputs("shelfkey " SHELFKEY_VERSION "\n", io.out);
    return FinishOutput(io, "--version", kExitOk);
  }
  for (const Command* command : Commands()) {
    if (name == command->name) return RunCommand(*command, commandArgs, io);
  }
  std::fprintf(io.err, "shelfkey: unknown command '%s'\nTry 'shelfkey --help'.\n", name.c_str());
  return kExitUsage;
}

}  // namespace shelfkey::cli
