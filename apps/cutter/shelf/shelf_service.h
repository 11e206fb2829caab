// The dialog's shelf lists: where a heading's call number falls among the
// library's call numbers. ShelfAnswerer does the work on the thread that
// calls it; ShelfService runs it on a thread of its own and hands each answer
// to the user-interface thread, so that a slow catalogue never holds up the
// window.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "base/status.h"
#include "platform/platform.h"

namespace shelfkey::shelflist {
class ShelfList;
}

namespace cutter::shelf {

struct ShelfOptions {
  int timeoutSeconds = 10;  // each question to a catalogue, as a whole
  std::size_t neighbours = 5;  // shown before and after the proposal
};

class ShelfAnswerer {
 public:
  explicit ShelfAnswerer(ShelfOptions options = {});
  ~ShelfAnswerer();
  ShelfAnswerer(const ShelfAnswerer&) = delete;
  ShelfAnswerer& operator=(const ShelfAnswerer&) = delete;

  // The proposal for the query among its neighbours. The shelf list stays
  // open for the next query with the same source; a file is read again when
  // it has changed, a catalogue that failed is asked afresh.
  platform::ShelfAnswer Answer(const platform::ShelfQuery& query);

 private:
  shelfkey::Status Open(const std::string& source);  // Ok, or why it cannot be used
  void Forget();

  ShelfOptions options_;
  std::string source_;  // of shelf_
  bool lc_ = true;      // the scheme it was read for
  std::uint64_t size_ = 0;
  std::time_t modified_ = 0;
  std::unique_ptr<shelfkey::shelflist::ShelfList> shelf_;
};

// Hands a piece of work to the user-interface thread, to run there later.
using UiPoster = std::function<void(std::function<void()>)>;

class ShelfService : public platform::ShelfLists {
 public:
  ShelfService(UiPoster post, ShelfOptions options = {});
  // Waits for a query in progress, unless it is asking a catalogue: that one
  // is left to end on its own and its answer is dropped.
  ~ShelfService() override;
  ShelfService(const ShelfService&) = delete;
  ShelfService& operator=(const ShelfService&) = delete;

  // Only the latest query that waits is answered: one typed over before its
  // turn came is dropped.
  void Ask(const platform::ShelfQuery& query, std::function<void(const platform::ShelfAnswer&)> answer) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace cutter::shelf
