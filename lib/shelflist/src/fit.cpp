#include "shelflist/fit.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "callnumber/fit.h"
#include "callnumber/rules.h"
#include "shelfkey/lc_cutter.h"

namespace shelfkey::shelflist {
namespace {

using callnumber::Mark;
using callnumber::SplitMark;

// The longest digit string that fitting writes after a Cutter's letter (a
// table's own longer number excepted): where only a longer one fits, there
// is no room.
constexpr std::size_t kMaxFittedDigits = 5;

// The digits that separate works in P-PZ40 under an author's number: titles
// from A61 to Z458, clear of collected works and translations (A1-A6) and of
// letters, autobiography and criticism (Z459 on).
constexpr char kFirstTitleUnderA[] = "6";     // above A6
constexpr char kPastTitlesUnderZ[] = "459";  // below Z459

// The lower-case letters at the start of a work mark (p of p3).
std::string WorkLetters(std::string_view rest) {
  std::string out;
  for (char c : rest) {
    if (c < 'a' || c > 'z') break;
    out += c;
  }
  return out;
}

Neighbour NeighbourOf(const ShelfEntry& e) { return {e.callNumber, e.heading, e.title}; }

std::string Described(const std::optional<ShelfEntry>& e, const char* none) {
  if (!e) return none;
  return e->heading.empty() ? e->callNumber : e->callNumber + " (" + e->heading + ")";
}

// How a Cutter is made where the heading's place is: by the heading, by the
// heading after its initial (an author's number in a range of one initial
// letter), by the title (works under an author's number), or by the critic's
// name in Z5-Z999 (criticism under an author's number).
enum class By { kHeading, kAfterInitial, kTitle, kCritic };

// A heading's filing form after its initial (ANDOZ MARI of SANDOZ MARI).
std::string_view AfterInitial(std::string_view key) {
  key.remove_prefix(key.empty() ? 0 : 1);
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  return key;
}

class Fitter {
 public:
  Fitter(ShelfList& shelf, const FitRequest& request, FitResult& out) : shelf_(shelf), request_(request), out_(out) {}

  shelfkey::Status Run() {
    if (!request_.date.empty() && !callnumber::IsYear(request_.date)) {
      return shelfkey::Status::InvalidArgument("'" + request_.date + "' is no year (four digits, as 1998)");
    }
    callnumber::CallNumber cls;
    if (shelfkey::Status s = callnumber::ParseClass(request_.classText, request_.scheme, cls); !s.ok()) return s;
    SetClass(cls);
    headingKey_ = callnumber::FilingForm(request_.heading);
    if (headingKey_.empty()) {
      return shelfkey::Status::InvalidArgument("the heading has no letter or digit to file under");
    }
    titleKey_ = callnumber::TitleFilingForm(request_.title, request_.titleWithArticle);
    table_ = SplitMark(request_.tableCutter);
    if (table_.letters.empty()) {
      return shelfkey::Status::InvalidArgument("'" + request_.tableCutter + "' is no Cutter number");
    }
    table_.rest.clear();
    shelfkey::Status fitted = Choose();
    if (!fitted.ok()) return fitted;
    return Neighbours();
  }

 private:
  bool Lc() const { return request_.scheme == callnumber::Classification::kLc; }

  void SetClass(const callnumber::CallNumber& cls) {
    cls_ = cls;
    ClassRange(cls_, range_, out_.classPart);
    marks_.clear();
    followed_.clear();
  }

  // Which practice the class and the shelf call for.
  shelfkey::Status Choose() {
    const std::string letters = Lc() ? callnumber::LiteratureLetters(cls_) : std::string();
    if (!letters.empty()) {
      // A class number for the authors of one letter: the author's number,
      // or under it, the work's title.
      return cls_.elements.empty() ? AuthorNumber(letters) : UnderAuthorNumber();
    }
    return ByHeading();
  }

  // The Cutter right after the class of an entry's call number, read
  // relative to the class as it now stands; none for an entry that has none
  // there.
  const std::optional<Mark>& Relative(const ShelfEntry& e) {
    auto at = marks_.find(e.sortKey);
    if (at != marks_.end()) return at->second;
    std::optional<Mark> mark;
    callnumber::CallNumber number;
    if (callnumber::Parse(e.callNumber, request_.scheme, number).ok()) {
      if (auto i = callnumber::CutterAfterClass(number, cls_)) {
        mark = SplitMark(number.elements[*i].text);
        for (std::size_t j = *i + 1; j < number.elements.size(); ++j) {
          const callnumber::Element& x = number.elements[j];
          if (x.kind == callnumber::Element::Kind::kCutter && !x.digits.empty()) followed_.insert(e.sortKey);
        }
      }
    }
    return marks_.emplace(e.sortKey, std::move(mark)).first->second;
  }

  // The call number of a mark (and date) in the class; false when it cannot
  // be read.
  bool Compose(const std::string& mark, const std::string& date, std::string& callNumber, std::string& key) const {
    std::string text = out_.classPart;
    if (!mark.empty()) text += " " + mark;
    if (!date.empty()) text += " " + date;
    callnumber::CallNumber number;
    if (!callnumber::Parse(text, request_.scheme, number).ok()) return false;
    callNumber = callnumber::Format(number);
    key = callnumber::SortKey(number);
    return true;
  }

