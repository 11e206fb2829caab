#include "shelflist/store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace shelfkey::shelflist {
namespace {

// "SHLF": what marks an SQLite file as a store of ours.
constexpr int kApplicationId = 1397247046;

constexpr char kSchema[] =
    // Kept in shelf order, each call number of a work once: a lookup of
    // the neighbours of a key finds the whole entry where it lands.
    "CREATE TABLE entries ("
    // The key first: SQLite's own check misreads a table without row ids
    // whose key columns come later.
    "  sort_key TEXT NOT NULL,"     // shelf order, byte by byte
    "  heading_key TEXT NOT NULL,"  // as the heading files
    "  title TEXT NOT NULL,"
    "  title_key TEXT NOT NULL,"    // as the title files
    "  scheme TEXT NOT NULL,"       // lc or dewey
    "  class TEXT NOT NULL,"        // the part before the author's Cutter
    "  call_number TEXT NOT NULL,"
    "  cutter TEXT NOT NULL,"       // the author's Cutter or author mark
    "  heading TEXT NOT NULL,"      // as written
    "  PRIMARY KEY (sort_key, heading_key, title)) WITHOUT ROWID;";
// An author's works in a class.
constexpr char kHeadingIndex[] = "CREATE INDEX entries_heading ON entries (heading_key, sort_key);";

// The page cache that lookups and batches want: 64 MB.
constexpr char kCacheSize[] = "PRAGMA cache_size = -65536";

constexpr char kColumns[] = "scheme, class, sort_key, call_number, cutter, heading, heading_key, title, title_key";

std::string Shown(const std::string& path) { return "'" + path + "'"; }

std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string();
}

void Row(sqlite3_stmt* statement, ShelfEntry& e) {
  e.scheme = Text(statement, 0) == "dewey" ? callnumber::Classification::kDewey : callnumber::Classification::kLc;
  e.classPart = Text(statement, 1);
  e.sortKey = Text(statement, 2);
  e.callNumber = Text(statement, 3);
  e.cutter = Text(statement, 4);
  e.heading = Text(statement, 5);
  e.headingKey = Text(statement, 6);
  e.title = Text(statement, 7);
  e.titleKey = Text(statement, 8);
}

