// The store: made, written by batches, read back in shelf order; and what is
// no store of ours, of a newer format, or damaged, reported and left alone.
// An import's entries put in shelf order first, batches set aside and merged.
#include "shelflist/store.h"

#include "shelflist/sorted_entries.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace shelfkey::shelflist {
namespace {

using callnumber::Classification;

// The scheme comes from DetectClassification on the call number itself, and the result is
// dereferenced, so every call number given here must be one it recognizes. A failed MakeEntry is a
// non-fatal failure naming the call number, and the entry is returned as MakeEntry left it.
ShelfEntry E(const char* callNumber, const char* heading, const char* title = "") {
  ShelfEntry e;
  EXPECT_TRUE(MakeEntry(callNumber, *callnumber::DetectClassification(callNumber), heading, title, e).ok())
      << callNumber;
  return e;
}

// Each entry is shown as "callNumber|heading" in the order ForEach visits them. The callback
// returns true to go on. With no range the whole store is listed.
std::vector<std::string> Listed(Store& store, const std::optional<KeyRange>& range = std::nullopt) {
  std::vector<std::string> out;
  EXPECT_TRUE(store.ForEach(range, [&](const ShelfEntry& e) {
                     out.push_back(e.callNumber + "|" + e.heading);
                     return true;
                   }).ok());
  return out;
}

TEST(Store, MadeWrittenAndReadInShelfOrder) {
  shelfkey::testing::TempDir dir;
  const std::string path = dir.File("shelf.db");
  std::unique_ptr<Store> store;
  // Opening a missing path for reading gives kNotFound. Only the write-mode open that follows
  // makes the file.
  ASSERT_EQ(Store::Open(path, Store::Mode::kRead, store).code(), shelfkey::Status::Code::kNotFound);
  ASSERT_TRUE(Store::Open(path, Store::Mode::kWrite, store).ok());
  // LC and Dewey call numbers are given out of shelf order, so the listing at 190 shows the order
  // comes from sort keys and not from adding. "813.54 S355b" is listed first, then B1, QA76.5 and
  // QA76.73.J38.
  const std::vector<ShelfEntry> batch = {E("QA76.73.J38 S55 2010", "Smith, Al", "Java"), E("B1", "Aa"),
                                         E("QA76.5", "Baker"), E("813.54 S355b", "Sale, Ed")};
  std::uint64_t added = 0, kept = 0;
  ASSERT_TRUE(store->Add(batch, added, kept).ok());
  EXPECT_EQ(added, 4u);
  // The counts describe this call alone: added drops from 4 to 0. Entries already stored count as
  // kept, not added.
  ASSERT_TRUE(store->Add(batch, added, kept).ok());  // the same again: kept, not doubled
  EXPECT_EQ(added, 0u);
  EXPECT_EQ(kept, 4u);
  // Closing the store here makes every read below go through a fresh read-mode open.
  store.reset();

  ASSERT_TRUE(Store::Open(path, Store::Mode::kRead, store).ok());
  EXPECT_EQ(Listed(*store), (std::vector<std::string>{"813.54 S355b|Sale, Ed", "B1|Aa", "QA76.5|Baker",
                                                      "QA76.73.J38 S55 2010|Smith, Al"}));
  KeyRange qa;
  std::string classPart;
  // ClassRange gives the key range of class QA76.73. Only the Java book falls in it; QA76.5 does
  // not.
  ASSERT_TRUE(ClassRange("QA76.73", Classification::kLc, qa, classPart).ok());
  EXPECT_EQ(Listed(*store, qa), std::vector<std::string>{"QA76.73.J38 S55 2010|Smith, Al"});
  std::optional<ShelfEntry> e;
  // The range runs from "" to "~", which spans every key this test stores.
  KeyRange all{"", "~", ""};
  // Before gives the last entry below QA76.6's key (QA76.5), and AtOrAfter the first at or above
  // it (QA76.73.J38). That entry comes back with its title, cutter and class part, as MakeEntry
  // split them.
  ASSERT_TRUE(store->Before(E("QA76.6", "").sortKey, all, e).ok());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->callNumber, "QA76.5");
  ASSERT_TRUE(store->AtOrAfter(E("QA76.6", "").sortKey, all, e).ok());
  EXPECT_EQ(e->callNumber, "QA76.73.J38 S55 2010");
  EXPECT_EQ(e->title, "Java");
  EXPECT_EQ(e->cutter, "S55");
  EXPECT_EQ(e->classPart, "QA76.73.J38");
  std::vector<std::string> works;
  // Works are found by MatchKey of the heading within the QA76.73 range; "Java" comes back with
  // the title key "JAVA".
  ASSERT_TRUE(store->ForHeading(MatchKey("Smith, Al"), qa, [&](const ShelfEntry& w) { works.push_back(w.titleKey); }).ok());
  EXPECT_EQ(works, std::vector<std::string>{"JAVA"});
  std::uint64_t count = 0;
  ASSERT_TRUE(store->Count(count).ok());
  EXPECT_EQ(count, 4u);
}