  // Whether a call number of the shelf has exactly this key.
  shelfkey::Status CallNumberOnShelf(const std::string& key, bool& held) {
    std::optional<ShelfEntry> at;
    if (shelfkey::Status s = shelf_.AtOrAfter(key, range_, at); !s.ok()) return s;
    held = at && at->sortKey == key;
    return shelfkey::Status::Ok();
  }

  // Whether another call number has this mark (with any date or volume).
  shelfkey::Status MarkOnShelf(const std::string& key, bool& held) {
    std::optional<ShelfEntry> holder;
    if (shelfkey::Status s = shelf_.AtOrAfter(key, range_, holder); !s.ok()) return s;
    // Its call numbers have its key alone, or followed by more elements (a
    // space) or by a suffix ("!", as S3a), and the space sorts before "!".
    held = holder && holder->sortKey < KeyPastPrefix(key + '!');
    return shelfkey::Status::Ok();
  }

  // The proposal: the mark and the date (the request's, unless given), with its basis.
  shelfkey::Status Propose(const std::string& mark, Basis basis, std::optional<std::string> date = std::nullopt) {
    std::string callNumber, key;
    const std::string& year = date ? *date : request_.date;
    if (!Compose(mark, year, callNumber, key)) {
      return shelfkey::Status::InvalidArgument("'" + out_.classPart + " " + mark + " " + year + "' is no call number");
    }
    out_.cutter = callnumber::CutterAfter(cls_, mark);
    out_.callNumber = callNumber;
    out_.basis = basis;
    key_ = key;
    return shelfkey::Status::Ok();
  }

  // The mark with the request's date, or where that date is taken, with a
  // work letter (1982b, 1982c; a corporate body's start at 1982a).
  shelfkey::Status WithDate(const std::string& mark, Basis basis, const std::string& holder) {
    if (request_.date.empty()) return Propose(mark, basis);
    // Where that year's editions begin at "a" (1883a: a corporate body's,
    // or the library's way), the plain date is no longer free.
    std::string callNumber, key;
    bool lettered = false;
    if (!Compose(mark, request_.date + "a", callNumber, key)) {
      return shelfkey::Status::InvalidArgument("'" + request_.date + "' is no year");
    }
    if (shelfkey::Status s = CallNumberOnShelf(key, lettered); !s.ok()) return s;
    for (int letter = -1; letter < 26; ++letter) {
      if (letter == 25 && !request_.corporate) break;
      if (letter == -1 && lettered) continue;
      std::string date = request_.date;
      if (letter >= 0) date += static_cast<char>('a' + letter + (request_.corporate ? 0 : 1));
      if (!Compose(mark, date, callNumber, key)) {
        return shelfkey::Status::InvalidArgument("'" + request_.date + "' is no year");
      }
      bool held = false;
      if (shelfkey::Status s = CallNumberOnShelf(key, held); !s.ok()) return s;
      if (!held) return Propose(mark, basis, date);
    }
    return shelfkey::Status::InvalidArgument("every work letter of " + request_.date + " is taken under " + holder);
  }

  // The heading's works in the class, each with its Cutter after the class.
  struct Work {
    ShelfEntry entry;
    Mark mark;
  };
  shelfkey::Status Works(std::vector<Work>& works) {
    works.clear();
    std::vector<ShelfEntry> seen;
    if (shelfkey::Status s = shelf_.ForHeading(headingKey_, range_, [&](const ShelfEntry& e) { seen.push_back(e); });
        !s.ok()) {
      return s;
    }
    for (ShelfEntry& e : seen) {
      if (const std::optional<Mark>& m = Relative(e)) works.push_back({std::move(e), *m});
    }
    std::sort(works.begin(), works.end(),
              [](const Work& a, const Work& b) { return a.entry.sortKey < b.entry.sortKey; });
    return shelfkey::Status::Ok();
  }

  // The same work again: its call number up to its last Cutter (a topical
  // Cutter it stands under included), with the date.
  shelfkey::Status Edition(const ShelfEntry& work) {
    callnumber::CallNumber number;
    if (!callnumber::Parse(work.callNumber, request_.scheme, number).ok()) {
      return shelfkey::Status::InvalidArgument("'" + work.callNumber + "' is no call number");
    }
    std::size_t last = number.elements.size();
    for (std::size_t i = 0; i < number.elements.size(); ++i) {
      if (number.elements[i].kind == callnumber::Element::Kind::kCutter) last = i;
    }
    if (last == number.elements.size()) {
      return shelfkey::Status::InvalidArgument("'" + work.callNumber + "' has no Cutter");
    }
    const std::string mark = number.elements[last].text;
    number.elements.resize(last);
    SetClass(number);
    if (shelfkey::Status s = WithDate(mark, Basis::kEdition, work.callNumber); !s.ok()) return s;
    if (request_.date.empty()) {
      out_.notes.push_back("the same work stands on the shelf as " + work.callNumber +
                           ": give the date to tell the editions apart");
    }
    return shelfkey::Status::Ok();
  }

