// The re-shelving test: real catalogue records as one library's shelf list,
// each book taken off the shelf and fitted back from what a cataloguer gives
// the tool (its class from 050 $a, its main entry, title and date), and the
// answer set beside the call number the library gave it.
//
//   reshelve [--show] FILE...   MARC records (ISO 2709, MARCXML, MARC-in-JSON;
//                        "-" for standard input); --show prints each book
//                        that the fit puts out of place or does worse by
//
// For every book, and for the LC table's number alone (class, the table's
// Cutter of the main entry, date), it counts:
//   in place  the call number files between the book's real neighbours in
//             its class (the entries just before and after its own number,
//             the book itself taken off the shelf);
//   exact     the Cutter right after the class is the library's own.
// Overall, for literature (class P), and for the books that the library
// Cuttered by what the tool is given: the main entry, or in literature under
// an author's number the title (in the ranges of one initial letter a class
// number, the name after its initial). Told by the letter of the library's
// Cutter; a Cutter that books of several headings share in a class (a
// series, a subject) is none of them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "callnumber/call_number.h"
#include "callnumber/rules.h"
#include "catalog/record_outcome.h"
#include "marc/heading.h"
#include "marc/record_stream.h"
#include "shelfkey/lc_cutter.h"
#include "shelflist/fit.h"
#include "shelflist/shelf_list.h"
#include "shelflist/sources.h"

namespace {

namespace callnumber = shelfkey::callnumber;
namespace shelflist = shelfkey::shelflist;

struct Book {
  shelflist::ShelfEntry entry;
  std::string classText, heading, title, date, tableCutter;
  bool corporate = false;
  bool literature = false;
  bool byWhatIsGiven = false;  // the library's Cutter comes from the heading (or title) the tool is given
  std::string shared;          // its class and Cutter: what other headings' books may share (a series)
};

// The shelf in memory with one entry hidden: the book being fitted back.
class Shelf : public shelflist::ShelfList {
 public:
  void Add(shelflist::ShelfEntry e) { entries_.push_back(std::move(e)); }
  void Seal() {
    std::stable_sort(
        entries_.begin(), entries_.end(),
        [](const shelflist::ShelfEntry& a, const shelflist::ShelfEntry& b) { return a.sortKey < b.sortKey; });
    for (std::size_t i = 0; i < entries_.size(); ++i) byHeading_[entries_[i].headingKey].push_back(i);
  }
  void Hide(std::size_t i) { hidden_ = i; }
  std::size_t IndexOf(const shelflist::ShelfEntry* e) const { return static_cast<std::size_t>(e - entries_.data()); }
  const std::vector<shelflist::ShelfEntry>& Entries() const { return entries_; }

  shelfkey::Status Before(std::string_view key, const shelflist::KeyRange& range,
                          std::optional<shelflist::ShelfEntry>& out) override {
    std::size_t at = Lower(key);
    out.reset();
    while (at > 0) {
      --at;
      if (at == hidden_) continue;
      if (range.Holds(entries_[at].sortKey)) out = entries_[at];
      break;
    }
    return shelfkey::Status::Ok();
  }
  shelfkey::Status AtOrAfter(std::string_view key, const shelflist::KeyRange& range,
                             std::optional<shelflist::ShelfEntry>& out) override {
    std::size_t at = Lower(key);
    out.reset();
    if (at == hidden_) ++at;
    if (at < entries_.size() && range.Holds(entries_[at].sortKey)) out = entries_[at];
    return shelfkey::Status::Ok();
  }
  shelfkey::Status ForHeading(std::string_view headingKey, const shelflist::KeyRange& range,
                              const Visit& each) override {
    auto found = byHeading_.find(std::string(headingKey));
    if (found == byHeading_.end()) return shelfkey::Status::Ok();
    for (std::size_t i : found->second) {
      if (i != hidden_ && range.Holds(entries_[i].sortKey)) each(entries_[i]);
    }
    return shelfkey::Status::Ok();
  }

 private:
  std::size_t Lower(std::string_view key) const {
    return static_cast<std::size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const shelflist::ShelfEntry& e, std::string_view k) { return e.sortKey < k; }) -
        entries_.begin());
  }
  std::vector<shelflist::ShelfEntry> entries_;
  std::map<std::string, std::vector<std::size_t>> byHeading_;
  std::size_t hidden_ = static_cast<std::size_t>(-1);
};

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// The Cutter right after the class, in capitals with its digits; empty when none.
std::string CutterAfter(const std::string& callNumber, const callnumber::CallNumber& cls) {
  callnumber::CallNumber number;
  if (!callnumber::Parse(callNumber, callnumber::Classification::kLc, number).ok()) return {};
  const auto i = callnumber::CutterAfterClass(number, cls);
  return i ? callnumber::SplitMark(number.elements[*i].text).Bare() : std::string();
}

std::string Key(const std::string& callNumber) {
  callnumber::CallNumber number;
  return callnumber::Parse(callNumber, callnumber::Classification::kLc, number).ok() ? callnumber::SortKey(number)
                                                                                     : std::string();
}

