// Small ISO 2709 records of our own for tests.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace shelfkey::testing {

// A record from (tag, data) pairs; data fields start with their indicators
// and use "$" for the subfield delimiter. coding is leader/09.
inline std::string MakeRecord(const std::vector<std::pair<std::string, std::string>>& fields, char coding = ' ') {
  std::string directory, data;
  for (const auto& [tag, content] : fields) {
    std::string field = content;
    for (char& c : field) {
      if (c == '$') c = '\x1F';
    }
    field += '\x1E';
    char entry[13];
    std::snprintf(entry, sizeof entry, "%.3s%04zu%05zu", tag.c_str(), field.size(), data.size());
    directory += entry;
    data += field;
  }
  directory += '\x1E';
  const std::size_t base = 24 + directory.size();
  const std::size_t length = base + data.size() + 1;
  char leader[25];
  std::snprintf(leader, sizeof leader, "%05zunam %c22%05zu   4500", length, coding, base);
  return std::string(leader) + directory + data + '\x1D';
}

}  // namespace shelfkey::testing