  // The same work: the same title, or one that the other's title begins
  // (a title proper with or without its other title information: "Nouveaux
  // principes d'economie politique" and "... ou, De la richesse"; a uniform
  // title "Kadambari" and "Kadambari, kathamukha bhaga"), of two words or
  // eight letters at least.
  const Work* SameWork(const std::vector<Work>& works) const {
    if (titleKey_.empty()) return nullptr;
    const Work* begun = nullptr;
    for (const Work& w : works) {
      if (w.entry.titleKey == titleKey_) return &w;
      if (begun == nullptr && Begins(w.entry.titleKey, titleKey_)) begun = &w;
    }
    return begun;
  }
  static bool Begins(const std::string& a, const std::string& b) {
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    return (shorter.find(' ') != std::string::npos || shorter.size() >= 8) && longer.size() > shorter.size() &&
           longer.compare(0, shorter.size(), shorter) == 0 && longer[shorter.size()] == ' ';
  }

  // Outside the author ranges: the author's own practice on the shelf.
  shelfkey::Status ByHeading() {
    std::vector<Work> works;
    if (shelfkey::Status s = Works(works); !s.ok()) return s;
    if (const Work* same = SameWork(works)) return Edition(same->entry);
    bool byTitles = false;
    if (shelfkey::Status s = TitlesHere(works, byTitles); !s.ok()) return s;
    if (byTitles) return ByTitle();
    // The author's Cutters: in LC those under the heading's own letter (not
    // a topical Cutter that a work stands under in a longer class).
    std::vector<Work> own;
    for (Work& w : works) {
      if (!Lc() || w.mark.Capitals() == table_.Capitals()) own.push_back(std::move(w));
    }
    if (own.empty()) return Place(By::kHeading);
    // The author's works under the author's Cutter, each with a Cutter of its
    // own after it (United States HA37.U6 E3): the new one too, by its title.
    std::size_t subarranged = 0;
    for (const Work& w : own) subarranged += SecondCutter(w.entry) ? 1u : 0u;
    if (Lc() && !titleKey_.empty() && subarranged * 2 > own.size()) {
      for (const Work& w : own) {
        if (SecondCutter(w.entry)) return UnderNumber(w.mark.letters + w.mark.digits, Basis::kAuthor);
      }
    }
    // Two works or more that share one Cutter: the author's works differ by date.
    std::map<std::string, std::set<std::string>> titlesOf;
    for (const Work& w : own) titlesOf[w.mark.Bare()].insert(w.entry.titleKey);
    for (const Work& w : own) {
      if (Lc() && titlesOf[w.mark.Bare()].size() >= 2) {
        return WithDate(w.mark.letters + w.mark.digits, Basis::kAuthor, w.entry.callNumber);
      }
    }
    return Lc() ? LcAuthor(own) : DeweyAuthor(own);
  }

  // The first entries of the class in shelf order (enough to see its
  // practice), each with its Cutter after the class; each returns true to stop.
  shelfkey::Status FirstOfClass(const std::function<bool(const ShelfEntry&, const Mark&)>& each) {
    constexpr int kLooked = 40;
    std::optional<ShelfEntry> e;
    std::string from = range_.low;
    for (int n = 0; n < kLooked; ++n) {
      if (shelfkey::Status s = shelf_.AtOrAfter(from, range_, e); !s.ok()) return s;
      if (!e) break;
      from = KeyJustAfter(e->sortKey);
      if (const std::optional<Mark>& m = Relative(*e); m && each(*e, *m)) break;
    }
    return shelfkey::Status::Ok();
  }

  // Whether an entry has a Cutter with digits after its Cutter after the class.
  bool SecondCutter(const ShelfEntry& e) {
    Relative(e);
    return followed_.contains(e.sortKey);
  }

  // Whether the author's works here are Cuttered by their titles (in
  // literature, an author with a class number of their own: PR4034 .P7).
  // Told by the author's works in the class; where they tell nothing, by
  // the first works of the class, whoever wrote them; where nothing does, a
  // class of individual authors with a Cutter (an author's number,
  // PQ2152.A32) is taken to be Cuttered by title.
  shelfkey::Status TitlesHere(const std::vector<Work>& works, bool& byTitles) {
    byTitles = false;
    if (!Lc() || cls_.classLetters[0] != 'P' || titleKey_.empty()) return shelfkey::Status::Ok();
    int byTitle = 0, byHeading = 0;
    auto count = [&](const ShelfEntry& e, const Mark& mark) {
      const std::string letters = mark.Capitals();
      if (letters.size() != 1 || e.titleKey.empty() || e.headingKey.empty()) return;
      const bool title = letters[0] == e.titleKey[0], heading = letters[0] == e.headingKey[0];
      if (title && !heading) ++byTitle;
      if (heading && !title) ++byHeading;
    };
    for (const Work& w : works) count(w.entry, w.mark);
    if (byTitle == 0 && byHeading == 0) {
      if (shelfkey::Status s = FirstOfClass([&](const ShelfEntry& e, const Mark& m) {
            count(e, m);
            return false;
          });
          !s.ok()) {
        return s;
      }
    }
    byTitles = byTitle == 0 && byHeading == 0 ? !cls_.elements.empty() && callnumber::AuthorsClass(cls_)
                                              : byTitle > byHeading;
    return shelfkey::Status::Ok();
  }

