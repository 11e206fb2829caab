#include "cli.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "base/files.h"

namespace {

// A descriptor 0, 1 or 2 that the caller closed would be handed to the
// next file opened (an output file would receive the report): each is
// taken by /dev/null first, opened the wrong way round, so that a read of
// standard input or a write to standard output fails and is reported.
void GuardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);  // fd was free: open gives the lowest
  }
}

void Say(const char* text) {
  const std::size_t n = std::strlen(text);
  if (::write(2, text, n) < 0) { /* nowhere left to say it */ }
}

// Interrupted while a file is being written: its temporary file goes, and
// the program ends as the signal would have ended it.
void OnSignal(int signal) {
  if (shelfkey::files::RemovePendingTemporaries() > 0) {
    Say(signal == SIGPIPE   ? "shelfkey: stopped: standard output was closed (SIGPIPE); the output file was not written\n"
        : signal == SIGINT  ? "shelfkey: interrupted (SIGINT); the output file was not written\n"
        : signal == SIGHUP  ? "shelfkey: stopped (SIGHUP); the output file was not written\n"
                            : "shelfkey: stopped (SIGTERM); the output file was not written\n");
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void HandleInterruptions() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction current {};
    // A signal that the caller ignores (nohup, a shell's background job) stays ignored.
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace
#endif

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/wide.h"

namespace {

// Ctrl+C, Ctrl+Break, a closed console: the temporary output file goes.
BOOL WINAPI OnConsoleEvent(DWORD) {
  if (shelfkey::files::RemovePendingTemporaries() > 0) {
    static const char kSaid[] = "shelfkey: interrupted; the output file was not written\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kSaid, sizeof kSaid - 1, &written, nullptr);
  }
  return FALSE;  // and the program ends as it would have
}

}  // namespace

// Arguments come as UTF-16 and go on as UTF-8; the standard streams carry
// bytes as they are (no CR added before LF, so reports and records are the
// same bytes as on Linux), and the console shows UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(shelfkey::Narrow(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  return shelfkey::cli::Run(static_cast<int>(pointers.size()), pointers.data(), {stdin, stdout, stderr});
}
#else
int main(int argc, char** argv) {
  GuardStandardDescriptors();
  HandleInterruptions();
  return shelfkey::cli::Run(argc, argv, {stdin, stdout, stderr});
}
#endif