void Bind(sqlite3_stmt* statement, int at, std::string_view text) {
  sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// For text that outlives the statement's next step (an entry being added).
void BindKept(sqlite3_stmt* statement, int at, std::string_view text) {
  sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A statement made and finalised with its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

shelfkey::Status Store::Open(const std::string& path, Mode mode, std::unique_ptr<Store>& out) {
  out.reset();
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && mode == Mode::kRead) {
    return shelfkey::Status::NotFound("cannot open the shelf list " + Shown(path) + ": " + std::strerror(ENOENT));
  }
  if (exists && !S_ISREG(st.st_mode)) {
    return shelfkey::Status::NotFound(Shown(path) + " is not a file: it cannot be a shelf list");
  }
  // A store is used by one thread at a time: SQLite's own locking of the
  // connection is not needed.
  int flags = SQLITE_OPEN_NOMUTEX | (mode == Mode::kRead ? SQLITE_OPEN_READONLY
                                                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::unique_ptr<Store> store;
  int applicationId = 0, format = 0, tables = 0;
  for (bool retried = false;; retried = true) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      const std::string why = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      return mode == Mode::kRead
                 ? shelfkey::Status::NotFound("cannot open the shelf list " + Shown(path) + ": " + why)
                 : shelfkey::Status::CantCreate("cannot open or make the shelf list " + Shown(path) + ": " + why);
    }
    store.reset(new Store(db, path));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);  // another run that writes the store: wait for it a while
    // Lookups jump about a large file: its pages mapped rather than read, and
    // a larger cache for what is written.
    sqlite3_exec(db, "PRAGMA mmap_size = 1073741824;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kCacheSize, nullptr, nullptr, nullptr);

    // What the file is, before anything is written to it.
    Statement id(db, "PRAGMA application_id");
    const int step = sqlite3_step(id.get());
    if (step != SQLITE_ROW) {
      const int extended = sqlite3_extended_errcode(db);
      if ((extended & 0xFF) == SQLITE_NOTADB) {
        return shelfkey::Status::Damaged(Shown(path) +
                                         " is not a shelf list (it is no SQLite database): it is left "
                                         "as it is");
      }
      if (extended == SQLITE_READONLY_ROLLBACK && !retried) {
        // A batch was broken off (its program killed): its journal is rolled
        // back, which takes a connection that may write, before the store
        // can be read as it was. Nothing else is written.
        flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE;
        continue;
      }
      if (extended == SQLITE_READONLY_ROLLBACK) {
        return shelfkey::Status::CantCreate(Shown(path) +
                                            " holds an import that was broken off, whose journal must "
                                            "be rolled back before it is read: this user may not "
                                            "write it");
      }
      return store->Failure("reading");
    }
    applicationId = sqlite3_column_int(id.get(), 0);
    Statement version(db, "PRAGMA user_version");
    if (sqlite3_step(version.get()) != SQLITE_ROW) return store->Failure("reading");
    format = sqlite3_column_int(version.get(), 0);
    Statement schema(db, "SELECT count(*) FROM sqlite_schema");
    if (sqlite3_step(schema.get()) != SQLITE_ROW) return store->Failure("reading");
    tables = sqlite3_column_int(schema.get(), 0);
    break;
  }
  sqlite3* db = store->db_;
  const bool empty = applicationId == 0 && tables == 0;
  if (empty && mode == Mode::kRead) {
    return shelfkey::Status::Damaged(Shown(path) + " is not a shelf list (it is empty)");
  }
  if (!empty && applicationId != kApplicationId) {
    return shelfkey::Status::Damaged(Shown(path) +
                                     " is not a shelf list (it is another SQLite database): it is left "
                                     "as it is");
  }
  if (!empty && format > kFormat) {
    return shelfkey::Status::Unsupported(Shown(path) + " is a shelf list of a newer format (" + std::to_string(format) +
                                         "); this version reads format " + std::to_string(kFormat) +
                                         " and leaves it as it is");
  }
  if (mode == Mode::kWrite && !empty) {
    // A damaged store is never written to.
    Statement check(db, "PRAGMA quick_check");
    const int step = sqlite3_step(check.get());
    if (step != SQLITE_ROW) return store->Failure("checking");
    const std::string verdict = Text(check.get(), 0);
    if (verdict != "ok") {
      return shelfkey::Status::Damaged(Shown(path) + " is damaged (" + verdict + "): it is left as it is");
    }
  }
  if (empty) {
    // Made under the write lock, where nobody else made it meanwhile: two
    // runs that make the same new store at once both go on with it.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return store->Failure("making");
    int made = 0;
    {
      Statement schema(db, "SELECT count(*) FROM sqlite_schema");
      if (sqlite3_step(schema.get()) != SQLITE_ROW) {
        shelfkey::Status failed = store->Failure("making");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
      }
      made = sqlite3_column_int(schema.get(), 0);
    }
    const std::string make = made > 0 ? std::string("COMMIT;")
                                      : std::string(kSchema) + kHeadingIndex + "PRAGMA application_id = " +
                                            std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                                            std::to_string(kFormat) + "; COMMIT;";
    if (sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      shelfkey::Status failed = store->Failure("making");
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return failed;
    }
    if (made > 0) {
      // Another run made it: it must be a store of ours all the same.
      Statement id(db, "PRAGMA application_id");
      if (sqlite3_step(id.get()) != SQLITE_ROW) return store->Failure("reading");
      if (sqlite3_column_int(id.get(), 0) != kApplicationId) {
        return shelfkey::Status::Damaged(Shown(path) +
                                         " became another SQLite database while it was opened: it is "
                                         "left as it is");
      }
    }
  }
  if (shelfkey::Status s = store->Prepare(); !s.ok()) return s;
  out = std::move(store);
  return shelfkey::Status::Ok();
}