  // A class number for the authors of one letter (PS3537, S): the author's
  // number from the shelf, else one made from the letters after the initial,
  // among the other authors'.
  shelfkey::Status AuthorNumber(const std::string& letters) {
    if (letters.find(headingKey_[0]) == std::string::npos) {
      out_.notes.push_back(out_.classPart + " holds the authors under " + letters.substr(0, 1) +
                           ": this heading is Cuttered as any other");
      return ByHeading();
    }
    std::vector<Work> works;
    if (shelfkey::Status s = Works(works); !s.ok()) return s;
    std::map<std::string, std::pair<int, const Work*>> numbers;  // the author's numbers, how often
    const Work* number = nullptr;
    for (const Work& w : works) {
      auto& [count, first] = numbers[w.mark.Bare()];
      if (++count == 1) first = &w;
      if (number == nullptr || count > numbers[number->mark.Bare()].first) number = first;
    }
    if (number != nullptr) return UnderNumber(number->mark.letters + number->mark.digits, Basis::kAuthor);
    // A new author: the table's number of the name after its initial.
    std::size_t after = 1;
    while (after < headingKey_.size() && headingKey_[after] == ' ') ++after;
    const std::string rest = headingKey_.substr(after);
    if (rest.empty()) return ByHeading();
    const Mark table = SplitMark(lc::Cutter(rest));
    Mark placed;
    Basis basis = Basis::kTable;
    if (shelfkey::Status s = PlaceMark(By::kAfterInitial, table, {table.digits}, placed, basis); !s.ok()) return s;
    return UnderNumber(placed.letters + placed.digits, basis);
  }

  // The author's number as the class, and the work under it by its title.
  shelfkey::Status UnderNumber(const std::string& mark, Basis basis) {
    callnumber::CallNumber number;
    if (!callnumber::Parse(out_.classPart + "." + mark, request_.scheme, number).ok()) {
      return shelfkey::Status::InvalidArgument("'" + mark + "' is no Cutter number");
    }
    SetClass(number);
    if (titleKey_.empty()) {
      out_.notes.push_back("give the title to Cutter the work under the author's number " + out_.classPart);
      return Propose("", basis);
    }
    if (shelfkey::Status s = UnderAuthorNumber(); !s.ok()) return s;
    if (basis != Basis::kTable && out_.basis == Basis::kTable) out_.basis = basis;
    return shelfkey::Status::Ok();
  }

  // Under an author's number: the same work's again, else a title Cutter.
  shelfkey::Status UnderAuthorNumber() {
    std::vector<Work> works;
    if (shelfkey::Status s = Works(works); !s.ok()) return s;
    if (const Work* same = SameWork(works)) return Edition(same->entry);
    bool critic = false;
    if (shelfkey::Status s = IsCritic(works, critic); !s.ok()) return s;
    if (critic) return ByCritic();
    if (titleKey_.empty()) {
      out_.notes.push_back("give the title to Cutter the work under the author's number " + out_.classPart);
      return Propose("", Basis::kTable);
    }
    return ByTitle();
  }

  // Whether the heading is another's than the author's whose number the
  // class is. The shelf says so where the author's works under the number
  // are another name's and none is this heading's; else, in the ranges of one
  // initial letter a number, the author's name begins with that letter and
  // then the number's Cutter letter (Cummings, PS3505.U334), and a name
  // that does not is a critic's (a heading of initials alone, H. D., tells
  // nothing and is taken as the author's).
  shelfkey::Status IsCritic(const std::vector<Work>& works, bool& critic) {
    critic = false;
    if (cls_.elements.empty() || !works.empty()) return shelfkey::Status::Ok();
    // Another heading's works under their titles' Cutters. The author under
    // another form of the name (Reichs, Kathy and Reichs, Kathleen J) is no
    // other author.
    const std::string surname = headingKey_.substr(0, headingKey_.find(' '));
    if (shelfkey::Status s = FirstOfClass([&](const ShelfEntry& e, const Mark& m) {
          critic = m.Capitals().size() == 1 && !e.titleKey.empty() && m.Capitals()[0] == e.titleKey[0] &&
                   Within(m.digits, Reserved(By::kTitle, m.Capitals())) &&
                   e.headingKey.substr(0, e.headingKey.find(' ')) != surname;
          return critic;
        });
        !s.ok() || critic) {
      return s;
    }
    callnumber::CallNumber range = cls_;
    range.elements.clear();
    const std::string letters = callnumber::LiteratureLetters(range);
    const std::size_t space = headingKey_.find(' ');
    if (letters.empty() || space == 1) return shelfkey::Status::Ok();
    const std::string number = SplitMark(cls_.elements.front().text).Capitals();
    critic = letters.find(headingKey_[0]) == std::string::npos || number.empty() || headingKey_.size() < 2 ||
             headingKey_[1] != number[0];
    return shelfkey::Status::Ok();
  }

