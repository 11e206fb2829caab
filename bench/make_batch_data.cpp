// Writes the inputs of the batch benchmark:
//   make_batch_data headings FILE N
//     N realistic headings (surname, forenames; mostly ASCII, some with
//     diacritics, a few with prefixes and record punctuation)
//   make_batch_data table FILE ENTRIES [GROUP-SIZE]
//     a table index file of invented entries, in the writer's own groups or
//     in groups of GROUP-SIZE entries
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_tables.h"

namespace {

const char* kAccented[] = {"\xC3\xA9", "\xC3\xB6", "\xC3\xBC", "\xC3\xA1", "\xC5\x82", "\xC3\xB8", "\xC4\x8D",
                           "\xC3\xB1", "\xC3\x9F"};
const char* kPrefixes[] = {"Mc", "Mac ", "Van ", "De ", "Le ", "O'", "St. "};

int WriteHeadings(const char* path, long count) {
  std::mt19937 rng(1);
  std::FILE* headings = std::fopen(path, "wb");
  if (headings == nullptr) return 73;
  std::string line;
  for (long i = 0; i < count; ++i) {
    line.clear();
    if (rng() % 12 == 0) line += kPrefixes[rng() % 7];
    std::string surname = bench::RandomName(rng);
    if (rng() % 8 == 0) surname.insert(1 + rng() % (surname.size() - 1), kAccented[rng() % 9]);
    line += surname + ", " + bench::RandomName(rng);
    if (rng() % 5 == 0) line += " " + std::string(1, static_cast<char>('A' + rng() % 26)) + ".";
    if (rng() % 10 == 0) line += ", 19" + std::to_string(10 + rng() % 90) + "-";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), headings);
  }
  return std::fclose(headings) == 0 ? 0 : 74;
}

int WriteTable(const char* path, std::size_t entries, std::size_t groupSize) {
  const std::vector<unsigned char> bytes = bench::MakeTable(entries, groupSize);
  if (bytes.empty()) return 65;
  std::FILE* table = std::fopen(path, "wb");
  if (table == nullptr) return 73;
  std::fwrite(bytes.data(), 1, bytes.size(), table);
  return std::fclose(table) == 0 ? 0 : 74;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "headings") == 0) return WriteHeadings(argv[2], std::atol(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "table") == 0) {
    return WriteTable(argv[2], std::strtoul(argv[3], nullptr, 10), argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0);
  }
  std::fputs("usage: make_batch_data headings FILE N | table FILE ENTRIES [GROUP-SIZE]\n", stderr);
  return 64;
}
