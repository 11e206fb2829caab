// Writes the worked example's table index file as CUT4FIG.IDX and CS4FIG.IDX
// into the current folder, for runs of the Windows program.
#include <cstdio>

#include "example_index.h"

int main() {
  for (const char* name : {"CUT4FIG.IDX", "CS4FIG.IDX"}) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) return 73;
    std::fwrite(shelfkey::testing::kExampleIndex.data(), 1, shelfkey::testing::kExampleIndex.size(), f);
    if (std::fclose(f) != 0) return 74;
  }
  return 0;
}
