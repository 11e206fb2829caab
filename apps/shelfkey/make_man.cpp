// make_man TEMPLATE OUTPUT: the tool's manual page from its template, with
// the line @EXIT_STATUS@ replaced by the exit statuses of the project's
// table, so that the page names each status as the programs give it.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/exit_status.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: make_man TEMPLATE OUTPUT\n", stderr);
    return shelfkey::kExitUsage;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_man: cannot open '%s'\n", argv[1]);
    return shelfkey::kExitNoInput;
  }
  std::string statuses;
  for (const shelfkey::ExitStatusMeaning& m : shelfkey::kExitStatusMeanings) {
    std::string sentence = m.meaning;
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    statuses += ".TP\n.B " + std::to_string(static_cast<int>(m.status)) + "\n" + sentence + ".\n";
  }
  std::ostringstream page;
  bool replaced = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "@EXIT_STATUS@") {
      page << statuses;
      replaced = true;
    } else {
      page << line << '\n';
    }
  }
  if (!replaced) {
    std::fprintf(stderr, "make_man: '%s' has no line @EXIT_STATUS@\n", argv[1]);
    return shelfkey::kExitDataError;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_man: cannot write '%s'\n", argv[2]);
    return shelfkey::kExitCantCreate;
  }
  return shelfkey::kExitOk;
}
