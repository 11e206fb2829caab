// The floor of bench/labels.sh: the same call numbers' text written to a
// PDF by the same library, in the same font, 30 labels a page, with no
// layout: each call number cut at its spaces, each piece a line, at fixed
// places, without reading the call number, measuring, breaking or fitting.
//   labels_floor CALLS.txt OUT.pdf
#include <cstdio>
#include <fstream>
#include <string>

#include "base/files.h"
#include "pdf_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: labels_floor CALLS.txt OUT.pdf\n");
    return 64;
  }
  std::ifstream in(argv[1]);
  shelfkey::labels::PdfWriter writer;
  if (!writer.Open(612, 792, "Spine labels").ok()) return 74;
  int place = 0;
  for (std::string line; std::getline(in, line);) {
    if (place % 30 == 0 && !writer.NewPage().ok()) return 74;
    const double x = 17.5 + (place % 3) * 198.0;
    double y = 792 - 40 - ((place % 30) / 3) * 72.0;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      if (!writer.Text(x, y, 9, std::string_view(line).substr(at, end - at)).ok()) return 74;
      y -= 10;
      at = end + 1;
    }
    ++place;
  }
  std::string pdf;
  if (!writer.Finish(pdf).ok()) return 74;
  return shelfkey::files::ReplaceFile(argv[2], pdf).ok() ? 0 : 73;
}
