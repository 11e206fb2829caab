// Builds a table index file from a table's text at build time, so that the
// sample tables exist whatever programs the build makes:
//   make_sample_index TABLE.tsv OUT.IDX
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shelfkey/index_file.h"
#include "shelfkey/table_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sample_index TABLE.tsv OUT.IDX\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "make_sample_index: cannot read %s\n", argv[1]);
    return 66;
  }
  shelfkey::index::TableText table;
  if (shelfkey::Status problem = shelfkey::index::ParseTableText(text, table); !problem.ok()) {
    std::fprintf(stderr, "%s:%llu: %s\n", argv[1], static_cast<unsigned long long>(problem.where().value_or(0)),
                 problem.message().c_str());
    return 65;
  }
  std::vector<unsigned char> bytes;
  if (shelfkey::Status problem = shelfkey::index::WriteIndex(table.contents, bytes); !problem.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.message().c_str());
    return 65;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "make_sample_index: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 73;
  }
  return 0;
}