Store::~Store() {
  ReleaseReading();
  // Held, nothing added; or an import into a new store that did not end.
  if (writing_ || importing_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  for (sqlite3_stmt* s : {before_, atOrAfter_, byHeading_, range_, insert_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

shelfkey::Status Store::Failure(const std::string& doing) const {
  const int code = sqlite3_extended_errcode(db_) & 0xFF;
  const std::string message = doing + " the shelf list " + Shown(path_) + ": " + sqlite3_errmsg(db_);
  switch (code) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return shelfkey::Status::Damaged(message);
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return shelfkey::Status::IoError(message);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return shelfkey::Status::CantCreate(message);
    default:
      return shelfkey::Status::IoError(message);
  }
}

shelfkey::Status Store::Prepare() {
  const std::string columns = kColumns;
  const std::string before = "SELECT " + columns +
                             " FROM entries WHERE sort_key < ?1 AND sort_key >= ?2 ORDER BY sort_key DESC LIMIT 1";
  const std::string atOrAfter = "SELECT " + columns +
                                " FROM entries WHERE sort_key >= ?1 AND sort_key >= ?2 AND sort_key < ?3 "
                                "ORDER BY sort_key LIMIT 1";
  const std::string byHeading = "SELECT " + columns +
                                " FROM entries WHERE heading_key = ?1 AND sort_key >= ?2 AND sort_key < ?3";
  const std::string range = "SELECT " + columns +
                            " FROM entries WHERE sort_key >= ?1 AND sort_key < ?2 ORDER BY sort_key LIMIT ?3";
  const std::string insert = "INSERT OR IGNORE INTO entries (" + columns + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
  for (auto [sql, statement] : {std::pair{&before, &before_}, std::pair{&atOrAfter, &atOrAfter_},
                                std::pair{&byHeading, &byHeading_}, std::pair{&range, &range_},
                                std::pair{&insert, &insert_}}) {
    if (sqlite3_prepare_v3(db_, sql->c_str(), -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
      return Failure("reading");
    }
  }
  return shelfkey::Status::Ok();
}

shelfkey::Status Store::Add(std::span<const ShelfEntry> entries, std::uint64_t& added, std::uint64_t& kept) {
  added = kept = 0;
  ReleaseReading();
  // In shelf order, so that each page of the table is written while it is
  // at hand rather than read back again and again.
  std::vector<const ShelfEntry*> order;
  order.reserve(entries.size());
  for (const ShelfEntry& e : entries) order.push_back(&e);
  auto before = [](const ShelfEntry* a, const ShelfEntry* b) { return a->sortKey < b->sortKey; };
  if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
  // Within an import's transaction, the run's own hold, or a transaction of
  // its own.
  const bool held = writing_ || importing_;
  writing_ = false;
  if (!held && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return Failure("writing");
  for (const ShelfEntry* entry : order) {
    const ShelfEntry& e = *entry;
    sqlite3_reset(insert_);
    BindKept(insert_, 1, e.scheme == callnumber::Classification::kDewey ? "dewey" : "lc");
    BindKept(insert_, 2, e.classPart);
    BindKept(insert_, 3, e.sortKey);
    BindKept(insert_, 4, e.callNumber);
    BindKept(insert_, 5, e.cutter);
    BindKept(insert_, 6, e.heading);
    BindKept(insert_, 7, e.headingKey);
    BindKept(insert_, 8, e.title);
    BindKept(insert_, 9, e.titleKey);
    if (sqlite3_step(insert_) != SQLITE_DONE) {
      shelfkey::Status failed = Failure("writing");
      sqlite3_reset(insert_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      importing_ = false;
      added = kept = 0;
      return failed;
    }
    if (sqlite3_changes(db_) > 0) {
      ++added;
    } else {
      ++kept;
    }
  }
  sqlite3_reset(insert_);
  if (importing_) return shelfkey::Status::Ok();  // committed with the import's end
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    shelfkey::Status failed = Failure("writing");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    added = kept = 0;
    return failed;
  }
  return shelfkey::Status::Ok();
}

shelfkey::Status Store::FirstEntry(sqlite3_stmt* statement, std::optional<ShelfEntry>& out) {
  out.reset();
  const int step = sqlite3_step(statement);
  if (step == SQLITE_ROW) {
    Row(statement, out.emplace());
  } else if (step != SQLITE_DONE) {
    shelfkey::Status failed = Failure("reading");
    sqlite3_reset(statement);
    return failed;
  }
  sqlite3_reset(statement);
  return shelfkey::Status::Ok();
}

shelfkey::Status Store::HoldWriting(const std::function<void()>& waiting) {
  if (writing_) return shelfkey::Status::Ok();
  ReleaseReading();
  sqlite3_busy_timeout(db_, 0);
  int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if ((sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_BUSY && begun != SQLITE_OK) {
    if (waiting) waiting();
    sqlite3_busy_timeout(db_, 3600 * 1000);  // another run's batch: an hour at the most
    begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  sqlite3_busy_timeout(db_, 5000);
  if (begun != SQLITE_OK) return Failure("holding");
  writing_ = true;
  return shelfkey::Status::Ok();
}

shelfkey::Status Store::BeginImport(const std::function<void()>& waiting) {
  if (shelfkey::Status s = HoldWriting(waiting); !s.ok()) return s;
  writing_ = false;
  bool empty = true;
  {
    Statement any(db_, "SELECT 1 FROM entries LIMIT 1");
    const int step = sqlite3_step(any.get());
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
      shelfkey::Status failed = Failure("reading");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return failed;
    }
    empty = step == SQLITE_DONE;
  }
  // A new store: its heading index is made once, from all the entries,
  // rather than kept up entry by entry (many times slower).
  const char* next = empty ? "DROP INDEX entries_heading" : "COMMIT";
  if (sqlite3_exec(db_, next, nullptr, nullptr, nullptr) != SQLITE_OK) {
    shelfkey::Status failed = Failure("writing");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return failed;
  }
  importing_ = empty;
  return shelfkey::Status::Ok();
}

shelfkey::Status Store::EndImport(bool keep) {
  if (!importing_) return shelfkey::Status::Ok();
  importing_ = false;
  if (!keep) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return shelfkey::Status::Ok();
  }
  // The index is sorted in runs the size of the page cache and merged: runs
  // that fit the processor's caches make it faster by a third than the
  // large cache that lookups want.
  const std::string end = "PRAGMA cache_size = -8192;" + std::string(kHeadingIndex) + "COMMIT";
  const int made = sqlite3_exec(db_, end.c_str(), nullptr, nullptr, nullptr);
  shelfkey::Status failed = made == SQLITE_OK ? shelfkey::Status::Ok() : Failure("writing");
  if (made != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, kCacheSize, nullptr, nullptr, nullptr);
  return failed;
}

std::unique_ptr<ShelfList> Store::CachingClasses() { return std::make_unique<ClassCachedStore>(*this); }

shelfkey::Status Store::HoldReading() {
  if (holding_ || writing_) return shelfkey::Status::Ok();
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Failure("reading");
  holding_ = true;
  return shelfkey::Status::Ok();
}

void Store::ReleaseReading() {
  if (!holding_) return;
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);  // nothing was written: it cannot fail to keep anything
  holding_ = false;
}

shelfkey::Status Store::Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) {
  Bind(before_, 1, key);
  Bind(before_, 2, range.low);
  return FirstEntry(before_, out);
}

shelfkey::Status Store::AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) {
  Bind(atOrAfter_, 1, key);
  Bind(atOrAfter_, 2, range.low);
  Bind(atOrAfter_, 3, range.high);
  return FirstEntry(atOrAfter_, out);
}

shelfkey::Status Store::ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) {
  Bind(byHeading_, 1, headingKey);
  Bind(byHeading_, 2, range.low);
  Bind(byHeading_, 3, range.high);
  int step;
  ShelfEntry e;
  while ((step = sqlite3_step(byHeading_)) == SQLITE_ROW) {
    Row(byHeading_, e);
    each(e);
  }
  shelfkey::Status read = step == SQLITE_DONE ? shelfkey::Status::Ok() : Failure("reading");
  sqlite3_reset(byHeading_);
  return read;
}

shelfkey::Status Store::ForEach(const std::optional<KeyRange>& range,
                                const std::function<bool(const ShelfEntry&)>& each) {
  const std::string sql = "SELECT " + std::string(kColumns) + " FROM entries" +
                          (range ? " WHERE sort_key >= ?1 AND sort_key < ?2" : "") + " ORDER BY sort_key";
  Statement statement(db_, sql.c_str());
  if (statement.get() == nullptr) return Failure("reading");
  if (range) {
    Bind(statement.get(), 1, range->low);
    Bind(statement.get(), 2, range->high);
  }
  ShelfEntry e;
  int step;
  while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
    Row(statement.get(), e);
    if (!each(e)) return shelfkey::Status::Ok();
  }
  return step == SQLITE_DONE ? shelfkey::Status::Ok() : Failure("reading");
}