TEST(Store, WhatIsNoStoreOfOursIsReportedAndLeftAlone) {
  shelfkey::testing::TempDir dir;
  // A plain text file.
  const std::string text = dir.Write("text.db", std::string("QA76\nB1\n"));
  sqlite3* db = nullptr;
  const std::string other = dir.File("other.db");
  // A real SQLite database whose only table is not ours.
  sqlite3_open(other.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::string newer = dir.File("newer.db");
  {
    std::unique_ptr<Store> store;
    ASSERT_TRUE(Store::Open(newer, Store::Mode::kWrite, store).ok());
  }
  // A store made by Open, whose user_version is then raised to 2 by hand.
  sqlite3_open(newer.c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const struct {
    std::string path;
    shelfkey::Status::Code code;
    const char* message;
  } cases[] = {
      {text, shelfkey::Status::Code::kDamaged, "is not a shelf list (it is no SQLite database)"},
      {other, shelfkey::Status::Code::kDamaged, "is not a shelf list (it is another SQLite database)"},
      {newer, shelfkey::Status::Code::kUnsupported, "a shelf list of a newer format (2)"},
      {dir.path().string(), shelfkey::Status::Code::kNotFound, "is not a file"},
  };
  // Each path must fail in both modes with its code and message and no store. Its bytes are
  // compared before and after, so even a write-mode open must leave it untouched.
  for (const auto& c : cases) {
    const std::string before = shelfkey::testing::Slurp(c.path);
    for (Store::Mode mode : {Store::Mode::kRead, Store::Mode::kWrite}) {
      std::unique_ptr<Store> store;
      const shelfkey::Status opened = Store::Open(c.path, mode, store);
      EXPECT_EQ(opened.code(), c.code) << c.path;
      EXPECT_NE(opened.message().find(c.message), std::string::npos) << opened.message();
      EXPECT_FALSE(store);
    }
    EXPECT_EQ(shelfkey::testing::Slurp(c.path), before) << c.path << " was changed";
  }
}

TEST(Store, ADamagedStoreIsNeverWritten) {
  shelfkey::testing::TempDir dir;
  const std::string path = dir.File("shelf.db");
  {
    std::unique_ptr<Store> store;
    ASSERT_TRUE(Store::Open(path, Store::Mode::kWrite, store).ok());
    std::vector<ShelfEntry> many;
    // 3000 entries make the file far larger than the span damaged below; the assert at 266 checks
    // it is over 20000 bytes.
    for (int i = 1; i <= 3000; ++i) many.push_back(E(("QA" + std::to_string(i)).c_str(), "Heading of some length"));
    std::uint64_t added = 0, kept = 0;
    ASSERT_TRUE(store->Add(many, added, kept).ok());
  }
  // Damage pages in the middle of the file.
  std::string bytes = shelfkey::testing::Slurp(path);
  ASSERT_GT(bytes.size(), 20000u);
  // Bytes 8192 through 16383 are replaced with a pattern computed from the offset.
  for (std::size_t i = 8192; i < 16384; ++i) bytes[i] = static_cast<char>(i * 7);
  dir.Write("shelf.db", bytes);
  std::unique_ptr<Store> store;
  const shelfkey::Status opened = Store::Open(path, Store::Mode::kWrite, store);
  EXPECT_EQ(opened.code(), shelfkey::Status::Code::kDamaged) << opened.message();
  EXPECT_NE(opened.message().find("left as it is"), std::string::npos) << opened.message();
  // The refused open must not have written a byte: the file is still exactly the damaged bytes.
  EXPECT_EQ(shelfkey::testing::Slurp(path), bytes);
}

// Two runs that make the same new store at once: both go on with it, and
// it holds what both added.
TEST(Store, TwoRunsMakingOneStoreAtOnceBothGoOn) {
  shelfkey::testing::TempDir dir;
  // Each round uses a new path, so parent and child race to create the same file twenty times.
  for (int round = 0; round < 20; ++round) {
    const std::string path = dir.File("shelf" + std::to_string(round) + ".db");
    // After the fork both processes run the same open and add. The child adds B1 and the parent
    // B2, under one heading.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const bool inChild = child == 0;
    std::unique_ptr<Store> store;
    const shelfkey::Status opened = Store::Open(path, Store::Mode::kWrite, store);
    std::uint64_t added = 0, kept = 0;
    const bool ok = opened.ok() && store->Add(std::vector<ShelfEntry>{E(inChild ? "B1" : "B2", "Aa")}, added, kept).ok();
    // _exit ends the child with its result without running the test framework's exit handling; the
    // parent reads that result through waitpid.
    if (inChild) _exit(ok ? 0 : 1);
    EXPECT_TRUE(opened.ok()) << opened.message();
    EXPECT_TRUE(ok);
    int status = 0;
    // The parent waits before counting, so the child's entry is in; a count of 2 means neither
    // process's add was lost.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run failed, round " << round;
    std::uint64_t count = 0;
    ASSERT_TRUE(store->Count(count).ok());
    EXPECT_EQ(count, 2u);
  }
}

// A writer killed in the middle of a batch: the store is as it was before it.
TEST(Store, AKilledBatchLeavesTheStoreAsItWas) {
  shelfkey::testing::TempDir dir;
  const std::string path = dir.File("shelf.db");
  {
    std::unique_ptr<Store> store;
    ASSERT_TRUE(Store::Open(path, Store::Mode::kWrite, store).ok());
    std::uint64_t added = 0, kept = 0;
    ASSERT_TRUE(store->Add(std::vector<ShelfEntry>{E("B1", "Aa")}, added, kept).ok());
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child writes through SQLite directly, past the Store, in an immediate transaction that it
  // never commits.
  if (child == 0) {
    // In the middle of a batch, after most of its rows went in.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The 1000 rows have distinct sort keys, so none is refused as a duplicate.
    for (int i = 0; i < 1000; ++i) {
      const std::string sql = "INSERT INTO entries (scheme, class, sort_key, call_number, cutter, heading, "
                              "heading_key, title) VALUES ('lc', 'QA', 'QA " + std::to_string(i) +
                              "', 'QA', '', '', '', '')";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_db_cacheflush(db);  // the new pages reach the file
    _exit(9);                   // killed before the commit
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Read first (shelf list, fit): the store as before the broken batch.
  std::unique_ptr<Store> store;
  // A read-mode open must succeed on the file the killed writer left. A count of 1 means only B1,
  // committed before, is seen. The write-mode open at 337 must see the same.
  const shelfkey::Status read = Store::Open(path, Store::Mode::kRead, store);
  ASSERT_TRUE(read.ok()) << read.message();
  std::uint64_t count = 0;
  ASSERT_TRUE(store->Count(count).ok());
  EXPECT_EQ(count, 1u);
  store.reset();
  ASSERT_TRUE(Store::Open(path, Store::Mode::kWrite, store).ok());
  ASSERT_TRUE(store->Count(count).ok());
  EXPECT_EQ(count, 1u);
}

// Entries set aside in runs (a budget of a few entries' bytes) come back
// merged in shelf order, entries of one key in the order they were added,
// every field whole, at most a batch at a time; as do those held in memory.
TEST(SortedEntries, BatchesSetAsideAreMergedInShelfOrder) {
  // Eleven entries: "QA76 .B3" comes four times (Baker 1 to 4), and B1 and "PR4034 .E5" twice
  // each. The repeated keys test that entries with one key keep the order they were added.
  const char* added[][2] = {{"QA76 .B3", "Baker 1"}, {"PR4034 .E5", "Austen"}, {"QA76 .B3", "Baker 2"},
                            {"B1", "Aa"},            {"Z699 .A1", "Zed"},     {"QA76 .B3", "Baker 3"},
                            {"PR4034 .E5", "Eyre"},   {"HD9696 .C63", "Cole"}, {"QA1 .A1", "Ames"},
                            {"B1", "Ab"},             {"QA76 .B3", "Baker 4"}};
  // The first case, a batch of 3 in a 300-byte budget, makes the entries be set aside in runs. The
  // second, 100 in 1 MiB, keeps them all in memory.
  for (const auto& sizes : {std::pair<std::size_t, std::size_t>{3, 300}, {100, 1 << 20}}) {
    const std::size_t batch = sizes.first;
    SortedEntries sorted(batch, sizes.second);
    std::vector<ShelfEntry> expected;
    for (const auto& [callNumber, heading] : added) {
      // Every entry carries the same non-ASCII title, so its bytes must survive being set aside
      // and read back.
      ShelfEntry e = E(callNumber, heading, "A title \xC3\xA9");
      // The Zed entry is marked Dewey though its call number is LC, so the check shows the scheme
      // is carried as given and not worked out again.
      e.scheme = heading[0] == 'Z' ? Classification::kDewey : Classification::kLc;  // kept as given
      expected.push_back(e);
      ASSERT_TRUE(sorted.Add(e).ok());
    }
    // A stable sort on sortKey is the order TakeAll must give, Baker 1 to 4 still in order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const ShelfEntry& a, const ShelfEntry& b) { return a.sortKey < b.sortKey; });
    std::vector<ShelfEntry> taken;
    ASSERT_TRUE(sorted
                    .TakeAll([&](std::span<const ShelfEntry> b) {
                      // No batch handed to the callback may hold more than the batch size.
                      EXPECT_LE(b.size(), batch);
                      taken.insert(taken.end(), b.begin(), b.end());
                      return shelfkey::Status::Ok();
                    })
                    .ok());
    ASSERT_EQ(taken.size(), expected.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
      const ShelfEntry &t = taken[i], &x = expected[i];
      EXPECT_EQ(t.heading, x.heading) << batch << " " << i;
      EXPECT_TRUE(t.callNumber == x.callNumber && t.sortKey == x.sortKey && t.scheme == x.scheme &&
                  t.classPart == x.classPart && t.cutter == x.cutter && t.headingKey == x.headingKey &&
                  t.title == x.title && t.titleKey == x.titleKey)
          << batch << " " << i;
    }
  }
}

// Into a new store an import is one transaction with its heading index made
// at the end: broken off, it leaves the store empty and whole; ended, every
// entry is there and found by its heading. Into a store with entries each
// batch is its own.
TEST(Store, AnImportIntoANewStoreIsAllOrNothing) {
  shelfkey::testing::TempDir dir;
  const std::string path = dir.File("shelf.db");
  const std::vector<ShelfEntry> one{E("QA76 .B3", "Baker, Ann")}, two{E("PR4034 .E5", "Austen, Jane")};
  std::uint64_t added = 0, kept = 0, count = 0;
  // This looks straight in SQLite's schema for the index named entries_heading.
  auto indexed = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'entries_heading'", -1, &statement,
                       nullptr);
    const bool found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return found;
  };
  {
    std::unique_ptr<Store> store;
    ASSERT_TRUE(Store::Open(path, Store::Mode::kWrite, store).ok());
    ASSERT_TRUE(store->BeginImport({}).ok());
    // On an empty store the import is whole: one transaction across every batch.
    EXPECT_TRUE(store->ImportIsWhole());
    ASSERT_TRUE(store->Add(one, added, kept).ok());
    ASSERT_TRUE(store->Add(two, added, kept).ok());
  }  // broken off before its end
  {
    std::unique_ptr<Store> store;
    ASSERT_TRUE(Store::Open(path, Store::Mode::kWrite, store).ok());
    ASSERT_TRUE(store->Count(count).ok());
    // Neither batch is there, yet the heading index still exists: the store is empty and whole.
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(indexed());
    ASSERT_TRUE(store->BeginImport({}).ok());
    ASSERT_TRUE(store->Add(one, added, kept).ok());
    ASSERT_TRUE(store->Add(two, added, kept).ok());
    // EndImport(true) ends the import; afterwards both entries are listed and the index exists.
    ASSERT_TRUE(store->EndImport(true).ok());
    EXPECT_TRUE(indexed());
    std::vector<std::string> found;
    KeyRange all;
    all.low = "";
    all.high = "\xFF";
    // Austen's entry is found by its heading key over a range from "" to "\xFF".
    ASSERT_TRUE(store->ForHeading(two[0].headingKey, all, [&](const ShelfEntry& e) {
                       found.push_back(e.callNumber);
                     }).ok());
    EXPECT_EQ(found, std::vector<std::string>{two[0].callNumber});
    EXPECT_EQ(Listed(*store).size(), 2u);
    // Now with entries: batch by batch.
    ASSERT_TRUE(store->BeginImport({}).ok());
    EXPECT_FALSE(store->ImportIsWhole());
    ASSERT_TRUE(store->Add(std::vector<ShelfEntry>{E("B1", "Aa")}, added, kept).ok());
  }
  std::unique_ptr<Store> store;
  ASSERT_TRUE(Store::Open(path, Store::Mode::kRead, store).ok());
  ASSERT_TRUE(store->Count(count).ok());
  EXPECT_EQ(count, 3u);
}

}  // namespace
}  // namespace shelfkey::shelflist
