// The shelfkey command-line tool, callable in-process for the tests.
#pragma once

#include <cstdio>

#include "base/exit_status.h"

namespace shelfkey::cli {

struct Streams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// Runs one command line (argv[0] is the program's name) and returns its exit status.
int Run(int argc, const char* const* argv, const Streams& io);

}  // namespace shelfkey::cli