shelfkey::Status Store::Range(const KeyRange& range, std::size_t limit, std::vector<ShelfEntry>& out) {
  out.clear();
  Bind(range_, 1, range.low);
  Bind(range_, 2, range.high);
  sqlite3_bind_int64(range_, 3, static_cast<sqlite3_int64>(limit));
  int step;
  while ((step = sqlite3_step(range_)) == SQLITE_ROW) Row(range_, out.emplace_back());
  shelfkey::Status read = step == SQLITE_DONE ? shelfkey::Status::Ok() : Failure("reading");
  sqlite3_reset(range_);
  return read;
}

shelfkey::Status ClassCachedStore::Class(const KeyRange& range, MemoryShelfList*& out) {
  std::string name = range.low;
  name += '\0';
  name += range.high;
  auto at = classes_.find(name);
  if (at == classes_.end()) {
    if (held_ > totalLimit_) {  // a long run over many classes: start afresh
      classes_.clear();
      held_ = 0;
    }
    std::vector<ShelfEntry> entries;
    if (shelfkey::Status read = store_.Range(range, classLimit_ + 1, entries); !read.ok()) return read;
    std::unique_ptr<MemoryShelfList> list;
    if (entries.size() <= classLimit_) {
      list = std::make_unique<MemoryShelfList>();
      held_ += entries.size() + 1;
      for (ShelfEntry& e : entries) list->Add(std::move(e));
    }
    at = classes_.emplace(std::move(name), std::move(list)).first;
  }
  out = at->second.get();
  return shelfkey::Status::Ok();
}

