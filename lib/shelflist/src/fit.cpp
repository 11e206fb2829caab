#include "shelflist/fit.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "callnumber/fit.h"

namespace shelfkey::shelflist {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A Cutter or author mark in its parts: letters, digits, and what follows
// (a work mark). A full stop before it is no part of it.
struct Mark {
  std::string letters, digits, rest;
  std::string Text() const { return letters + digits + rest; }
  std::string Capitals() const {
    std::string out;
    for (char c : letters) out += Upper(c);
    return out;
  }
};

Mark Split(std::string_view text) {
  Mark m;
  std::size_t at = !text.empty() && text[0] == '.' ? 1 : 0;
  while (at < text.size() && IsLetter(text[at])) m.letters += text[at++];
  while (at < text.size() && IsDigit(text[at])) m.digits += text[at++];
  m.rest = text.substr(at);
  return m;
}

// The lower-case letters at the start of a work mark (p of p3).
std::string WorkLetters(std::string_view rest) {
  std::string out;
  for (char c : rest) {
    if (c < 'a' || c > 'z') break;
    out += c;
  }
  return out;
}

// The title's letters in small letters, as work marks are made of them.
std::string TitleLetters(std::string_view titleKey) {
  std::string out;
  for (char c : titleKey) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Neighbour NeighbourOf(const ShelfEntry& e) { return {e.callNumber, e.heading, e.title}; }

class Fitter {
 public:
  Fitter(ShelfList& shelf, const FitRequest& request, FitResult& out) : shelf_(shelf), r_(request), out_(out) {}

  cutter::Status Run() {
    if (cutter::Status s = ClassRange(r_.classText, r_.scheme, range_, out_.classPart); !s.ok()) return s;
    headingKey_ = MatchKey(r_.heading);
    if (headingKey_.empty()) return cutter::Status::InvalidArgument("the heading has no letter or digit to file under");
    titleKey_ = MatchKey(r_.title);
    table_ = Split(r_.tableCutter);
    if (table_.letters.empty()) {
      return cutter::Status::InvalidArgument("'" + r_.tableCutter + "' is no Cutter number");
    }
    AuthorWorks author;
    if (cutter::Status s = Gather(author); !s.ok()) return s;
    cutter::Status fitted = author.first ? Author(author) : Place();
    if (!fitted.ok()) return fitted;
    return Neighbours();
  }

 private:
  bool Lc() const { return r_.scheme == callnumber::Scheme::kLc; }

  // The call number of a mark (and date) in the class; false when it cannot
  // be read (a date that is no year, say).
  bool Compose(const std::string& mark, const std::string& date, std::string& callNumber, std::string& key) {
    std::string text = out_.classPart + " " + mark;
    if (!date.empty()) text += " " + date;
    callnumber::CallNumber number;
    if (!callnumber::Parse(text, r_.scheme, number).ok()) return false;
    callNumber = callnumber::Format(number);
    key = callnumber::SortKey(number);
    return true;
  }

  cutter::Status Taken(const std::string& key, bool& taken) {
    std::optional<ShelfEntry> at;
    if (cutter::Status s = shelf_.AtOrAfter(key, range_, at); !s.ok()) return s;
    taken = at && at->sortKey == key;
    return cutter::Status::Ok();
  }

  // The proposal: the mark and the date (the request's, unless given), with its basis.
  cutter::Status Propose(const std::string& mark, Basis basis, std::optional<std::string> date = std::nullopt) {
    std::string callNumber, key;
    const std::string& year = date ? *date : r_.date;
    if (!Compose(mark, year, callNumber, key)) {
      return cutter::Status::InvalidArgument("'" + out_.classPart + " " + mark + " " + year +
                                             "' is no call number: is the date a year?");
    }
    out_.cutter = (Lc() && mark[0] != '.' && !HasTopicalCutter() ? "." : "") + mark;
    out_.callNumber = callNumber;
    out_.basis = basis;
    key_ = key;
    return cutter::Status::Ok();
  }

  bool HasTopicalCutter() const {
    callnumber::CallNumber cls;
    return callnumber::Parse(out_.classPart, r_.scheme, cls).ok() && cls.FirstCutter().has_value();
  }

  // What the fitting needs of the author's works in the class, gathered in
  // one look at each (an author may have thousands): in shelf order, the
  // first and the last, the first whose title files at or after this one,
  // the same work's first, and the Dewey work marks in use.
  struct AuthorWorks {
    std::optional<ShelfEntry> first, last, atOrAfterTitle, sameWork;
    std::set<std::string> workLetters;
  };
  // Two looks: the keys of the works wanted, then those works copied (a
  // copy of each work as it is seen would cost more than the look itself).
  cutter::Status Gather(AuthorWorks& works) {
    std::optional<std::string> first, last, atOrAfterTitle, sameWork;
    auto earlier = [](const std::string& key, const std::optional<std::string>& than) { return !than || key < *than; };
    const bool wantSame = !titleKey_.empty();
    cutter::Status looked = shelf_.ForHeading(headingKey_, range_, [&](const ShelfEntry& e) {
      // Only a Cutter with digits places an author (a location such as ROBA does not).
      if (!HasDigits(e.cutter)) return;
      if (earlier(e.sortKey, first)) first = e.sortKey;
      if (!last || !(e.sortKey < *last)) last = e.sortKey;
      if (!(e.titleKey < titleKey_) && earlier(e.sortKey, atOrAfterTitle)) atOrAfterTitle = e.sortKey;
      if (wantSame && e.titleKey == titleKey_ && earlier(e.sortKey, sameWork)) sameWork = e.sortKey;
      if (!Lc()) works.workLetters.insert(WorkLetters(Split(e.cutter).rest));
    });
    if (!looked.ok() || !first) return looked;
    return shelf_.ForHeading(headingKey_, range_, [&](const ShelfEntry& e) {
      if (!HasDigits(e.cutter)) return;
      if (!works.first && e.sortKey == *first) works.first = e;
      if (e.sortKey == *last) works.last = e;
      if (atOrAfterTitle && !works.atOrAfterTitle && e.sortKey == *atOrAfterTitle && !(e.titleKey < titleKey_)) {
        works.atOrAfterTitle = e;
      }
      if (sameWork && !works.sameWork && e.sortKey == *sameWork && e.titleKey == titleKey_) works.sameWork = e;
    });
  }

  static bool HasDigits(std::string_view cutter) {
    return std::any_of(cutter.begin(), cutter.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  // The author is on the shelf in this class: the same work again, or a
  // work of its own next to the author's others.
  cutter::Status Author(const AuthorWorks& author) {
    if (author.sameWork) return Edition(*author.sameWork);
    return Lc() ? LcAuthor(author) : DeweyAuthor(author);
  }

  // The same work: its Cutter again, with the date; where that is taken, a
  // work letter (1982b, 1982c; a corporate body's start at 1982a).
  cutter::Status Edition(const ShelfEntry& work) {
    const std::string mark = Split(work.cutter).Text();
    if (r_.date.empty()) {
      if (cutter::Status s = Propose(mark, Basis::kEdition); !s.ok()) return s;
      out_.notes.push_back("the same work stands on the shelf as " + work.callNumber +
                           ": give the date to tell the editions apart");
      return cutter::Status::Ok();
    }
    for (int letter = -1; letter < 26; ++letter) {
      std::string date = r_.date;
      if (letter >= 0) date += static_cast<char>('a' + letter + (r_.corporate ? 0 : 1));
      if (letter == 25 && !r_.corporate) break;
      std::string callNumber, key;
      if (!Compose(mark, date, callNumber, key)) {
        return cutter::Status::InvalidArgument("'" + r_.date + "' is no year");
      }
      bool taken = false;
      if (cutter::Status s = Taken(key, taken); !s.ok()) return s;
      if (!taken) return Propose(mark, Basis::kEdition, date);  // the work letter goes with the date
    }
    return cutter::Status::InvalidArgument("every work letter of " + r_.date + " is taken under " + work.callNumber);
  }

  // LC: a Cutter between the author's works that the title files between,
  // extending theirs (C468, C4685).
  cutter::Status LcAuthor(const AuthorWorks& author) {
    // The author's works stand in title order: this one goes before the
    // first whose title files at or after its own, after the one before that.
    const bool first = author.atOrAfterTitle && author.atOrAfterTitle->sortKey == author.first->sortKey;
    const bool last = !author.atOrAfterTitle;
    std::optional<ShelfEntry> before;  // the author's work before the place
    if (last) {
      before = author.last;
    } else if (!first) {
      const std::string& bound = author.atOrAfterTitle->sortKey;
      std::optional<std::string> key;
      if (cutter::Status s = shelf_.ForHeading(headingKey_, range_, [&](const ShelfEntry& e) {
            if (HasDigits(e.cutter) && e.sortKey < bound && (!key || !(e.sortKey < *key))) key = e.sortKey;
          });
          !s.ok()) {
        return s;
      }
      if (cutter::Status s = shelf_.ForHeading(headingKey_, range_, [&](const ShelfEntry& e) {
            if (!before && key && e.sortKey == *key && HasDigits(e.cutter)) before = e;
          });
          !s.ok()) {
        return s;
      }
    }
    // The entries on the shelf on either side of that place: past the
    // author's work before it (or before the author's first), whatever
    // stands there, passing over the same Cutter's other call numbers.
    auto cutterOf = [](const ShelfEntry& e) {
      const Mark m = Split(e.cutter);
      return m.Capitals() + m.digits;
    };
    std::optional<ShelfEntry> lower, upper;
    constexpr int kMaxSteps = 200;
    int steps = 0;
    if (before) {
      lower = before;
      const std::string same = cutterOf(*lower);
      upper = lower;
      do {
        const std::string past = upper->sortKey + '\x01';  // not a reference into what the call sets
        if (cutter::Status s = shelf_.AtOrAfter(past, range_, upper); !s.ok()) return s;
      } while (upper && cutterOf(*upper) == same && ++steps < kMaxSteps);
    } else {
      upper = author.first;
      const std::string same = cutterOf(*upper);
      lower = upper;
      do {
        const std::string at = lower->sortKey;
        if (cutter::Status s = shelf_.Before(at, range_, lower); !s.ok()) return s;
      } while (lower && cutterOf(*lower) == same && ++steps < kMaxSteps);
    }
    // Next to the author's Cutter: past the author's first or last work, no
    // further than the next Cutter of its length (C468: after it below C469,
    // before it above C467); between two of the author's works, anywhere
    // between them.
    const Mark base = Split((before ? *before : *author.first).cutter);
    return FitBetween(base, lower, upper, Basis::kAuthor, "",
                      last ? std::optional<std::string>(Step(base.digits, +1)) : std::nullopt,
                      first ? std::optional<std::string>(Step(base.digits, -1)) : std::nullopt);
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
  cutter::Status DeweyAuthor(const AuthorWorks& author) {
    const Mark base = Split(author.first->cutter);
    const std::string letters = TitleLetters(titleKey_);
    std::string mark;
    for (std::size_t n = 1; n <= letters.size() && mark.empty(); ++n) {
      const std::string work = letters.substr(0, n);
      if (!author.workLetters.contains(work)) mark = base.letters + base.digits + work;
    }
    if (mark.empty()) {
      mark = base.letters + base.digits + letters;
      out_.notes.push_back("every work mark of this title is another title's under " + base.letters + base.digits);
    }
    return Propose(mark, Basis::kAuthor);
  }

  // A heading not yet in the class: the table's number where it files
  // between the neighbours that the heading files between, else fitted.
  cutter::Status Place() {
    Mark mark = table_;
    mark.rest.clear();
    std::string callNumber, key;
    if (!Compose(mark.Text(), "", callNumber, key)) {
      return cutter::Status::InvalidArgument("'" + r_.tableCutter + "' is no Cutter number");
    }
    std::optional<ShelfEntry> before, after;
    if (cutter::Status s = shelf_.Before(key, range_, before); !s.ok()) return s;
    if (cutter::Status s = shelf_.AtOrAfter(key, range_, after); !s.ok()) return s;
    // The neighbours by heading: where the heading files among the numbers
    // under its letters that stand on the shelf, whatever the table says.
    const std::string letters = mark.Capitals();
    auto sameLetters = [&](const ShelfEntry& e) { return Split(e.cutter).Capitals() == letters; };
    int steps = 0;
    constexpr int kMaxSteps = 200;
    while (before && sameLetters(*before) && before->headingKey > headingKey_ && steps++ < kMaxSteps) {
      after = before;
      if (cutter::Status s = shelf_.Before(before->sortKey, range_, before); !s.ok()) return s;
    }
    while (after && sameLetters(*after) && after->headingKey < headingKey_ && steps++ < kMaxSteps) {
      before = after;
      if (cutter::Status s = shelf_.AtOrAfter(after->sortKey + '\x01', range_, after); !s.ok()) return s;
    }
    if (cutter::Status s = SayDisorder(before, after, steps >= kMaxSteps); !s.ok()) return s;
    // The work mark of a Dewey call number follows the author mark.
    const std::string work = Lc() ? std::string() : TitleLetters(titleKey_).substr(0, 1);
    // Held: another heading's call numbers have this Cutter or author mark.
    std::optional<ShelfEntry> holder;
    if (cutter::Status s = shelf_.AtOrAfter(key, range_, holder); !s.ok()) return s;
    const bool held = holder && holder->sortKey < key + "\"";
    if (!held && (!before || before->sortKey < key) && (!after || key < after->sortKey)) {
      return Propose(mark.Text() + work, Basis::kTable);
    }
    cutter::Status fitted = FitBetween(mark, before, after, Basis::kFitted, work);
    if (fitted.ok() || steps == 0) return fitted;
    // Where the heading files, the shelf holds other letters (it is out of
    // order there): fit where the table's number stands instead.
    if (cutter::Status s = shelf_.Before(key, range_, before); !s.ok()) return s;
    if (cutter::Status s = shelf_.AtOrAfter(key, range_, after); !s.ok()) return s;
    out_.notes.push_back("where the heading files, the shelf holds no room under " + letters +
                         ": fitted where the table's number stands");
    return FitBetween(mark, before, after, Basis::kFitted, work);
  }

  // Says so where the shelf around the place is out of heading order: the
  // place is taken from what stands there all the same.
  cutter::Status SayDisorder(const std::optional<ShelfEntry>& before, const std::optional<ShelfEntry>& after,
                             bool wandered) {
    std::vector<ShelfEntry> window;
    std::optional<ShelfEntry> outer;
    if (before) {
      if (cutter::Status s = shelf_.Before(before->sortKey, range_, outer); !s.ok()) return s;
      if (outer) window.push_back(*outer);
      window.push_back(*before);
    }
    if (after) {
      window.push_back(*after);
      if (cutter::Status s = shelf_.AtOrAfter(after->sortKey + '\x01', range_, outer); !s.ok()) return s;
      if (outer) window.push_back(*outer);
    }
    for (std::size_t i = 0; i + 1 < window.size(); ++i) {
      if (wandered || window[i].headingKey > window[i + 1].headingKey) {
        out_.notes.push_back("the shelf is out of heading order here: " + window[i].callNumber + " (" +
                             window[i].heading + ") stands before " + window[i + 1].callNumber + " (" +
                             window[i + 1].heading + "); fitted against what stands on the shelf");
        break;
      }
    }
    return cutter::Status::Ok();
  }

  // The shortest digits under the mark's letters between two entries (and
  // within the digit bounds given).
  cutter::Status FitBetween(const Mark& mark, const std::optional<ShelfEntry>& lower,
                            const std::optional<ShelfEntry>& upper, Basis basis, const std::string& work = "",
                            const std::optional<std::string>& atMost = std::nullopt,
                            const std::optional<std::string>& atLeast = std::nullopt) {
    const std::string letters = mark.Capitals();
    std::string low, high;
    if (lower) {
      const Mark m = Split(lower->cutter);
      if (m.Capitals() == letters) low = m.digits;
    }
    if (upper) {
      const Mark m = Split(upper->cutter);
      if (m.Capitals() == letters) {
        high = m.digits;
      } else if (m.Capitals() < letters) {
        return cutter::Status::InvalidArgument("no room under " + letters + " before " + upper->callNumber);
      }
    }
    if (atLeast && (low.empty() || callnumber::DigitsBetween(*atLeast, low, ""))) low = *atLeast;
    if (atMost && !atMost->empty() && (high.empty() || callnumber::DigitsBetween(*atMost, "", high))) high = *atMost;
    callnumber::DigitRules rules;
    rules.avoidNine = !Lc();
    if (Lc() && letters == "A") rules.reservedFirst = '1';  // .A1-.A19: numerals and periodicals
    const std::optional<callnumber::FittedDigits> digits = callnumber::FitDigits(low, high, rules);
    if (!digits) {
      return cutter::Status::InvalidArgument("no room under " + letters + " between " +
                                             (lower ? lower->callNumber : std::string("the start of the class")) +
                                             " and " + (upper ? upper->callNumber : std::string("the end")));
    }
    if (digits->avoidedEnding) {
      out_.notes.push_back(std::string("no room for a Cutter that does not end in ") +
                           (digits->digits.back() == '9' ? "9" : "1"));
    }
    return Propose(mark.letters + digits->digits + work, basis);
  }

  // The two entries that the proposal stands between.
  cutter::Status Neighbours() {
    std::optional<ShelfEntry> before, after;
    if (cutter::Status s = shelf_.Before(key_, range_, before); !s.ok()) return s;
    if (cutter::Status s = shelf_.AtOrAfter(key_, range_, after); !s.ok()) return s;
    if (before) out_.before = NeighbourOf(*before);
    if (after) out_.after = NeighbourOf(*after);
    // The parts of the call number: the class, and the rest.
    const std::string& whole = out_.callNumber;
    callnumber::CallNumber number, cls;
    if (callnumber::Parse(whole, r_.scheme, number).ok() && callnumber::Parse(out_.classPart, r_.scheme, cls).ok()) {
      std::string item;
      for (std::size_t i = cls.elements.size(); i < number.elements.size(); ++i) {
        if (!item.empty()) item += ' ';
        if (i == cls.elements.size() && Lc() && !cls.FirstCutter() &&
            number.elements[i].kind == callnumber::Element::Kind::kCutter) {
          item += '.';
        }
        item += number.elements[i].text;
      }
      out_.itemPart = item;
    }
    return cutter::Status::Ok();
  }

  ShelfList& shelf_;
  const FitRequest& r_;
  FitResult& out_;
  KeyRange range_;
  std::string headingKey_, titleKey_, key_;
  Mark table_;
};

}  // namespace

const char* BasisName(Basis basis) {
  constexpr const char* kNames[] = {"table", "fitted", "author", "edition"};
  return kNames[static_cast<std::size_t>(basis)];
}

cutter::Status Fit(ShelfList& shelf, const FitRequest& request, FitResult& out) {
  out = FitResult();
  return Fitter(shelf, request, out).Run();
}

cutter::Status Around(ShelfList& shelf, const FitRequest& request, const FitResult& result, std::size_t count,
                      Surroundings& out) {
  out = Surroundings();
  KeyRange range;
  std::string classPart;
  if (cutter::Status s = ClassRange(request.classText, request.scheme, range, classPart); !s.ok()) return s;
  callnumber::CallNumber number;
  if (cutter::Status s = callnumber::Parse(result.callNumber, request.scheme, number); !s.ok()) return s;
  const std::string key = callnumber::SortKey(number);
  std::optional<ShelfEntry> at;
  std::string from = key;
  while (out.before.size() < count) {
    if (cutter::Status s = shelf.Before(from, range, at); !s.ok()) return s;
    if (!at) break;
    from = at->sortKey;
    out.before.insert(out.before.begin(), std::move(*at));
  }
  from = key;
  while (out.after.size() < count) {
    if (cutter::Status s = shelf.AtOrAfter(from, range, at); !s.ok()) return s;
    if (!at) break;
    from = at->sortKey + '\x01';
    out.after.push_back(std::move(*at));
  }
  return cutter::Status::Ok();
}

ShelfEntry EntryOf(const FitRequest& request, const FitResult& result) {
  ShelfEntry e;
  if (!MakeEntry(result.callNumber, request.scheme, request.heading, request.title, e, result.classPart).ok()) {
    e.callNumber = result.callNumber;
  }
  return e;
}

}  // namespace shelfkey::shelflist
