// A record or a heading in, its key, number and outcome out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "call_number_composer.h"
#include "catalog/heading_computer.h"
#include "catalog/record_outcome.h"
#include "catalog/work_mark.h"
#include "example_index.h"
#include "marc_records.h"
#include "shelfkey/decoded_table.h"

namespace shelfkey::catalog {
namespace {

using testing::MakeRecord;

DecodedTable Example() { return *DecodedTable::Decode(testing::kExampleIndex); }

TEST(HeadingComputer, WhetherAHeadingFilesUnderAnythingIsTheEnginesAnswer) {
  const DecodedTable table = Example();
  HeadingComputer ansel(Encoding::kAnsel, &table, Table::Cut4Fig);
  const struct {
    const char* heading;
    bool fileable;
  } cases[] = {
      {"Scott", true},
      // Bytes that the character map files under digits and letters.
      {"\x85", true},
      {"\xBE", true},
      {"\xC1", true},
      // Nothing of its own: punctuation, a subfield code alone, an insertion alone.
      {"--", false},
      {"\x1F" "a", false},
      {"[sic Jones]", false},
      {"\xE1\xF0", false},  // ANSEL diacritics alone
  };
  for (const auto& c : cases) {
    const std::string heading = c.heading;
    EXPECT_EQ(ansel.Compute(heading.c_str(), heading.size()).fileable, c.fileable) << heading;
  }
  // Greek in UTF-8 keeps no letter.
  HeadingComputer utf8(Encoding::kUtf8, &table, Table::Cut4Fig);
  const std::string greek = "\xCE\x9F\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82";
  EXPECT_FALSE(utf8.Compute(greek.c_str(), greek.size()).fileable);
}

TEST(WorkMark, TheFirstLetterOfTheTitlesFirstFilingWord) {
  EXPECT_EQ(WorkMark("Pride and prejudice"), 'p');
  EXPECT_EQ(WorkMark("\xC3\x89mile"), 'e');  // a diacritic is no letter of its own
  // Nothing to file under gives no mark (not the "A" of the key of nothing).
  EXPECT_EQ(WorkMark("..."), '\0');
  EXPECT_EQ(WorkMark("\xCE\x9F\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82"), '\0');
}

TEST(RecordCataloguer, EachRecordGetsItsNumberOrTheReasonWhyNot) {
  const DecodedTable table = Example();
  struct Case {
    std::string record;
    bool workMark;
    RecordStatus status;
    std::string tag, cutter, message;
  } cases[] = {
      {MakeRecord({{"001", "ocm1"}, {"100", "1 $aScott, Walter."}, {"245", "10$aIvanhoe."}}, 'a'), true,
       RecordStatus::kOk, "100", "Sco355i", ""},
      {MakeRecord({{"245", "04$aThe Adams chronicles."}}, 'a'), false, RecordStatus::kOk, "245", "Ad111", ""},
      {MakeRecord({{"500", "  $aNo heading here."}}, 'a'), false, RecordStatus::kNoHeading, "", "",
       "the record has no 100, 110, 111, 130 or 245 $a"},
      {MakeRecord({{"100", "1 $a\xCE\x9F\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82"}}, 'a'), false,
       RecordStatus::kNoLatinLetter, "100", "", "the heading holds no Latin letter or digit"},
      {MakeRecord({{"100", "1 $aSc\xFFott"}}, 'a'), false, RecordStatus::kBadText, "100", "",
       "the heading holds bytes that cannot be decoded"},
  };
  CataloguingOptions withWorkMark;
  withWorkMark.workMark = true;
  RecordCataloguer cataloguer(&table, CutterTable::kCutter, withWorkMark);
  RecordCataloguer plain(&table, CutterTable::kCutter, CataloguingOptions());
  for (const Case& c : cases) {
    marc::Record record;
    ASSERT_TRUE(marc::ParseRecord(c.record, record).ok());
    RecordOutcome out;
    (c.workMark ? cataloguer : plain).Catalogue(record, marc::Charset::kUtf8, out);
    EXPECT_EQ(out.status, c.status) << c.record;
    EXPECT_EQ(out.tag, c.tag);
    EXPECT_EQ(out.cutter, c.cutter);
    EXPECT_NE(out.message.find(c.message), std::string::npos) << out.message;
  }
  EXPECT_STREQ(StatusName(RecordStatus::kNoLatinLetter), "no-latin-letter");
}

}  // namespace
}  // namespace shelfkey::catalog