  // Biography and criticism: Z5-Z999, by the critic's name, spread over
  // the range by its first two letters (Baker Z52, Seib Z85; our choice),
  // fitted among the other critics in heading order.
  shelfkey::Status ByCritic() {
    auto place = [&](std::size_t at) {  // a letter's place in the alphabet; 0 for anything else
      const char c = at < headingKey_.size() ? headingKey_[at] : ' ';
      return c >= 'A' && c <= 'Z' ? static_cast<std::size_t>(c - 'A') : std::size_t{0};
    };
    const std::size_t first = place(0), second = place(1);
    const std::size_t value = 50 + (49 * (first * 26 + second)) / (26 * 26);  // 50-98
    std::string digits = std::to_string(value);
    std::vector<std::string> candidates = {digits.substr(0, 1)};
    if (digits.back() != '0') candidates.push_back(digits);
    Mark placed;
    Basis basis = Basis::kTable;
    if (shelfkey::Status s = PlaceMark(By::kCritic, Mark{"Z", digits, ""}, candidates, placed, basis); !s.ok()) {
      return s;
    }
    out_.notes.push_back("the heading is not the author's whose number " + out_.classPart +
                         " is: Cuttered as criticism, Z5-Z999 by the critic's name");
    return Propose(placed.letters + placed.digits, basis);
  }

  // A title Cutter: the table's number of the title, as short as keeps the
  // titles in order (Cannery row C3), else fitted between them.
  shelfkey::Status ByTitle() {
    const Mark table = SplitMark(lc::Cutter(titleKey_));
    if (table.letters.empty()) return Place(By::kHeading);
    std::vector<std::string> candidates;
    for (std::size_t n = 1; n <= table.digits.size(); ++n) candidates.push_back(table.digits.substr(0, n));
    Mark placed;
    Basis basis = Basis::kTable;
    if (shelfkey::Status s = PlaceMark(By::kTitle, table, candidates, placed, basis); !s.ok()) return s;
    out_.notes.push_back("the works under " + out_.classPart + " are Cuttered by their titles");
    return Propose(placed.letters + placed.digits, basis);
  }

  // LC: a Cutter between the author's works that the title files between,
  // extending theirs (C468, C4685).
  shelfkey::Status LcAuthor(const std::vector<Work>& own) {
    // The author's works stand in title order: this one goes before the
    // first whose title files at or after its own, after the one before that.
    std::size_t at = 0;
    while (at < own.size() && own[at].entry.titleKey < titleKey_) ++at;
    const bool first = at == 0, last = at == own.size();
    const Work* before = first ? nullptr : &own[at - 1];
    // The entries on the shelf on either side of that place: past the
    // author's work before it (or before the author's first), whatever
    // stands there, passing over the same Cutter's other call numbers.
    auto bare = [&](const ShelfEntry& e) {
      const std::optional<Mark>& m = Relative(e);
      return m ? m->Bare() : std::string();
    };
    std::optional<ShelfEntry> lower, upper;
    constexpr int kMaxSteps = 200;
    int steps = 0;
    if (before != nullptr) {
      lower = before->entry;
      const std::string same = before->mark.Bare();
      upper = lower;
      do {
        const std::string past = KeyJustAfter(upper->sortKey);
        if (shelfkey::Status s = shelf_.AtOrAfter(past, range_, upper); !s.ok()) return s;
      } while (upper && bare(*upper) == same && ++steps < kMaxSteps);
    } else {
      upper = own.front().entry;
      const std::string same = own.front().mark.Bare();
      lower = upper;
      do {
        const std::string from = lower->sortKey;
        if (shelfkey::Status s = shelf_.Before(from, range_, lower); !s.ok()) return s;
      } while (lower && bare(*lower) == same && ++steps < kMaxSteps);
    }
    // Next to the author's Cutter: past the author's first or last work, no
    // further than the next Cutter of its length (C468: after it below C469,
    // before it above C467); between two of the author's works, anywhere
    // between them.
    const Mark& base = before != nullptr ? before->mark : own.front().mark;
    Bounds bounds;
    if (last) bounds.atMost = Step(base.digits, +1);
    if (first) bounds.atLeast = Step(base.digits, -1);
    Mark fitted;
    if (shelfkey::Status s = FitBetween(base, lower, upper, bounds, fitted); !s.ok()) return s;
    return Propose(fitted.letters + fitted.digits, Basis::kAuthor);
  }

  // The digits one step up or down in their last place (468: 469, 467).
  static std::string Step(std::string digits, int by) {
    for (std::size_t i = digits.size(); i-- > 0;) {
      const int d = digits[i] - '0' + by;
      if (d >= 0 && d <= 9) {
        digits[i] = static_cast<char>('0' + d);
        return digits;
      }
      digits[i] = by > 0 ? '0' : '9';
    }
    return by > 0 ? std::string() : std::string("0");  // past the ends: no bound, or 0
  }

  // Dewey: the author's mark with a work mark of this title's own, grown by
  // letters past the marks of the author's other titles.
  shelfkey::Status DeweyAuthor(const std::vector<Work>& own) {
    const Mark& base = own.front().mark;
    std::set<std::string> used;
    for (const Work& w : own) used.insert(WorkLetters(w.mark.rest));
    bool allTaken = false;
    const std::string work = callnumber::GrowWorkMark(
        callnumber::WorkMarkLetters(titleKey_), [&](std::string_view m) { return used.contains(std::string(m)); },
        allTaken);
    if (allTaken) {
      out_.notes.push_back("every work mark of this title is another title's under " + base.letters + base.digits);
    }
    return Propose(base.letters + base.digits + work, Basis::kAuthor);
  }

