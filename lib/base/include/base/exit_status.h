// The exit statuses of every program of the project (the shelfkey tool, the
// setup program's helper), after the BSD sysexits convention, and the
// status that a library's Status gives.
#pragma once

#include <iterator>

#include "base/status.h"

namespace shelfkey {

enum ExitStatus : int {
  kExitOk = 0,
  kExitSomeFailed = 1,  // the run finished, but some inputs had problems
  kExitUsage = 64,      // wrong command line
  kExitDataError = 65,  // damaged data: a table index file, a table's text, a store
  kExitNoInput = 66,    // an input file cannot be found or opened
  kExitUnavailable = 69,  // a service cannot be reached, such as a library catalogue
  kExitSoftware = 70,   // an internal error: a bug, reported rather than hidden
  kExitCantCreate = 73, // an output file cannot be made
  kExitIoError = 74,    // reading or writing failed, such as a full disk
};

// What each status means, in the order of the numbers: the help texts and
// the manual page are made from this table, so that they name every status.
struct ExitStatusMeaning {
  ExitStatus status;
  const char* meaning;  // a phrase without a capital or a full stop
};
inline constexpr ExitStatusMeaning kExitStatusMeanings[] = {
    {kExitOk, "success"},
    {kExitSomeFailed, "the run finished, but some inputs had problems"},
    {kExitUsage, "wrong command line"},
    {kExitDataError, "damaged data: a table index file, a shelf-list store, a table's text"},
    {kExitNoInput, "an input file, a shelf list or a table index file cannot be opened"},
    {kExitUnavailable, "a catalogue cannot be reached, refuses, or does not answer in time"},
    {kExitSoftware, "an internal error, reported rather than hidden"},
    {kExitCantCreate, "an output file cannot be created"},
    {kExitIoError, "reading or writing failed, such as on a full disk"},
};

inline int ExitStatusOf(const Status& status) {
  // By Status::Code, in its order.
  constexpr int kByCode[] = {kExitOk,      kExitUsage,      kExitNoInput,   kExitDataError,
                             kExitIoError, kExitCantCreate, kExitDataError, kExitUnavailable};
  static_assert(std::size(kByCode) == static_cast<std::size_t>(Status::Code::kUnavailable) + 1);
  const auto code = static_cast<std::size_t>(status.code());
  return code < std::size(kByCode) ? kByCode[code] : kExitSoftware;
}

}  // namespace shelfkey
