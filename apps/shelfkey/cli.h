// The shelfkey command-line tool, callable in-process for the tests.
#pragma once

#include <cstdio>

#include "base/exit_status.h"

namespace shelfkey::cli {

// Exit statuses: the project's own, after the BSD sysexits convention.
using cutter::ExitStatus;
using cutter::ExitStatusOf;
using cutter::kExitCantCreate;
using cutter::kExitDataError;
using cutter::kExitIoError;
using cutter::kExitNoInput;
using cutter::kExitOk;
using cutter::kExitSomeFailed;
using cutter::kExitSoftware;
using cutter::kExitUnavailable;
using cutter::kExitUsage;

struct Streams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// Runs one command line (argv[0] is the program's name) and returns its exit status.
int Run(int argc, const char* const* argv, const Streams& io);

}  // namespace shelfkey::cli
