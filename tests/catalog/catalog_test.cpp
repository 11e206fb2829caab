// A record or a heading in, its key, number and outcome out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  RecordCataloguer cataloguer(&table, Scheme::kCutter, std::nullopt, true);
  RecordCataloguer plain(&table, Scheme::kCutter, std::nullopt, false);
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