shelfkey::Status ClassCachedStore::Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) {
  MemoryShelfList* list = nullptr;
  if (shelfkey::Status s = Class(range, list); !s.ok()) return s;
  return list != nullptr ? list->Before(key, range, out) : store_.Before(key, range, out);
}

shelfkey::Status ClassCachedStore::AtOrAfter(std::string_view key, const KeyRange& range,
                                             std::optional<ShelfEntry>& out) {
  MemoryShelfList* list = nullptr;
  if (shelfkey::Status s = Class(range, list); !s.ok()) return s;
  return list != nullptr ? list->AtOrAfter(key, range, out) : store_.AtOrAfter(key, range, out);
}

shelfkey::Status ClassCachedStore::ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) {
  MemoryShelfList* list = nullptr;
  if (shelfkey::Status s = Class(range, list); !s.ok()) return s;
  return list != nullptr ? list->ForHeading(headingKey, range, each) : store_.ForHeading(headingKey, range, each);
}

shelfkey::Status Store::Count(std::uint64_t& out) {
  Statement count(db_, "SELECT count(*) FROM entries");
  if (count.get() == nullptr || sqlite3_step(count.get()) != SQLITE_ROW) return Failure("reading");
  out = static_cast<std::uint64_t>(sqlite3_column_int64(count.get(), 0));
  return shelfkey::Status::Ok();
}

}  // namespace shelfkey::shelflist