struct Tally {
  std::size_t books = 0, fitPlace = 0, tablePlace = 0, fitExact = 0, tableExact = 0;
  void Add(bool fp, bool tp, bool fe, bool te) {
    ++books;
    fitPlace += fp;
    tablePlace += tp;
    fitExact += fe;
    tableExact += te;
  }
};

double Share(std::size_t n, std::size_t of) { return of == 0 ? 0.0 : 100.0 * static_cast<double>(n) / static_cast<double>(of); }

void Row(const char* name, const Tally& t) {
  std::printf("  %-34s %6zu   %6.2f%%  %6.2f%%   %6.2f%%  %6.2f%%\n", name, t.books, Share(t.fitPlace, t.books),
              Share(t.tablePlace, t.books), Share(t.fitExact, t.books), Share(t.tableExact, t.books));
}

}  // namespace

int main(int argc, char** argv) {
  // --show: each book that the fit puts out of place, or worse than the table.
  const bool show = argc > 1 && std::string(argv[1]) == "--show";
  if (show) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: reshelve [--show] FILE...   (MARC records; - for standard input)\n");
    return 64;
  }
  Shelf shelf;
  std::vector<Book> books;
  std::size_t records = 0, without050 = 0, badClass = 0;
  shelfkey::marc::TextDecoder decoder;
  shelflist::SourceOptions options;
  options.scheme = callnumber::Classification::kLc;
  for (int f = 1; f < argc; ++f) {
    shelfkey::files::InputFile file;
    if (auto s = file.Open(argv[f], stdin); !s.ok()) {
      std::fprintf(stderr, "reshelve: %s\n", s.message().c_str());
      return 66;
    }
    std::string start(4096, '\0');
    start.resize(std::fread(start.data(), 1, start.size(), file.get()));
    auto stream = shelfkey::marc::OpenRecords(shelfkey::marc::DetectFormat(start), file.get(), start, std::nullopt);
    for (shelfkey::marc::StreamRecord r; stream->Next(r);) {
      ++records;
      if (r.record == nullptr) continue;
      const shelfkey::marc::Field* f050 = r.record->Find("050");
      const auto a = f050 != nullptr ? f050->Subfield('a') : std::nullopt;
      if (!a) {
        ++without050;
        continue;
      }
      std::size_t invalid = 0;
      Book book;
      book.classText = Trim(decoder.ToUtf8(*a, r.charset, invalid));
      callnumber::CallNumber cls;
      if (!callnumber::ParseClass(book.classText, callnumber::Classification::kLc, cls).ok()) {
        ++badClass;
        continue;
      }
      std::vector<shelflist::ShelfEntry> entries;
      std::string why;
      shelflist::EntriesOfRecord(*r.record, r.charset, options, {"050"}, decoder, entries, why);
      if (entries.empty()) {
        ++badClass;
        continue;
      }
      const shelfkey::marc::Heading heading = shelfkey::marc::ChooseHeading(*r.record, r.charset, decoder);
      book.entry = entries.front();
      book.heading = heading.text;
      book.title = heading.title;
      book.date = shelfkey::catalog::RecordDate(*r.record).value_or("");
      book.corporate = heading.tag == "110" || heading.tag == "111";
      const std::string headingKey = callnumber::FilingForm(book.heading);
      book.tableCutter = shelfkey::lc::Cutter(headingKey);
      book.literature = cls.classLetters[0] == 'P';
      // What the library Cuttered by, from the letter of its Cutter.
      const std::string own = CutterAfter(book.entry.callNumber, cls);
      const std::string titleKey = callnumber::TitleFilingForm(book.title, false);
      if (!own.empty() && !headingKey.empty()) {
        const char letter = own[0];
        if (!callnumber::LiteratureLetters(cls).empty() && cls.elements.empty()) {
          std::size_t after = 1;
          while (after < headingKey.size() && headingKey[after] == ' ') ++after;
          book.byWhatIsGiven = after < headingKey.size() && headingKey[after] == letter;
        } else if (book.literature && !cls.elements.empty()) {
          book.byWhatIsGiven = (!titleKey.empty() && titleKey[0] == letter) || headingKey[0] == letter;
        } else {
          book.byWhatIsGiven = headingKey[0] == letter;
        }
      }
      book.shared = callnumber::Format(cls) + "|" + own;
      shelf.Add(book.entry);
      books.push_back(std::move(book));
    }
  }
  shelf.Seal();
  // A Cutter that books of several headings share in one class is a
  // series' or a subject's, not made from what the tool is given.
  std::map<std::string, std::set<std::string>> headingsOf;
  for (const Book& book : books) headingsOf[book.shared].insert(book.entry.headingKey);
  for (Book& book : books) {
    if (headingsOf[book.shared].size() > 1) book.byWhatIsGiven = false;
  }
  // Each book's place in the sealed shelf, by its own entry.
  std::map<std::string, std::vector<std::size_t>> at;
  for (std::size_t i = 0; i < shelf.Entries().size(); ++i) {
    const shelflist::ShelfEntry& e = shelf.Entries()[i];
    at[e.sortKey + '\n' + e.headingKey + '\n' + e.titleKey].push_back(i);
  }

  Tally all, literature, given, givenLiterature;
  std::size_t failures = 0;
  const auto started = std::chrono::steady_clock::now();
  for (const Book& book : books) {
    auto& places = at[book.entry.sortKey + '\n' + book.entry.headingKey + '\n' + book.entry.titleKey];
    const std::size_t index = places.back();
    if (places.size() > 1) places.pop_back();  // the same entry twice: each book hides one
    shelf.Hide(index);
    shelflist::KeyRange range;
    std::string classPart;
    shelflist::ClassRange(book.classText, callnumber::Classification::kLc, range, classPart);
    callnumber::CallNumber cls;
    callnumber::ParseClass(book.classText, callnumber::Classification::kLc, cls);
    // The real neighbours: just below and just above the book's own number.
    std::optional<shelflist::ShelfEntry> below, above;
    shelf.Before(book.entry.sortKey, range, below);
    shelf.AtOrAfter(shelflist::KeyJustAfter(book.entry.sortKey), range, above);
    auto inPlace = [&](const std::string& key) {
      if (key.empty()) return false;
      if (key == book.entry.sortKey) return true;
      return (!below || below->sortKey < key) && (!above || key < above->sortKey);
    };
    const std::string own = CutterAfter(book.entry.callNumber, cls);

    shelflist::FitRequest request;
    request.scheme = callnumber::Classification::kLc;
    request.classText = book.classText;
    request.heading = book.heading;
    request.title = book.title;
    request.date = book.date;
    request.tableCutter = book.tableCutter;
    request.corporate = book.corporate;
    request.titleWithArticle = false;
    shelflist::FitResult result;
    bool fitPlace = false, fitExact = false;
    if (!book.tableCutter.empty() && shelflist::Fit(shelf, request, result).ok()) {
      fitPlace = inPlace(Key(result.callNumber));
      fitExact = !own.empty() && CutterAfter(result.callNumber, cls) == own;
    } else {
      ++failures;
    }
    const shelfkey::catalog::ComposedCallNumber table =
        shelfkey::catalog::Compose(callnumber::Classification::kLc, classPart, book.tableCutter, "", book.date);
    const bool tablePlace = inPlace(Key(table.whole));
    const bool tableExact = !own.empty() && CutterAfter(table.whole, cls) == own;
    if (show && ((book.byWhatIsGiven && !fitPlace) || (fitPlace < tablePlace) || (fitExact < tableExact))) {
      std::printf("%s%s%s\t%s\t%s / %s\n\tfit %s\ttable %s\n\tbetween %s (%s / %s)\n\tand %s (%s / %s)\n",
                  book.byWhatIsGiven ? "*" : "", fitPlace ? "" : "!", book.entry.callNumber.c_str(), book.classText.c_str(),
                  book.heading.c_str(), book.title.c_str(), result.callNumber.c_str(), table.whole.c_str(),
                  below ? below->callNumber.c_str() : "-", below ? below->heading.c_str() : "",
                  below ? below->title.c_str() : "", above ? above->callNumber.c_str() : "-",
                  above ? above->heading.c_str() : "", above ? above->title.c_str() : "");
    }
    all.Add(fitPlace, tablePlace, fitExact, tableExact);
    if (book.literature) literature.Add(fitPlace, tablePlace, fitExact, tableExact);
    if (book.byWhatIsGiven) given.Add(fitPlace, tablePlace, fitExact, tableExact);
    if (book.byWhatIsGiven && book.literature) givenLiterature.Add(fitPlace, tablePlace, fitExact, tableExact);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("reshelve: %zu records, %zu books with a usable 050 (%zu without 050, %zu whose 050 is no LC class)\n",
              records, books.size(), without050, badClass);
  std::printf("  %-34s %6s   %-16s   %-16s\n", "", "books", "in place", "exact Cutter");
  std::printf("  %-34s %6s   %7s  %7s   %7s  %7s\n", "", "", "fit", "table", "fit", "table");
  Row("all", all);
  Row("literature (class P)", literature);
  Row("Cuttered by what the tool is given", given);
  Row("  of them literature", givenLiterature);
  std::printf("  %zu fits, %.0f a second; %zu gave no number (no room or nothing to file under)\n", books.size(),
              seconds > 0 ? static_cast<double>(books.size()) / seconds : 0.0, failures);
  const bool goal = Share(given.fitPlace, given.books) >= 99.0;
  const bool neverWorse = all.fitPlace >= all.tablePlace && all.fitExact >= all.tableExact &&
                          literature.fitPlace >= literature.tablePlace && literature.fitExact >= literature.tableExact;
  std::printf("goal: in place for at least 99%% of the books Cuttered by what the tool is given: %.2f%% (%s)\n",
              Share(given.fitPlace, given.books), goal ? "met" : "NOT met");
  std::printf("goal: never worse than the table alone, overall and for literature: %s\n", neverWorse ? "met" : "NOT met");
  return 0;
}