  // A heading not yet in the class: the table's number where it files
  // between the neighbours that the heading files between, else fitted.
  shelfkey::Status Place(By by) {
    Mark placed;
    Basis basis = Basis::kTable;
    if (shelfkey::Status s = PlaceMark(by, table_, {table_.digits}, placed, basis); !s.ok()) return s;
    // The work mark of a Dewey call number follows the author mark.
    const std::string work = Lc() ? std::string() : callnumber::WorkMarkLetters(titleKey_).substr(0, 1);
    return Propose(placed.letters + placed.digits + work, basis);
  }

  static std::string_view KeyOf(const ShelfEntry& e, By by) {
    return by == By::kTitle ? e.titleKey : by == By::kAfterInitial ? AfterInitial(e.headingKey) : e.headingKey;
  }
  // Z5-Z999 under an author's number: criticism.
  static constexpr char kFirstCriticism[] = "4999";
  std::string_view OurKey(By by) const {
    return by == By::kTitle ? titleKey_ : by == By::kAfterInitial ? AfterInitial(headingKey_) : headingKey_;
  }

  // Where a mark goes among the Cutters of the class: the first of the
  // candidates (its digits, shortest first) that files between the entries
  // that the heading (or title) files between and that nobody holds; else
  // the shortest digits between those entries.
  shelfkey::Status PlaceMark(By by, const Mark& table, const std::vector<std::string>& candidates, Mark& placed,
                             Basis& basis) {
    const std::string letters = table.Capitals();
    Bounds bounds = Reserved(by, letters);
    // Where the table's number stands, or where the bounds begin when it
    // stands outside them (A61 for a title under A).
    std::string start = table.digits;
    if (!Within(start, bounds)) start = bounds.atLeast ? *bounds.atLeast + "1" : Step(*bounds.atMost, -1);
    std::string callNumber, key;
    if (!Compose(table.letters + start, "", callNumber, key)) {
      return shelfkey::Status::InvalidArgument("'" + table.Text() + "' is no Cutter number");
    }
    std::optional<ShelfEntry> before, after;
    if (shelfkey::Status s = shelf_.Before(key, range_, before); !s.ok()) return s;
    if (shelfkey::Status s = shelf_.AtOrAfter(key, range_, after); !s.ok()) return s;
    // The neighbours by heading: where the heading files among the Cutters
    // under its initial that stand on the shelf, whatever the table says.
    // An entry whose Cutter is not made from its own heading (a topical
    // Cutter, a series) says nothing of where the heading files: the walk
    // stops there.
    auto sameInitial = [&](const ShelfEntry& e) {
      const std::optional<Mark>& m = Relative(e);
      const std::string_view own = KeyOf(e, by);
      if (by == By::kCritic) return m && m->Capitals() == "Z" && Within(m->digits, bounds);  // critics of any name
      if (!m || m->letters.empty() || m->Capitals()[0] != letters[0] || own.empty() || own[0] != letters[0]) {
        return false;
      }
      // A numeral or periodical in .A1-.A19 is filed by its own rule.
      if (Lc() && m->Capitals() == "A" && !m->digits.empty() && m->digits[0] == '1') return false;
      // Nor does one in a range kept for other works (A6 selections).
      return (!bounds.atLeast && !bounds.atMost) || m->Capitals() != letters || Within(m->digits, bounds);
    };
    const std::string_view ours = OurKey(by);
    int steps = 0;
    constexpr int kMaxSteps = 200;
    while (before && sameInitial(*before) && KeyOf(*before, by) > ours && steps++ < kMaxSteps) {
      after = before;
      if (shelfkey::Status s = shelf_.Before(before->sortKey, range_, before); !s.ok()) return s;
    }
    while (after && sameInitial(*after) && KeyOf(*after, by) < ours && steps++ < kMaxSteps) {
      before = after;
      if (shelfkey::Status s = shelf_.AtOrAfter(KeyJustAfter(after->sortKey), range_, after); !s.ok()) return s;
    }
    if (shelfkey::Status s = SayDisorder(before, after, by, steps >= kMaxSteps); !s.ok()) return s;
    for (const std::string& digits : candidates) {
      if (!Within(digits, bounds) || digits.back() == '0') continue;
      if (!Compose(table.letters + digits, "", callNumber, key)) continue;
      bool held = false;
      if (shelfkey::Status s = MarkOnShelf(key, held); !s.ok()) return s;
      if (!held && (!before || before->sortKey < key) && (!after || key < after->sortKey)) {
        placed = Mark{table.letters, digits, ""};
        basis = Basis::kTable;
        return shelfkey::Status::Ok();
      }
    }
    basis = Basis::kFitted;
    shelfkey::Status fitted = FitBetween(table, before, after, bounds, placed);
    if (fitted.ok() || !disorder_) return fitted;
    // Where the heading files, the shelf holds other letters (it is out of
    // order there): fit where the table's number stands instead.
    if (!Compose(table.letters + start, "", callNumber, key)) return fitted;
    if (shelfkey::Status s = shelf_.Before(key, range_, before); !s.ok()) return s;
    if (shelfkey::Status s = shelf_.AtOrAfter(key, range_, after); !s.ok()) return s;
    out_.notes.push_back("where the heading files, the shelf holds no room under " + letters +
                         ": fitted where the table's number stands");
    return FitBetween(table, before, after, bounds, placed);
  }

