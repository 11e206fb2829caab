// The dialog's shelf lists: answers from files, stores and an unanswering
// catalogue, and the thread that keeps the window free meanwhile.
#include "shelf/shelf_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "shelflist/store.h"
#include "silent_listener.h"
#include "temp_dir.h"

namespace cutter::shelf {
namespace {

using platform::ShelfAnswer;
using platform::ShelfQuery;
using Mark = platform::ShelfRow::Mark;

ShelfQuery Query(const std::string& source, const std::string& heading, const std::string& cutter,
                 const std::string& classText = "QA76.73", const std::string& title = "") {
  ShelfQuery q;
  q.source = source;
  q.heading = heading;
  q.tableCutter = cutter;
  q.classText = classText;
  q.title = title;
  q.lc = classText.empty() || classText[0] < '0' || classText[0] > '9';
  return q;
}

// Call number, mark, for comparing rows.
std::vector<std::pair<std::string, Mark>> Rows(const ShelfAnswer& a) {
  std::vector<std::pair<std::string, Mark>> out;
  for (const auto& r : a.rows) out.emplace_back(r.callNumber, r.mark);
  return out;
}

constexpr char kShelf[] =
    "QA76.73.B3 1990\tBaker, A\tAda\n"
    "QA76.73.R5 2001\tRoe, R\tRust\n"
    "QA76.73.S23 1999\tSmith, X\tOmega\n"
    "QA76.73.S3 2005\tSnow, B\tBeta\n"
    "QA76.73.T6 2010\tTate, C\tGo\n"
    "QA76.8.A1 2000\tAnon\tOther class\n";

TEST(ShelfAnswerer, WithoutAShelfListTheTablesNumberAlone) {
  ShelfAnswerer answerer;
  ShelfQuery q = Query("", "Sadron, P", ".S23");
  q.serial = 7;
  const ShelfAnswer a = answerer.Answer(q);
  EXPECT_EQ(a.serial, 7u);
  EXPECT_EQ(a.callNumber, "QA76.73.S23");
  EXPECT_EQ(a.basis, "table");
  EXPECT_TRUE(a.rows.empty());
  EXPECT_EQ(a.message, "No shelf list is open: this is the table's number alone.");

  // Dewey, with a work mark from the title.
  const ShelfAnswer d = answerer.Answer(Query("", "Scott, Walter", "Sco355", "823.7", "Ivanhoe"));
  EXPECT_EQ(d.callNumber, "823.7 Sco355i");
}

TEST(ShelfAnswerer, NeighboursInShelfOrderWithTheProposalInPlace) {
  shelfkey::testing::TempDir dir;
  const std::string file = dir.Write("shelf.txt", std::string(kShelf));
  ShelfAnswerer answerer;
  // The table's S23 is Smith's: a number that fits is proposed, S23 marked taken.
  const ShelfAnswer a = answerer.Answer(Query(file, "Sadron, P", ".S23"));
  EXPECT_EQ(a.basis, "fitted");
  ASSERT_FALSE(a.callNumber.empty());
  EXPECT_EQ(Rows(a), (std::vector<std::pair<std::string, Mark>>{{"QA76.73.B3 1990", Mark::kShelf},
                                                                 {"QA76.73.R5 2001", Mark::kShelf},
                                                                 {a.callNumber, Mark::kProposal},
                                                                 {"QA76.73.S23 1999", Mark::kTaken},
                                                                 {"QA76.73.S3 2005", Mark::kShelf},
                                                                 {"QA76.73.T6 2010", Mark::kShelf}}))
      << "the other class is not shown";
  EXPECT_NE(a.message.find("taken or out of place"), std::string::npos) << a.message;

  // The author's own works are marked, and the new one goes beside them.
  const ShelfAnswer b = answerer.Answer(Query(file, "Snow, B", ".S66", "QA76.73", "Alpha"));
  EXPECT_EQ(b.basis, "author");
  bool authorMarked = false;
  for (const auto& r : b.rows) authorMarked |= r.callNumber == "QA76.73.S3 2005" && r.mark == Mark::kAuthor;
  EXPECT_TRUE(authorMarked);

  // Dewey: an author mark held by another author is taken, whatever its work mark.
  dir.Write("dewey.txt", std::string("823.7 R61a\tRoe, R\tAlpha\n823.7 S355g\tSmith, X\tGalaxy\n"));
  const ShelfAnswer d = answerer.Answer(Query(dir.File("dewey.txt"), "Sadron, P", "S355", "823.7", "Stars"));
  ASSERT_EQ(d.rows.size(), 3u) << d.message;
  EXPECT_NE(d.callNumber, "823.7 S355s");
  bool takenMarked = false;
  for (const auto& r : d.rows) takenMarked |= r.callNumber == "823.7 S355g" && r.mark == Mark::kTaken;
  EXPECT_TRUE(takenMarked) << d.callNumber;

  // Five before it at most; a changed file is read again.
  std::string many;
  for (int i = 10; i < 40; ++i) many += "QA76.73.M" + std::to_string(i) + "\tM" + std::to_string(i) + "\n";
  dir.Write("shelf.txt", many);
  const ShelfAnswer c = answerer.Answer(Query(file, "Mott", ".M68"));
  ASSERT_EQ(c.rows.size(), 6u);
  EXPECT_EQ(c.rows.front().callNumber, "QA76.73.M35");
  EXPECT_EQ(c.rows.back().mark, Mark::kProposal);
}

// The panel fits as the tool does: in literature, the author's number from
// the shelf and the work under it by its title.
TEST(ShelfAnswerer, LiteratureByTheAuthorsNumberAndTheTitle) {
  shelfkey::testing::TempDir dir;
  const std::string file = dir.Write("ps.txt",
                                     "PS3537.A426 C3 1951\tSalinger, J. D.\tThe catcher in the rye\n"
                                     "PS3537.T3234 E2 1952\tSteinbeck, John\tEast of Eden\n"
                                     "PS3537.T3234 G8 1939\tSteinbeck, John\tThe grapes of wrath\n");
  ShelfAnswerer answerer;
  const ShelfAnswer a = answerer.Answer(Query(file, "Steinbeck, John", ".S74", "PS3537", "Cannery row"));
  EXPECT_EQ(a.callNumber, "PS3537.T3234 C3");
  EXPECT_EQ(a.basis, "author");
  EXPECT_NE(a.message.find("Cuttered by their titles"), std::string::npos) << a.message;
  EXPECT_EQ(Rows(a), (std::vector<std::pair<std::string, Mark>>{{"PS3537.A426 C3 1951", Mark::kShelf},
                                                                 {"PS3537.T3234 C3", Mark::kProposal},
                                                                 {"PS3537.T3234 E2 1952", Mark::kAuthor},
                                                                 {"PS3537.T3234 G8 1939", Mark::kAuthor}}));
}

TEST(ShelfAnswerer, TroubleIsSaidAndTheTablesNumberStays) {
  shelfkey::testing::TempDir dir;
  ShelfAnswerer answerer;
  const ShelfAnswer missing = answerer.Answer(Query(dir.File("none.db"), "Sadron", ".S23"));
  EXPECT_EQ(missing.callNumber, "QA76.73.S23");
  EXPECT_EQ(missing.message.rfind("The shelf list cannot be used: ", 0), 0u) << missing.message;
  EXPECT_TRUE(missing.rows.empty());

  ShelfQuery dewey = Query("", "Sadron", "S235", "QA76.73");
  dewey.lc = false;
  const ShelfAnswer noDewey = answerer.Answer(dewey);
  EXPECT_TRUE(noDewey.callNumber.empty());
  EXPECT_EQ(noDewey.message.rfind("'QA76.73' is no Dewey class", 0), 0u) << noDewey.message;

  const ShelfAnswer noNumber = answerer.Answer(Query("", "Sadron", ""));
  EXPECT_EQ(noNumber.message, "The table gives no number for this heading.");
}

TEST(ShelfAnswerer, AStoreStaysOpenWithoutHoldingWritersBack) {
  shelfkey::testing::TempDir dir;
  const std::string path = dir.File("shelf.db");
  auto add = [&](const std::string& callNumber, const std::string& heading) {
    std::unique_ptr<shelfkey::shelflist::Store> store;
    ASSERT_TRUE(shelfkey::shelflist::Store::Open(path, shelfkey::shelflist::Store::Mode::kWrite, store).ok());
    shelfkey::shelflist::ShelfEntry e;
    ASSERT_TRUE(
        shelfkey::shelflist::MakeEntry(callNumber, shelfkey::callnumber::Classification::kLc, heading, "", e).ok());
    std::uint64_t added = 0, kept = 0;
    const shelfkey::Status s = store->Add(std::span(&e, 1), added, kept);
    ASSERT_TRUE(s.ok()) << s.message();
  };
  add("QA76.73.R5", "Roe");
  ShelfAnswerer answerer;
  EXPECT_EQ(answerer.Answer(Query(path, "Sadron", ".S23")).rows.size(), 2u);
  add("QA76.73.T6", "Tate");  // while the answerer has the store open
  EXPECT_EQ(answerer.Answer(Query(path, "Sadron", ".S23")).rows.size(), 3u) << "and it sees the new entry";
}

// Answers posted to a queue that the test reads as the window's thread would.
struct Posted {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> work;
  UiPoster Poster() {
    return [this](std::function<void()> w) {
      std::lock_guard lock(mutex);
      work.push_back(std::move(w));
      arrived.notify_all();
    };
  }
  // Runs what was posted, waiting for it up to a minute; false when nothing came.
  bool RunNext() {
    std::unique_lock lock(mutex);
    if (!arrived.wait_for(lock, std::chrono::minutes(1), [&] { return !work.empty(); })) return false;
    auto w = std::move(work.front());
    work.pop_front();
    lock.unlock();
    w();
    return true;
  }
};

TEST(ShelfService, ACatalogueThatDoesNotAnswerLeavesTheCallerFree) {
  const shelfkey::testing::SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  const std::string address = "z3950://127.0.0.1:" + std::to_string(silent.port()) + "/Default";

  Posted posted;
  std::vector<ShelfAnswer> answers;
  {
    ShelfOptions options;
    options.timeoutSeconds = 1;
    ShelfService service(posted.Poster(), options);
    // Three questions while the first waits for the catalogue: the second
    // is typed over before its turn and never answered.
    for (std::uint64_t serial : {1u, 2u, 3u}) {
      ShelfQuery q = Query(address, "Sadron", ".S23");
      q.serial = serial;
      service.Ask(q, [&answers](const ShelfAnswer& answer) { answers.push_back(answer); });
    }
    EXPECT_TRUE(answers.empty()) << "Ask does not wait for the catalogue";
    ASSERT_TRUE(posted.RunNext());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back().serial, 3u) << "only the latest question is answered";
    EXPECT_EQ(answers.back().callNumber, "QA76.73.S23");
    EXPECT_NE(answers.back().message.find(address), std::string::npos) << answers.back().message;
  }
}

}  // namespace
}  // namespace cutter::shelf
