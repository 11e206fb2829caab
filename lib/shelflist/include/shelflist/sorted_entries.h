// Entries put into shelf order before they are written: an import of a
// million call numbers goes into the store page after page instead of
// jumping about it, which is what makes it fast. Entries are held in memory
// a batch at a time; each full batch is sorted and set aside in a temporary
// file, and the batches are merged when the entries are taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "base/status.h"
#include "shelflist/shelf_list.h"

namespace shelfkey::shelflist {

class SortedEntries {
 public:
  explicit SortedEntries(std::size_t batch = 100000) : batch_(batch) {}
  ~SortedEntries();
  SortedEntries(const SortedEntries&) = delete;
  SortedEntries& operator=(const SortedEntries&) = delete;

  cutter::Status Add(ShelfEntry entry);

  // Every entry added, in shelf order (entries of one key in the order they
  // were added), given a batch at a time; a failing take ends it with its
  // status. The entries are gone afterwards.
  using Take = std::function<cutter::Status(std::span<const ShelfEntry>)>;
  cutter::Status TakeAll(const Take& take);

 private:
  cutter::Status SetAside();

  std::size_t batch_;
  std::vector<ShelfEntry> memory_;
  std::vector<std::pair<std::FILE*, std::uint64_t>> runs_;  // each sorted batch set aside, its entry count
};

}  // namespace shelfkey::shelflist