  // Digit bounds that a fitted Cutter keeps within (both exclusive).
  struct Bounds {
    std::optional<std::string> atLeast, atMost;
  };
  // Title Cutters under an author's number keep clear of the reserved ranges.
  Bounds Reserved(By by, const std::string& letters) const {
    Bounds b;
    const bool literature = Lc() && cls_.classLetters[0] == 'P';
    if (literature && by == By::kTitle && letters == "A") b.atLeast = kFirstTitleUnderA;
    if (literature && by == By::kTitle && letters == "Z") b.atMost = kPastTitlesUnderZ;
    if (by == By::kCritic) b.atLeast = kFirstCriticism;
    return b;
  }
  static bool Within(const std::string& digits, const Bounds& b) {
    return callnumber::DigitsBetween(digits, b.atLeast.value_or(""), b.atMost.value_or(""));
  }

  // Says so where the shelf around the place is out of order: the place is
  // taken from what stands there all the same.
  shelfkey::Status SayDisorder(const std::optional<ShelfEntry>& before, const std::optional<ShelfEntry>& after, By by,
                               bool wandered) {
    std::vector<ShelfEntry> window;
    std::optional<ShelfEntry> outer;
    if (before) {
      if (shelfkey::Status s = shelf_.Before(before->sortKey, range_, outer); !s.ok()) return s;
      if (outer) window.push_back(*outer);
      window.push_back(*before);
    }
    if (after) {
      window.push_back(*after);
      if (shelfkey::Status s = shelf_.AtOrAfter(KeyJustAfter(after->sortKey), range_, outer); !s.ok()) return s;
      if (outer) window.push_back(*outer);
    }
    // Only Cutters made from what they are ordered by can be out of that
    // order (not a topical Cutter, collected works at A6, criticism at Z64).
    auto madeFromKey = [&](const ShelfEntry& e) {
      const std::optional<Mark>& m = Relative(e);
      const std::string_view key = KeyOf(e, by);
      return by == By::kCritic || (m && !m->letters.empty() && !key.empty() && m->Capitals()[0] == key[0]);
    };
    for (std::size_t i = 0; i + 1 < window.size(); ++i) {
      if (!madeFromKey(window[i]) || !madeFromKey(window[i + 1])) continue;
      if (wandered || KeyOf(window[i], by) > KeyOf(window[i + 1], by)) {
        disorder_ = true;
        const bool title = by == By::kTitle;
        out_.notes.push_back(std::string("the shelf is out of ") + (title ? "title" : "heading") +
                             " order here: " + window[i].callNumber + " (" +
                             (title ? window[i].title : window[i].heading) + ") stands before " +
                             window[i + 1].callNumber + " (" + (title ? window[i + 1].title : window[i + 1].heading) +
                             "); fitted against what stands on the shelf");
        break;
      }
    }
    return shelfkey::Status::Ok();
  }

  // The shortest digits under the mark's letters between two entries (and
  // within the bounds given). Where both neighbours stand under shorter
  // letters that begin the mark's (a Dewey shelf of S55 and S551 for a table's
  // Sm5451), the mark takes theirs.
  shelfkey::Status FitBetween(const Mark& mark, const std::optional<ShelfEntry>& lower,
                              const std::optional<ShelfEntry>& upper, const Bounds& bounds, Mark& fitted) {
    std::string letters = mark.Capitals();
    std::string written = mark.letters;
    const std::optional<Mark> low = lower ? Relative(*lower) : std::nullopt;
    const std::optional<Mark> high = upper ? Relative(*upper) : std::nullopt;
    if (high && !high->letters.empty() && high->Capitals() != letters && letters.starts_with(high->Capitals()) &&
        (!low || low->Capitals() == high->Capitals() || low->Capitals()[0] != letters[0])) {
      letters = high->Capitals();
      written = high->letters;
    }
    std::string lowDigits, highDigits;
    if (low && low->Capitals() == letters) lowDigits = low->digits;
    if (high) {
      if (high->Capitals() == letters) {
        highDigits = high->digits;
      } else if (!high->letters.empty() && high->Capitals() < letters && high->Capitals()[0] == letters[0]) {
        return NoRoom(letters, lower, upper);
      }
    }
    if (bounds.atLeast && (lowDigits.empty() || callnumber::DigitsBetween(*bounds.atLeast, lowDigits, ""))) {
      lowDigits = *bounds.atLeast;
    }
    if (bounds.atMost && !bounds.atMost->empty() &&
        (highDigits.empty() || callnumber::DigitsBetween(*bounds.atMost, "", highDigits))) {
      highDigits = *bounds.atMost;
    }
    callnumber::DigitRules rules;
    rules.avoidNine = !Lc();
    rules.maxDigits = std::max(kMaxFittedDigits, mark.digits.size() + 1);
    if (Lc() && letters == "A") rules.reservedFirst = '1';  // .A1-.A19: numerals and periodicals
    const std::optional<callnumber::FittedDigits> digits = callnumber::FitDigits(lowDigits, highDigits, rules);
    if (!digits) return NoRoom(letters, lower, upper);
    if (digits->avoidedEnding) {
      out_.notes.push_back(std::string("no room for a Cutter that does not end in ") +
                           (digits->digits.back() == '9' ? "9" : "1"));
    }
    fitted = Mark{written, digits->digits, ""};
    return shelfkey::Status::Ok();
  }

