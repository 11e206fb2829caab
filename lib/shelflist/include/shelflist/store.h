// The shelf-list store: an SQLite file with one row per call number (its
// scheme, class, shelf-order key, Cutter, heading as written and as it
// files, title), an index on the key for the neighbours of a call number and
// one on the heading for an author's works in a class.
//
// A file that is not a store of ours, a store of a newer format, or a
// damaged one is reported and never changed. Entries go in by batches, each
// one transaction: a run killed in the middle of one leaves the store as it
// was before that batch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/status.h"
#include "shelflist/shelf_list.h"

struct sqlite3;
struct sqlite3_stmt;

namespace shelfkey::shelflist {

// A store is used by one thread at a time (each thread opens its own).
class Store : public ShelfList {
 public:
  enum class Mode {
    kRead,   // the store must exist; nothing is written
    kWrite,  // made if it does not exist (or is an empty file); checked whole before anything is written
  };

  // The format this version writes; it reads no newer one.
  static constexpr int kFormat = 1;

  static shelfkey::Status Open(const std::string& path, Mode mode, std::unique_ptr<Store>& out);
  ~Store() override;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Adds entries in one transaction: all of them, or none. An entry that the
  // store holds already (the same call number, heading and title) is left
  // out and counted in kept.
  shelfkey::Status Add(std::span<const ShelfEntry> entries, std::uint64_t& added, std::uint64_t& kept);

  // Holds one read of the store across many lookups (a run of fits): far
  // fewer file locks and reads, and what is read stays cached. Another
  // program that writes the store waits until it is released; Add releases
  // it first.
  shelfkey::Status HoldReading();
  void ReleaseReading();

  // Holds the store for a run that reads it and then adds to it (a batch
  // fitted and written back): nobody else writes it until the run's Add
  // (or the end of the run), so that two runs never give one number to two
  // works. Waits for another run that holds it; waiting is called once
  // when it must.
  shelfkey::Status HoldWriting(const std::function<void()>& waiting);

  // An import: a run of Adds, many batches, best in shelf order. Into a
  // store that holds no entry yet they are one transaction, all or nothing,
  // the heading index made once at the end (the fast way to fill a new
  // store); into one that holds entries each batch is a transaction of its
  // own, as Add alone. Waits for another run that writes the store (waiting
  // is called once when it must). A failed Add ends the import.
  shelfkey::Status BeginImport(const std::function<void()>& waiting);
  // Whether the import under way is one transaction (nothing of it stays
  // when it fails).
  bool ImportIsWhole() const { return importing_; }
  // Ends it: kept, or (keep false) rolled back where it is one transaction.
  shelfkey::Status EndImport(bool keep);

  // Every entry within range (all of them without one), in shelf order;
  // each returns false to stop.
  shelfkey::Status ForEach(const std::optional<KeyRange>& range, const std::function<bool(const ShelfEntry&)>& each);
  shelfkey::Status Count(std::uint64_t& out);
  // The first entries within range, in shelf order, at most limit of them.
  shelfkey::Status Range(const KeyRange& range, std::size_t limit, std::vector<ShelfEntry>& out);

  // ShelfList
  shelfkey::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) override;
  shelfkey::Status BeginReading() override { return HoldReading(); }
  void EndReading() override { ReleaseReading(); }
  bool FollowsItsSource() const override { return true; }
  std::unique_ptr<ShelfList> CachingClasses() override;

 private:
  Store(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  shelfkey::Status Prepare();
  shelfkey::Status Failure(const std::string& doing) const;
  shelfkey::Status FirstEntry(sqlite3_stmt* statement, std::optional<ShelfEntry>& out);

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* before_ = nullptr;
  sqlite3_stmt* atOrAfter_ = nullptr;
  sqlite3_stmt* byHeading_ = nullptr;
  sqlite3_stmt* range_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  bool holding_ = false;
  bool writing_ = false;  // HoldWriting's transaction is open
  bool importing_ = false;  // an import into a new store: one transaction
};

// A store read a class at a time, for a run of many fits: a class of at
// most classLimit entries is read whole at its first lookup and looked up in
// memory from then on; a larger one is looked up in the store. The store
// must not change while it is in use.
class ClassCachedStore : public ShelfList {
 public:
  explicit ClassCachedStore(Store& store, std::size_t classLimit = 2000, std::size_t totalLimit = 1000000)
      : store_(store), classLimit_(classLimit), totalLimit_(totalLimit) {}

  shelfkey::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) override;

 private:
  // The class's entries in memory, or null when it is too large.
  shelfkey::Status Class(const KeyRange& range, MemoryShelfList*& out);

  Store& store_;
  std::size_t classLimit_, totalLimit_, held_ = 0;
  std::unordered_map<std::string, std::unique_ptr<MemoryShelfList>> classes_;  // by range
};

}  // namespace shelfkey::shelflist
