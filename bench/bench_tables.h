// Tables of invented entries for the benchmarks, of any size, in the
// writer's own layout or in small groups as other writers make them.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "shelfkey/index_file.h"

namespace bench {

inline const char* const kSyllables[] = {"an", "ber", "car", "den", "el", "fox", "gar", "hol",
                                         "ing", "jon", "kel", "lam", "mor", "nes", "ol", "par",
                                         "ross", "son", "ter", "ul", "ver", "wil", "yan", "zim"};

// A name of 2 to 4 syllables with a capital.
inline std::string RandomName(std::mt19937& rng) {
  std::string name;
  for (int n = 2 + static_cast<int>(rng() % 3); n > 0; --n) name += kSyllables[rng() % 24];
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

// A table file of entries unique names (in capitals, at most 12 characters),
// in groups of groupSize entries (0: the writer's own grouping).
inline std::vector<unsigned char> MakeTable(std::size_t entries, std::size_t groupSize, unsigned seed = 2024) {
  std::mt19937 rng(seed);
  std::set<std::string> unique;
  while (unique.size() < entries) {
    std::string text = RandomName(rng) + (rng() % 2 ? RandomName(rng) : "");
    for (char& c : text) c = static_cast<char>(c >= 'a' ? c - 32 : c);
    unique.insert(text.substr(0, 12));
  }
  shelfkey::index::Contents contents;
  std::uint32_t number = 100;
  for (const std::string& t : unique) contents.entries.push_back({t, number++ % 1000});
  if (groupSize > 0) contents.groups = shelfkey::index::ChooseGroups(contents.entries, groupSize, 7);
  std::vector<unsigned char> bytes;
  if (!shelfkey::index::WriteIndex(contents, bytes).ok()) bytes.clear();
  return bytes;
}

}  // namespace bench