  shelfkey::Status NoRoom(const std::string& letters, const std::optional<ShelfEntry>& lower,
                          const std::optional<ShelfEntry>& upper) const {
    return shelfkey::Status::InvalidArgument(
        "no room under " + letters + " between " + Described(lower, "the start of the class") + " and " +
        Described(upper, "the end of the class") + " for a Cutter a cataloguer would write");
  }

  // The two entries that the proposal stands between.
  shelfkey::Status Neighbours() {
    KeyRange whole;
    std::string classPart;
    if (!ClassRange(request_.classText, request_.scheme, whole, classPart).ok()) whole = range_;
    std::optional<ShelfEntry> before, after;
    if (shelfkey::Status s = shelf_.Before(key_, whole, before); !s.ok()) return s;
    if (shelfkey::Status s = shelf_.AtOrAfter(key_, whole, after); !s.ok()) return s;
    if (before) out_.before = NeighbourOf(*before);
    if (after) out_.after = NeighbourOf(*after);
    // The parts of the call number: the class, and the rest.
    callnumber::CallNumber number;
    if (callnumber::Parse(out_.callNumber, request_.scheme, number).ok()) {
      std::string item;
      for (std::size_t i = cls_.elements.size(); i < number.elements.size(); ++i) {
        if (!item.empty()) item += ' ';
        const callnumber::Element& e = number.elements[i];
        item += i == cls_.elements.size() && e.kind == callnumber::Element::Kind::kCutter
                    ? callnumber::CutterAfter(cls_, e.text)
                    : e.text;
      }
      out_.itemPart = item;
    }
    return shelfkey::Status::Ok();
  }

  ShelfList& shelf_;
  const FitRequest& request_;
  FitResult& out_;
  callnumber::CallNumber cls_;  // the class the Cutter is made under (the author's number, once found)
  KeyRange range_;
  std::string headingKey_, titleKey_, key_;
  Mark table_;
  bool disorder_ = false;  // the shelf was found out of order where the heading files
  std::unordered_map<std::string, std::optional<Mark>> marks_;  // by sort key, relative to cls_
  std::unordered_set<std::string> followed_;  // sort keys whose Cutter after cls_ has another Cutter after it
};

}  // namespace

const char* BasisName(Basis basis) {
  constexpr const char* kNames[] = {"table", "fitted", "author", "edition"};
  return kNames[static_cast<std::size_t>(basis)];
}

shelfkey::Status Fit(ShelfList& shelf, const FitRequest& request, FitResult& out) {
  out = FitResult();
  return Fitter(shelf, request, out).Run();
}

shelfkey::Status Around(ShelfList& shelf, const FitRequest& request, const FitResult& result, std::size_t count,
                        Surroundings& out) {
  out = Surroundings();
  KeyRange range;
  std::string classPart;
  if (shelfkey::Status s = ClassRange(request.classText, request.scheme, range, classPart); !s.ok()) return s;
  callnumber::CallNumber number;
  if (shelfkey::Status s = callnumber::Parse(result.callNumber, request.scheme, number); !s.ok()) return s;
  const std::string key = callnumber::SortKey(number);
  std::optional<ShelfEntry> at;
  std::string from = key;
  while (out.before.size() < count) {
    if (shelfkey::Status s = shelf.Before(from, range, at); !s.ok()) return s;
    if (!at) break;
    from = at->sortKey;
    out.before.insert(out.before.begin(), std::move(*at));
  }
  from = key;
  while (out.after.size() < count) {
    if (shelfkey::Status s = shelf.AtOrAfter(from, range, at); !s.ok()) return s;
    if (!at) break;
    from = KeyJustAfter(at->sortKey);
    out.after.push_back(std::move(*at));
  }
  return shelfkey::Status::Ok();
}

ShelfEntry EntryOf(const FitRequest& request, const FitResult& result) {
  ShelfEntry e;
  if (!MakeEntry(result.callNumber, request.scheme, request.heading, request.title, e, result.classPart,
                 request.titleWithArticle)
           .ok()) {
    e.callNumber = result.callNumber;
  }
  return e;
}

NeighbourMarker::NeighbourMarker(const FitRequest& request, const FitResult& result)
    : headingKey_(MatchKey(request.heading)),
      // Without what a work adds (a Dewey work mark, "S355g" of "S355"),
      // its full stop or its case.
      tableCutter_(callnumber::SplitMark(request.tableCutter).Bare()),
      classPart_(result.classPart) {}

NeighbourKind NeighbourMarker::Of(const ShelfEntry& entry) const {
  if (!headingKey_.empty() && entry.headingKey == headingKey_) return NeighbourKind::kAuthor;
  if (callnumber::SplitMark(entry.cutter).Bare() == tableCutter_ && entry.classPart == classPart_) {
    return NeighbourKind::kHoldsTableNumber;
  }
  return NeighbourKind::kOther;
}

}  // namespace shelfkey::shelflist
