// The catalogues of the tests, for scripts: a real Zebra server on
// 127.0.0.1 with the catalogue tests' records, and a listener that takes
// connections and never answers. Prints, a line each,
//   z3950 ADDRESS / sru ADDRESS / silent PORT / records FILE (the same records in a file)
// then runs until its standard input ends, and stops both (also when the
// script dies: its standard input ends then too). Without Zebra it prints
// "skipped: WHY" and exits 77.
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue_records.h"
#include "silent_listener.h"
#include "temp_dir.h"
#include "zebra_server.h"

int main() {
  using namespace shelfkey::testing;
  TempDir files;
  ZebraServer server(Records());
  if (!server.why().empty()) {
    std::printf("skipped: %s\n", server.why().c_str());
    return 77;
  }
  // The silent one takes every connection and holds it, so that however
  // many the scripts make, each is taken and none is answered.
  int silentPort = 0;
  const int listening = Listen(silentPort);
  const std::string records = files.Write("records.mrc", Records());
  std::printf("z3950 %s\nsru %s\nsilent %d\nrecords %s\n", server.Z3950().c_str(), server.Sru().c_str(),
              silentPort, records.c_str());
  std::fflush(stdout);
  std::vector<int> held;
  for (;;) {
    pollfd fds[2] = {{0, POLLIN, 0}, {listening, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      const int taken = ::accept(listening, nullptr, nullptr);
      if (taken >= 0) held.push_back(taken);
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      if (::read(0, buffer, sizeof buffer) <= 0) break;  // the script has ended
    }
  }
  for (int fd : held) ::close(fd);
  ::close(listening);
  return 0;
}
