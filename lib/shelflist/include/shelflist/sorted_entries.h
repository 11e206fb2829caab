// Entries put into shelf order before they are written: an import of a
// million call numbers goes into the store page after page instead of
// jumping about it, which is what makes it fast. Entries are kept packed in
// memory, up to a budget; each time it is reached they are sorted and set
// aside in a temporary file, and the sorted runs are merged when the entries
// are taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "shelflist/shelf_list.h"

namespace shelfkey::shelflist {

class SortedEntries {
 public:
  // batch: entries given to a take at a time; budget: bytes of packed
  // entries held in memory before they are set aside.
  explicit SortedEntries(std::size_t batch = 100000, std::size_t budget = 64 << 20)
      : batch_(batch), budget_(budget) {}
  ~SortedEntries();
  SortedEntries(const SortedEntries&) = delete;
  SortedEntries& operator=(const SortedEntries&) = delete;

  shelfkey::Status Add(const ShelfEntry& entry);

  // Every entry added, in shelf order (entries of one key in the order they
  // were added), given a batch at a time; a failing take ends it with its
  // status. The entries are gone afterwards.
  using Take = std::function<shelfkey::Status(std::span<const ShelfEntry>)>;
  shelfkey::Status TakeAll(const Take& take);

 private:
  shelfkey::Status SetAside();
  void SortHeld();

  std::size_t batch_, budget_;
  std::string packed_;                // the entries held, one after another
  std::vector<std::uint64_t> starts_;  // where each begins in packed_
  std::vector<std::FILE*> runs_;       // the sorted runs set aside
};

}  // namespace shelfkey::shelflist
