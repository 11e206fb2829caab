// The rules that say what a call number's parts are and where a new one's
// come from, each in one place for every front end:
//
//   - a Cutter or author mark in its parts (letters, digits, work mark);
//   - a class as the cataloguer gives it, checked;
//   - the first Cutter after a class: the heading's place, decided relative
//     to the class asked (for PS3537 it is .T3234 of PS3537.T3234 G8 1939;
//     for PS3537.T3234 it is G8);
//   - the literature ranges that give one class number to each initial
//     letter of the author's surname (PS3537 S);
//   - titles and headings in the one filing form they are compared by, with
//     a title's initial article skipped where the text still has it;
//   - the work mark of a Dewey call number;
//   - a year as a call number's date.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "callnumber/call_number.h"

namespace shelfkey::callnumber {

// A Cutter or author mark: its letters, its digits, and what follows them
// (a Dewey work mark, an old suffix). A full stop before it is no part of it.
struct Mark {
  std::string letters, digits, rest;
  std::string Text() const { return letters + digits + rest; }
  std::string Capitals() const;  // the letters in capitals
  // Letters and digits in capitals, without what follows: what tells whether
  // two works share a Cutter (S355 of S355g).
  std::string Bare() const { return Capitals() + digits; }
};
Mark SplitMark(std::string_view text);

// A class as a cataloguer gives it: an LC class (class letters of LC's
// schedules or NLM's W, a class number above 0, topical Cutters), or a Dewey
// class (digits alone: a Cutter or date belongs to the item, not the class).
// kInvalidArgument with a message that names what is wrong.
shelfkey::Status ParseClass(std::string_view text, Classification scheme, CallNumber& out);

// A Cutter as it follows a class: an LC class without a Cutter takes it
// after a full stop (PR4034 .A97); after a topical Cutter it stands without
// one (QA76.73.J38 S23). Dewey's author marks stand as they are.
std::string CutterAfter(const CallNumber& cls, std::string_view mark);

// The author's Cutter of a stored call number: the first Cutter with digits
// after the class it was given with (050 $a), else, where that class holds
// the whole call number (852 $h), its last Cutter with digits; without a
// class, the last Cutter with digits (a location or suffix of letters, ROBA
// or Juv, is none). classElements is set to the number of elements before
// it: the class. Nothing when there is no such Cutter.
std::optional<std::size_t> AuthorCutter(const CallNumber& number, const CallNumber* cls, std::size_t& classElements);

// The index of the first Cutter of number after the elements of its class
// cls (LC: a Cutter with digits; Dewey: the author mark); none when number
// is not in cls or has none there.
std::optional<std::size_t> CutterAfterClass(const CallNumber& number, const CallNumber& cls);

// Whether number stands in class cls: the same class letters and number, and
// cls's elements at its start.
bool InClass(const CallNumber& number, const CallNumber& cls);

// The literature ranges where each class number holds the authors of one
// initial letter: PS3551-PS3576 and PS3601-PS3626, PR6051-PR6076 and
// PR6101-PR6126 (A to Z), PS3501-PS3549 and PR6001-PR6049 (odd numbers, A to
// Z, X with Y). The letters of the class's authors ("S" for PS3537), or
// nothing for any other class (a Cutter after the number does not change it).
std::string LiteratureLetters(const CallNumber& cls);

// Whether a Cutter after the class number is normally an author's number:
// the literature subclasses of individual authors (PQ, PT and PZ, PR from 1490
// and PS from 700, past their history, criticism and collections). The
// ranges of one initial letter a number are among them.
bool AuthorsClass(const CallNumber& cls);

// The filing form that headings and titles are compared by: LC's, as
// written (capitals, digits and single spaces; diacritics dropped, Mc and St.
// kept).
std::string FilingForm(std::string_view utf8);

// A title's filing form without an initial article. withArticle: the title
// as written (typed, from a text file), whose initial article of the common
// languages (English, French, German, Spanish, Italian, Portuguese, Dutch) is
// skipped unless it is the whole title; false for a title that has lost its
// nonfiling characters already (245 by its second indicator).
std::string TitleFilingForm(std::string_view utf8, bool withArticle);

// The letters, in small letters, that a Dewey work mark is made of: the
// title's filing form's letters (the first of them is the mark; a mark grows
// by them where the author's other title has it already).
std::string WorkMarkLetters(std::string_view titleFilingForm);

// A work mark grown from a title's letters (WorkMarkLetters): the shortest
// start of them that no other title has (p, pe, per), as takenByAnother
// tells. The letters whole, with allTaken set, when every start is another's.
std::string GrowWorkMark(std::string_view letters, const std::function<bool(std::string_view)>& takenByAnother,
                         bool& allTaken);

// A year as a date of a call number: four digits from 1000 to 2999.
bool IsYear(std::string_view text);

}  // namespace shelfkey::callnumber