namespace shelfkey::catalog {
namespace {

marc::Record Read(const std::string& bytes) {
  marc::Record record;
  EXPECT_TRUE(marc::ParseRecord(bytes, record).ok());
  return record;
}

TEST(CallNumberComposer, TheClassComesFromTheRecord) {
  marc::TextDecoder decoder;
  const struct {
    std::string record;
    callnumber::Classification scheme;
    shelfkey::Status::Code code;
    const char* classPart;  // or what the message says
  } cases[] = {
      {testing::MakeRecord({{"050", "00$aQA76.73.J38$b.S55 2010"}}, 'a'), callnumber::Classification::kLc,
       shelfkey::Status::Code::kOk, "QA76.73.J38"},
      {testing::MakeRecord({{"050", "00$aPR 4034"}, {"090", "  $aPR9999"}}, 'a'), callnumber::Classification::kLc,
       shelfkey::Status::Code::kOk, "PR4034"},
      {testing::MakeRecord({{"090", "  $aPR4034.P7"}}, 'a'), callnumber::Classification::kLc,
       shelfkey::Status::Code::kOk, "PR4034.P7"},
      {testing::MakeRecord({{"050", "  $a100049861"}}, 'a'), callnumber::Classification::kLc,
       shelfkey::Status::Code::kInvalidArgument, "050 $a '100049861' is no LC class number"},
      {testing::MakeRecord({{"245", "10$aTitle"}}, 'a'), callnumber::Classification::kLc,
       shelfkey::Status::Code::kNotFound, "no 050 or 090 $a"},
      // Dewey: 082 without its segmentation marks, else 092.
      {testing::MakeRecord({{"082", "00$a823/.7$221"}}, 'a'), callnumber::Classification::kDewey,
       shelfkey::Status::Code::kOk, "823.7"},
      {testing::MakeRecord({{"092", "  $a005.133$bS355"}}, 'a'), callnumber::Classification::kDewey,
       shelfkey::Status::Code::kOk, "005.133"},
      {testing::MakeRecord({{"082", "  $aFIC"}}, 'a'), callnumber::Classification::kDewey,
       shelfkey::Status::Code::kInvalidArgument, "082 $a 'FIC' is no Dewey class number"},
  };
  for (const auto& c : cases) {
    std::string classPart;
    const shelfkey::Status found = RecordClass(Read(c.record), c.scheme, marc::Charset::kUtf8, decoder, classPart);
    EXPECT_EQ(found.code(), c.code) << c.classPart;
    if (found.ok()) {
      EXPECT_EQ(classPart, c.classPart);
    } else {
      EXPECT_NE(found.message().find(c.classPart), std::string::npos) << found.message();
    }
  }
}

TEST(CallNumberComposer, TheDateOfPublication) {
  const struct {
    std::string record;
    std::optional<std::string> year;
  } cases[] = {
      {testing::MakeRecord({{"008", "850101s1984    nyu           000 0 eng d"}, {"260", "  $aNew York :$bX,$cc1985."}}),
       "1985"},
      {testing::MakeRecord({{"264", " 4$c\xC2\xA9" "2011"}, {"264", " 1$c[2010?]"}}), "2010"},  // publication first
      {testing::MakeRecord({{"008", "850101s1984    nyu           000 0 eng d"}}), "1984"},
      {testing::MakeRecord({{"008", "850101s19uu    nyu           000 0 eng d"}, {"260", "  $c[n.d.]"}}), std::nullopt},
      {testing::MakeRecord({{"260", "  $c12345"}}), std::nullopt},  // no year of four digits
  };
  for (const auto& c : cases) EXPECT_EQ(RecordDate(Read(c.record)), c.year) << c.record;
}

TEST(CallNumberComposer, WorkMarksGrowForAnotherTitleOfTheSameAuthorInTheSameClass) {
  WorkMarks marks;
  bool taken = false;
  EXPECT_EQ(marks.Assign("823.7", "Au9", "Pride and prejudice", taken), "p");
  EXPECT_EQ(marks.Assign("823.7", "Au9", "Persuasion", taken), "pe");
  EXPECT_EQ(marks.Assign("823.7", "Au9", "Persuasion", taken), "pe");           // the same title, the same mark
  EXPECT_EQ(marks.Assign("823.7", "Au9", "Pride and prejudice", taken), "p");
  EXPECT_EQ(marks.Assign("823.7", "Au9", "Persiflage", taken), "per");
  EXPECT_EQ(marks.Assign("823.7", "Br5", "Persuasion", taken), "p");            // another author
  EXPECT_EQ(marks.Assign("813.54", "Au9", "Persuasion", taken), "p");           // another class
  EXPECT_FALSE(taken);
  EXPECT_EQ(marks.Assign("823.7", "Au9", "Pe", taken), "pe");
  EXPECT_TRUE(taken);  // p and pe are other titles'
  EXPECT_EQ(marks.Assign("823.7", "Au9", "...", taken), "");
}

TEST(CallNumberComposer, TheWholeCallNumber) {
  const struct {
    callnumber::Classification scheme;
    const char *classPart, *cutter, *workMark, *date;
    const char *itemPart, *whole;
  } cases[] = {
      {callnumber::Classification::kLc, "PR4034", ".A97", "", "1993", ".A97 1993", "PR4034.A97 1993"},
      // A class with a topical Cutter: the author's is the second, without its full stop.
      {callnumber::Classification::kLc, "QA76.73.J38", ".S23", "", "", "S23", "QA76.73.J38 S23"},
      {callnumber::Classification::kDewey, "823.7", "Au9916", "p", "1980", "Au9916p 1980", "823.7 Au9916p 1980"},
      {callnumber::Classification::kDewey, "005.133", "S355", "", "", "S355", "005.133 S355"},
  };
  for (const auto& c : cases) {
    const ComposedCallNumber n = Compose(c.scheme, c.classPart, c.cutter, c.workMark, c.date);
    EXPECT_EQ(n.classPart, c.classPart);
    EXPECT_EQ(n.itemPart, c.itemPart);
    EXPECT_EQ(n.whole, c.whole);
  }
}

}  // namespace
}  // namespace shelfkey::catalog
