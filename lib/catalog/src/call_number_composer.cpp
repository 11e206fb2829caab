/*
 * Takes a MARC record and builds the parts of a call number from it. RecordClass takes the class
 * from the record's classification fields, and RecordDate finds a publication year.
 * WorkMarks::Assign hands out title work marks that stay distinct under one class and author mark
 * across a run. Compose joins the class, Cutter, work mark and date, and normalizes the whole
 * through the call-number parser.
 */
#include "call_number_composer.h"

#include "callnumber/rules.h"

namespace shelfkey::catalog {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::string> FirstYear(std::string_view text) {
  // A year is four digits touching no other digit: "c1993." gives 1993, while "12345" gives
  // nothing.
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    if (IsDigit(text[i]) && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) && IsDigit(text[i + 3]) &&
        (i == 0 || !IsDigit(text[i - 1])) && (i + 4 == text.size() || !IsDigit(text[i + 4]))) {
      return std::string(text.substr(i, 4));
    }
  }
  return std::nullopt;
}

// The title's filing letters in small letters: what work marks are made of.
// A record's title has lost its nonfiling characters already.
std::string FilingLetters(const std::string& title) {
  return callnumber::WorkMarkLetters(callnumber::TitleFilingForm(title, false));
}

}  // namespace

shelfkey::Status RecordClass(const marc::Record& record, callnumber::Classification scheme, marc::Charset charset,
                             marc::TextDecoder& decoder, std::string& classPart) {
  const bool lc = scheme == callnumber::Classification::kLc;
  static constexpr const char* kLcFields[] = {"050", "090"};
  static constexpr const char* kDeweyFields[] = {"082", "092"};
  // The first field that is present and has $a decides, 050 before 090 and 082 before 092. A field
  // without $a is passed over, but one whose $a will not parse ends the search with an error.
  for (const char* tag : lc ? kLcFields : kDeweyFields) {
    const marc::Field* field = record.Find(tag);
    if (field == nullptr) continue;
    const auto raw = field->Subfield('a');
    if (!raw) continue;
    std::size_t invalid = 0;
    const std::string text = decoder.ToUtf8(*raw, charset, invalid);
    callnumber::CallNumber number;
    if (shelfkey::Status read = callnumber::Parse(text, scheme, number); !read.ok()) {
      return shelfkey::Status::InvalidArgument(std::string(tag) + " $a '" + text + "' is no " + (lc ? "LC" : "Dewey") +
                                               " class number: " + read.message());
    }
    if (!lc) number.elements.clear();  // 082 $a is the class alone
    classPart = callnumber::Format(number);
    return shelfkey::Status::Ok();
  }
  return shelfkey::Status::NotFound(lc ? "the record has no 050 or 090 $a to take the class from"
                                       : "the record has no 082 or 092 $a to take the class from");
}

std::optional<std::string> RecordDate(const marc::Record& record) {
  // A publication statement (264 second indicator 1) first, then any 264, then 260.
  for (int pass = 0; pass < 3; ++pass) {
    for (const marc::Field& f : record.fields) {
      const bool wanted = pass == 0 ? f.Is("264") && f.Indicator(1) == '1' : pass == 1 ? f.Is("264") : f.Is("260");
      if (!wanted) continue;
      if (const auto c = f.Subfield('c')) {
        if (auto year = FirstYear(*c)) return year;
      }
    }
  }
  // Positions 7 to 10 of 008 need at least eleven characters; anything but four digits there gives
  // no date.
  if (const marc::Field* fixed = record.Find("008"); fixed != nullptr && fixed->data.size() >= 11) {
    const std::string_view year = fixed->data.substr(7, 4);
    if (IsDigit(year[0]) && IsDigit(year[1]) && IsDigit(year[2]) && IsDigit(year[3])) return std::string(year);
  }
  return std::nullopt;
}

std::string WorkMarks::Assign(const std::string& classPart, const std::string& authorMark, const std::string& title,
                              bool& allTaken) {
  allTaken = false;
  const std::string letters = FilingLetters(title);
  if (letters.empty()) return {};
  // Marks are kept per class and author mark, each mark mapped to the title letters it was given
  // for, so a repeated title finds its own mark free.
  std::map<std::string, std::string>& used = marks_[classPart + "\t" + authorMark];
  // The same title keeps the same mark.
  const std::string mark = callnumber::GrowWorkMark(
      letters,
      [&](std::string_view m) {
        auto it = used.find(std::string(m));
        return it != used.end() && it->second != letters;
      },
      allTaken);
  // A title that found every prefix taken is not recorded, and emplace never replaces the title
  // already holding a mark. For example, Hobbit takes h, and then History finds h held and gets
  // hi.
  if (!allTaken) used.emplace(mark, letters);
  return mark;
}

ComposedCallNumber Compose(callnumber::Classification scheme, const std::string& classPart, const std::string& cutter,
                           const std::string& workMark, const std::string& date) {
  ComposedCallNumber out;
  out.classPart = classPart;
  std::string mark = cutter + workMark;
  callnumber::CallNumber cls;
  if (callnumber::Parse(classPart, scheme, cls).ok()) mark = callnumber::CutterAfter(cls, mark);
  out.itemPart = date.empty() ? mark : mark + " " + date;
  callnumber::CallNumber whole;
  const std::string text = classPart + " " + out.itemPart;
  // When the joined text does not parse, it is kept as written rather than failing.
  out.whole = callnumber::Parse(text, scheme, whole).ok() ? callnumber::Format(whole) : text;
  return out;
}

}  // namespace shelfkey::catalog
