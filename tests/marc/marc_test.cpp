// Reading MARC records: our own small records for every path, and the real
// records of ../shared/marc (skipped, with the reason, where that folder is
// absent).
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "marc/charset.h"
#include "marc/heading.h"
#include "marc/iso2709.h"
#include "marc/marcjson.h"
#include "marc/marcxml.h"
#include "marc/record_stream.h"
#include "marc_records.h"
#include "shared_data.h"

namespace shelfkey::marc {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using shelfkey::testing::MakeRecord;

std::vector<RawRecord> Split(std::string_view data) {
  std::vector<RawRecord> out;
  Splitter splitter(data);
  for (RawRecord r; splitter.Next(r);) out.push_back(r);
  return out;
}

TEST(MarcSplitter, EveryRecordIsFoundWhateverLiesAroundIt) {
  const std::string a = MakeRecord({{"001", "a1"}, {"100", "1 $aSmith"}});
  std::string b = MakeRecord({{"001", "b2"}, {"245", "10$aTitle"}});
  b.replace(0, 5, "00012");  // a wrong length in the leader
  const std::string c = MakeRecord({{"001", "c3"}});
  const std::string file = a + "\r\n" + b + "\x1A\0"s + c + "\n" + c.substr(0, 30);
  const auto records = Split(file);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].offset, 0u);
  EXPECT_EQ(records[0].bytes, a);
  EXPECT_TRUE(records[0].warning.empty());
  EXPECT_EQ(records[1].offset, a.size() + 2);
  EXPECT_EQ(records[1].bytes, b);
  EXPECT_NE(records[1].warning.find("the leader says 12 bytes"), std::string::npos);
  EXPECT_EQ(records[2].bytes, c);
  EXPECT_FALSE(records[3].complete) << "the file ends inside the last record";
  EXPECT_TRUE(Split("\n\n\x1A").empty());
}

// Read a block at a time from a stream, the same records as from memory:
// records across the blocks' edges, gaps, a long record, a cut-off end.
TEST(MarcSplitter, AStreamGivesWhatMemoryGives) {
  std::string file;
  for (int i = 0; file.size() < 3u * 1024 * 1024; ++i) {
    file += MakeRecord({{"001", std::to_string(i)}, {"245", "10$a" + std::string(static_cast<std::size_t>(i % 700), 'x')}});
    if (i % 97 == 0) file += "\r\n";
    if (i == 500) file += MakeRecord({{"500", "  $a" + std::string(150000, 'y')}});
  }
  file += "\n" + MakeRecord({{"001", "last"}}).substr(0, 40);
  std::FILE* stream = std::tmpfile();
  std::fwrite(file.data(), 1, file.size(), stream);
  std::rewind(stream);
  std::string start(100, '\0');
  start.resize(std::fread(start.data(), 1, start.size(), stream));
  StreamSplitter fromStream(stream, start);
  Splitter fromMemory(file);
  std::size_t count = 0;
  for (RawRecord a, b; fromMemory.Next(a);) {
    ASSERT_TRUE(fromStream.Next(b)) << count;
    ASSERT_EQ(a.offset, b.offset) << count;
    ASSERT_EQ(a.bytes, b.bytes) << count;
    ASSERT_EQ(a.gap, b.gap) << count;
    ASSERT_EQ(a.warning, b.warning) << count;
    ASSERT_EQ(a.complete, b.complete) << count;
    ++count;
  }
  RawRecord b;
  EXPECT_FALSE(fromStream.Next(b));
  EXPECT_EQ(fromStream.Error(), 0);
  EXPECT_GT(count, 5000u);
  std::fclose(stream);
}

// A text read through a record stream as from a file: each readable
// record's 100 $a, the text put together again from the gaps, records and
// trailing bytes, and the last record's problem. each sees every readable
// record.
struct StreamRead {
  std::vector<std::string> headings;
  std::string copy, problem;
};
using Opener = std::unique_ptr<RecordStream> (*)(std::FILE*, std::string_view, std::optional<Charset>);
StreamRead ReadThrough(Opener open, const std::string& text, std::size_t startBytes,
                       const std::function<void(const StreamRecord&, const RecordStream&)>& each = {}) {
  StreamRead got;
  std::FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  std::string start(startBytes, '\0');
  start.resize(std::fread(start.data(), 1, start.size(), stream));
  {
    const auto records = open(stream, start, std::nullopt);
    for (StreamRecord r; records->Next(r);) {
      EXPECT_EQ(r.offset, got.copy.size() + r.gap.size());
      got.copy.append(r.gap).append(r.bytes);
      if (r.record == nullptr) {
        got.problem = r.problem;
        continue;
      }
      const Field* author = r.record->Find("100");
      got.headings.emplace_back(author != nullptr ? std::string(*author->Subfield('a')) : "");
      if (each) each(r, *records);
    }
    got.copy.append(records->Trailing());
    EXPECT_EQ(records->Error(), 0);
  }
  std::fclose(stream);
  return got;
}

// MARCXML read a block at a time: the records of many blocks, each with the
// bytes around it, so that the file can be copied whole; the same records
// as the whole text gives; a break in the XML costs what follows it only.
TEST(MarcXmlStream, ManyBlocksGiveWhatOneTextGives) {
  std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<marc:collection xmlns:marc=\"http://www.loc.gov/MARC21/slim\">\n";
  std::vector<std::string> names;
  for (int i = 0; file.size() < 400u * 1024; ++i) {
    names.push_back("Brontë " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), 'e'));
    file += "  <marc:record><marc:leader>00000nam a2200000 a 4500</marc:leader>"
            "<marc:controlfield tag=\"001\">" + std::to_string(i) + "</marc:controlfield>"
            "<marc:datafield tag=\"100\" ind1=\"1\" ind2=\" \"><marc:subfield code=\"a\">" + names.back() +
            "</marc:subfield></marc:datafield></marc:record>\n";
  }
  const std::string ending = "</marc:collection>\n";


  StreamRead read = ReadThrough(OpenMarcXml, file + ending, 100);
  EXPECT_EQ(read.headings, names);
  EXPECT_EQ(read.copy, file + ending);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(ReadMarcXml(file + ending).records.size(), names.size());

  // Broken in the middle of a record far into the file: that record is an
  // unreadable stretch, named by its line, and reading goes on after it.
  const std::size_t cut = file.find("<marc:record>", file.size() / 2) + 40;
  const std::string broken = file.substr(0, cut) + "<<" + file.substr(cut) + ending;
  const std::size_t lost = static_cast<std::size_t>(std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut), '\n')) - 2;
  read = ReadThrough(OpenMarcXml, broken, 100);
  std::vector<std::string> others = names;
  others.erase(others.begin() + static_cast<std::ptrdiff_t>(lost));
  EXPECT_EQ(read.headings, others);
  const std::string line = std::to_string(lost + 3);
  EXPECT_EQ(read.problem, "the XML is not well formed: line " + line + ": not well-formed (invalid token)");
  EXPECT_EQ(read.copy, broken) << "every byte is given, the broken record as it was";
  const XmlFile whole = ReadMarcXml(broken);
  EXPECT_EQ(whole.records.size(), names.size());
  EXPECT_EQ(whole.records[lost].problem, read.problem);

  // A record without its end tag: the records after it are read all the same.
  const std::size_t open = file.find("</marc:record>", file.size() / 2);
  const std::string unclosed = file.substr(0, open) + file.substr(open + 14) + ending;
  read = ReadThrough(OpenMarcXml, unclosed, 100);
  const std::size_t missing = static_cast<std::size_t>(std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(open), '\n')) - 2;
  others = names;
  others.erase(others.begin() + static_cast<std::ptrdiff_t>(missing));
  EXPECT_EQ(read.headings, others);
  EXPECT_NE(read.problem.find("line " + std::to_string(missing + 4) + ": a record starts before the one before it ends"),
            std::string::npos)
      << read.problem;
  EXPECT_EQ(read.copy, unclosed);
}

// MARC-in-JSON read a block at a time: an array of records over many
// blocks, records one after another, a break far into the file; a record
// that takes a new field reads back with exactly that field more.
TEST(MarcJsonStream, ManyBlocksGiveEveryRecordAndEveryByte) {
  std::vector<std::string> names, records;
  for (int i = 0; i < 3000; ++i) {
    names.push_back("Bront\xC3\xAB " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 200), 'e'));
    records.push_back("{\"leader\": \"00000nam a2200000 a 4500\", \"fields\": [{\"001\": \"" + std::to_string(i) +
                      "\"}, {\"100\": {\"ind1\": \"1\", \"ind2\": \" \", \"subfields\": [{\"a\": \"" + names.back() +
                      "\"}, {\"d\": \"1820-\\u00e9\"}]}}, {\"999\": {\"x\": [1, {\"y\": null}], \"subfields\": []}}]}");
  }
  std::size_t seen = 0;
  auto check = [&](const StreamRecord& r, const RecordStream& all) {
    const Field* author = r.record->Find("100");
    ASSERT_NE(author, nullptr);
    EXPECT_TRUE(author->data.ends_with("\x1F" "d1820-\xC3\xA9")) << author->data;
    if (++seen != 7) return;
    // One record taken apart and read again.
    std::string spliced;
    EXPECT_EQ(all.AddField(r, "092", 'b', "B1\"", false, spliced), Splice::kAdded);
    JsonRecord again;
    std::string error;
    ASSERT_EQ(ReadJsonRecord(spliced, 0, again, error), JsonStatus::kRecord) << error;
    ASSERT_EQ(again.record.fields.size(), r.record->fields.size() + 1);
    EXPECT_EQ(again.record.fields[1].tag, "092");
    EXPECT_EQ(again.record.fields[1].data, "  \x1F" "bB1\"");
    EXPECT_EQ(again.record.fields[2].data, r.record->fields[1].data);
  };


  std::string array = "\xEF\xBB\xBF[\n";
  std::string sequence;
  for (std::size_t i = 0; i < records.size(); ++i) {
    array += (i > 0 ? ",\n" : "") + records[i];
    sequence += records[i] + "\n";
  }
  array += "\n]\n";
  for (const std::string& text : {array, sequence}) {
    seen = 0;
    const StreamRead read = ReadThrough(OpenMarcJson, text, 0, check);
    EXPECT_EQ(read.headings, names);
    EXPECT_EQ(read.copy, text);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(seen, names.size());
  }

  // Broken far into the file: the records before the break, then the rest
  // as one unreadable stretch.
  const std::size_t cut = array.find("{\"leader\"", array.size() / 2) + 1;
  for (const std::string& broken : {array.substr(0, cut) + "@" + array.substr(cut), array.substr(0, cut + 30)}) {
    const StreamRead read = ReadThrough(OpenMarcJson, broken, 0);
    EXPECT_GT(read.headings.size(), names.size() / 3);
    EXPECT_LT(read.headings.size(), names.size());
    EXPECT_EQ(read.headings,
              std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(read.headings.size())));
    EXPECT_FALSE(read.problem.empty());
    EXPECT_EQ(read.copy, broken);
  }
}

// One MARC-in-JSON record: sound JSON that is not a sound record is a
// record with a problem, and the records after it are read; JSON that is
// not JSON is broken; a text that ends early wants more.
TEST(MarcJsonRecord, WhatIsAProblemWhatIsBrokenWhatWantsMore) {
  const std::string leader = "\"leader\": \"00000nam a2200000 a 4500\"";
  struct Case {
    std::string text;
    JsonStatus status;
    const char* problem;  // a part of it; "" for none
  } cases[] = {
      {"{" + leader + ", \"fields\": [{\"100\": {\"subfields\": [{\"a\": \"A\\u00e9\\ud83d\\ude00\"}]}}]}", JsonStatus::kRecord, ""},
      {"{\"fields\": []}", JsonStatus::kRecord, "no leader"},
      {"{\"leader\": \"short\", \"fields\": []}", JsonStatus::kRecord, "not 24 characters"},
      {"{" + leader + "}", JsonStatus::kRecord, "no fields"},
      {"{" + leader + ", \"fields\": [{\"1000\": \"x\"}]}", JsonStatus::kRecord, "not three characters"},
      {"{" + leader + ", \"fields\": [{\"001\": \"x\", \"002\": \"y\"}]}", JsonStatus::kRecord, "more than one field"},
      {"{" + leader + ", \"fields\": [{\"245\": {\"subfields\": [{\"ab\": \"x\"}]}}]}", JsonStatus::kRecord, "not one character"},
      {"{" + leader + ", \"extra\": [1, -2.5e3, true, null, {\"a\": [[]]}], \"fields\": []}", JsonStatus::kRecord, ""},
      {"{" + leader + ", \"fields\": [{\"001\": 5}]}", JsonStatus::kRecord, "neither a string nor an object"},
      {"{\"leader\": null, \"fields\": []}", JsonStatus::kRecord, "the leader is not a string"},
      {"{" + leader + ", \"fields\": [{\"245\": {\"ind1\": 1, \"subfields\": []}}]}", JsonStatus::kRecord, "indicator"},
      {"{" + leader + ", \"fields\": [{\"001\": tru}]}", JsonStatus::kBroken, ""},
      {"{" + leader + ", \"fields\": [{\"001\": \"\\q\"}]}", JsonStatus::kBroken, ""},
      {"{" + leader + ", \"fields\": [{\"001\": \"\\ud800x\"}]}", JsonStatus::kBroken, ""},
      {"{" + leader + ", \"fields\": [{\"001\": \"x\"} {\"002\": \"y\"}]}", JsonStatus::kBroken, ""},
      {"{" + leader + ", \"fields\": [{\"001\": \"x\"}", JsonStatus::kNeedMore, ""},
      {"{" + leader + ", \"fields\": [{\"001\": \"x\\u00", JsonStatus::kNeedMore, ""},
  };
  for (const Case& c : cases) {
    JsonRecord record;
    std::string error;
    EXPECT_EQ(ReadJsonRecord(c.text, 0, record, error), c.status) << c.text << ": " << error;
    if (c.status == JsonStatus::kBroken) {
      EXPECT_NE(error, "") << c.text;
    }
    if (c.status != JsonStatus::kRecord) continue;
    EXPECT_EQ(record.end, c.text.size()) << c.text;
    EXPECT_NE(record.problem.find(c.problem), std::string::npos) << c.text << ": " << record.problem;
    if (*c.problem == '\0') {
      EXPECT_EQ(record.problem, "") << c.text;
    }
  }
  JsonRecord record;
  std::string error;
  ASSERT_EQ(ReadJsonRecord(cases[0].text, 0, record, error), JsonStatus::kRecord);
  EXPECT_EQ(record.record.fields[0].data, "  \x1F" "aA\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(MarcRecord, FieldsSubfieldsAndIndicators) {
  Record r;
  // A record's fields point into its bytes, which must outlive them.
  const std::string bytes = MakeRecord({{"001", "ocm123"}, {"100", "1 $aSmith, John,$d1900-"}, {"245", "14$aThe hobbit"}});
  ASSERT_TRUE(ParseRecord(bytes, r).ok());
  ASSERT_EQ(r.fields.size(), 3u);
  EXPECT_TRUE(r.fields[0].IsControl());
  EXPECT_EQ(r.fields[0].data, "ocm123");
  EXPECT_EQ(r.fields[1].Subfield('a'), "Smith, John,");
  EXPECT_EQ(r.fields[1].Subfield('d'), "1900-");
  EXPECT_FALSE(r.fields[1].Subfield('q'));
  EXPECT_EQ(r.fields[2].Indicator(0), '1');
  EXPECT_EQ(r.fields[2].Indicator(1), '4');
  EXPECT_TRUE(r.warnings.empty());
}

TEST(MarcRecord, DamageCostsTheDamagedPartOnly) {
  std::string bytes = MakeRecord({{"001", "x"}, {"100", "1 $aSmith"}, {"245", "10$aT"}});
  // The 100 entry's start points past the end of the record.
  bytes.replace(kLeaderSize + 12 + 7, 5, "99999");
  Record r;
  ASSERT_TRUE(ParseRecord(bytes, r).ok());
  EXPECT_EQ(r.fields.size(), 2u);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("100"), std::string::npos);

  struct Case {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"01234nam", "shorter than a leader"},
      {std::string(30, '0') + kRecordTerminator, "directory has no end"},
      {std::string(24, '0') + "10000" + kFieldTerminator + kRecordTerminator, "not whole entries"},
  };
  for (const Case& c : cases) {
    const shelfkey::Status problem = ParseRecord(c.bytes, r);
    ASSERT_EQ(problem.code(), shelfkey::Status::Code::kDamaged) << c.problem;
    EXPECT_NE(problem.message().find(c.problem), std::string::npos) << problem.message();
  }
}

TEST(MarcCharset, TheLeaderUnlessTheBytesSayOtherwise) {
  struct Case {
    char coding;
    std::string text;
    Charset expected;
    bool warned;
  } cases[] = {
      {'a', "Br\xC3\xB6nte", Charset::kUtf8, false},
      {' ', "Bront\xE8" "e", Charset::kMarc8, false},          // ANSEL umlaut before its letter
      {' ', "Br\xC3\xB6nte", Charset::kUtf8, true},            // the leader lies
      {' ', "Bront\x81" "e", Charset::kUtf8, true},            // a byte that MARC-8 does not use
      {' ', "Plain ASCII", Charset::kMarc8, false},
  };
  for (const Case& c : cases) {
    const std::string bytes = MakeRecord({{"100", "1 $a" + c.text}}, c.coding);
    Record r;
    ASSERT_TRUE(ParseRecord(bytes, r).ok());
    std::string warning;
    EXPECT_EQ(DetectCharset(r, bytes, warning), c.expected) << c.text;
    EXPECT_EQ(!warning.empty(), c.warned) << c.text << ": " << warning;
  }
}

TEST(MarcCharset, Marc8IsDecodedWithItsEscapesAndDiacritics) {
  TextDecoder decoder;
  struct Case {
    const char* marc8;
    const char* utf8;
  } cases[] = {
      {"Bront\xE8" "e", "Bronte\xCC\x88"},                         // ANSEL umlaut: after the letter in Unicode
      {"\xA1\xF3" "od\xE2z", "\xC5\x81o\xCC\xA4" "dz\xCC\x81"},    // Ł, o with diaeresis below, z with acute
      {"H\x1B" "b2\x1B" "sO", "H\xE2\x82\x82O"},                   // ESC b: subscripts, ESC s back
      {"\x1B(NmOSKWA\x1B(B!", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0!"},  // ESC ( N: Cyrillic, "Москва"
  };
  for (const Case& c : cases) {
    std::size_t invalid = 0;
    EXPECT_EQ(decoder.ToUtf8(c.marc8, Charset::kMarc8, invalid), c.utf8) << c.marc8;
    EXPECT_EQ(invalid, 0u);
  }
  // Each text starts in the default sets again.
  std::size_t invalid = 0;
  EXPECT_EQ(decoder.ToUtf8("abc", Charset::kMarc8, invalid), "abc");
  EXPECT_EQ(decoder.ToUtf8("Br\xFF" "n", Charset::kUtf8, invalid), "Br\xEF\xBF\xBDn");
  EXPECT_EQ(invalid, 1u);
}

TEST(MarcHeading, ChosenAsCataloguersChooseIt) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> fields;
    const char* tag;
    const char* text;
    const char* title;
    bool warned;
  } cases[] = {
      {{{"100", "1 $aTolkien, J. R. R.$q(John Ronald Reuel),$d1892-1973."}, {"245", "14$aThe hobbit"}},
       "100", "Tolkien, J. R. R.", "hobbit", false},
      {{{"245", "00$aAnnual report"}, {"110", "2 $aBritish Museum."}}, "110", "British Museum.", "Annual report", false},
      {{{"111", "2 $aCongress on Cutters$n(2nd :$d1990)"}}, "111", "Congress on Cutters", "", false},
      {{{"130", "0 $aBeowulf."}, {"245", "10$aBeowulf"}}, "130", "Beowulf.", "Beowulf", false},
      {{{"245", "14$aThe hobbit"}}, "245", "hobbit", "hobbit", false},
      {{{"245", "12$aL'amour"}}, "245", "amour", "amour", false},                  // ends at the apostrophe
      {{{"245", "12$aThe hobbit"}}, "245", "The hobbit", "The hobbit", true},      // "Th|e": a wrong indicator
      {{{"245", "19$aShort"}}, "245", "Short", "Short", true},                     // more than the title
      {{{"880", "1 $6100-01$aTолстой"}, {"100", "1 $aTolstoy, Leo,$d1828-1910."}}, "100", "Tolstoy, Leo,", "", false},
      {{{"001", "x"}}, "", "", "", false},
  };
  TextDecoder decoder;
  for (const Case& c : cases) {
    Record r;
    const std::string bytes = MakeRecord(c.fields, 'a');
    ASSERT_TRUE(ParseRecord(bytes, r).ok());
    const Heading h = ChooseHeading(r, Charset::kUtf8, decoder);
    EXPECT_EQ(h.tag, c.tag) << c.text;
    EXPECT_EQ(h.text, c.text);
    EXPECT_EQ(h.title, c.title) << c.text;
    EXPECT_EQ(!h.warnings.empty(), c.warned) << c.text;
  }
  // Another field on request: a biography files under its subject.
  Record r;
  const std::string biography = MakeRecord({{"100", "1 $aBoswell, James"}, {"600", "10$aJohnson, Samuel,$d1709-1784"}}, 'a');
  ASSERT_TRUE(ParseRecord(biography, r).ok());
  EXPECT_EQ(ChooseHeading(r, Charset::kUtf8, decoder, ParseHeadingSource("600$a")).text, "Johnson, Samuel,");
  for (const char* bad : {"600", "600a", "60$a", "001$a", "600$ab"}) EXPECT_FALSE(ParseHeadingSource(bad)) << bad;
}

// The record after AddField is the record before with exactly the new field:
// the same fields with the same bytes in the same order, the new one in tag
// order, and the leader changed only in its length and base address.
void ExpectSplicedWith(std::string_view before, std::string_view after, std::string_view tag, std::string_view data,
                       const std::string* replaced = nullptr) {
  Record a, b;
  ASSERT_TRUE(ParseRecord(before, a).ok());
  ASSERT_TRUE(ParseRecord(after, b).ok());
  EXPECT_TRUE(b.warnings.empty()) << b.warnings.front();
  EXPECT_EQ(after.size(), std::stoul(std::string(after.substr(0, 5))));
  EXPECT_EQ(a.leader.substr(5, 7), b.leader.substr(5, 7));
  EXPECT_EQ(a.leader.substr(17), b.leader.substr(17));
  std::vector<std::pair<std::string_view, std::string_view>> expected;
  for (const Field& f : a.fields) {
    if (replaced != nullptr && f.tag == *replaced) continue;
    expected.emplace_back(f.tag, f.data);
  }
  auto at = expected.begin();
  while (at != expected.end() && at->first <= tag) ++at;
  expected.insert(at, {tag, data});
  std::vector<std::pair<std::string_view, std::string_view>> got;
  for (const Field& f : b.fields) got.emplace_back(f.tag, f.data);
  EXPECT_EQ(got, expected);
}

TEST(MarcSplice, TheNewFieldAndNothingElse) {
  const std::string record =
      MakeRecord({{"001", "x1"}, {"100", "1 $aSmith"}, {"245", "10$aTitle"}, {"650", " 0$aSubject"}});
  std::string out;
  ASSERT_EQ(AddField(record, "092", "  $bS655", false, out), Splice::kAdded);
  ExpectSplicedWith(record, out, "092", "  $bS655");
  // The first field's data area bytes stay where they were relative to each other.
  EXPECT_NE(out.find(record.substr(record.find("x1"), record.size() - record.find("x1") - 1)), std::string::npos);
  ASSERT_EQ(AddField(record, "999", "  $bX", false, out), Splice::kAdded);  // last in tag order
  ExpectSplicedWith(record, out, "999", "  $bX");

  // A record that has the field keeps it, or has it replaced.
  const std::string with = MakeRecord({{"001", "x"}, {"092", "  $bOLD1"}, {"245", "10$aTitle"}});
  ASSERT_EQ(AddField(with, "092", "  $bNEW", false, out), Splice::kKept);
  EXPECT_EQ(out, with);
  ASSERT_EQ(AddField(with, "092", "  $bNEW", true, out), Splice::kReplaced);
  const std::string tag = "092";
  ExpectSplicedWith(with, out, "092", "  $bNEW", &tag);

  // Past 99,999 bytes, or a directory that cannot be read: as it was.
  const std::string big = MakeRecord({{"001", "x"}, {"500", "  $a" + std::string(9000, 'a')}, {"505", "  $a" + std::string(9000, 'b')},
                                      {"520", "  $a" + std::string(9000, 'c')}, {"530", "  $a" + std::string(9000, 'c')},
                                      {"540", "  $a" + std::string(9000, 'c')}, {"550", "  $a" + std::string(9000, 'c')},
                                      {"560", "  $a" + std::string(9000, 'c')}, {"570", "  $a" + std::string(9000, 'c')},
                                      {"580", "  $a" + std::string(9000, 'c')}, {"590", "  $a" + std::string(9000, 'c')},
                                      {"591", "  $a" + std::string(9900, 'c')}});
  ASSERT_GT(big.size(), 99900u);
  EXPECT_EQ(AddField(big, "092", "  $bS655", false, out), Splice::kTooLong);
  EXPECT_EQ(out, big);
  std::string broken = record;
  broken.replace(kLeaderSize + 12 + 7, 5, "9x999");
  EXPECT_EQ(AddField(broken, "092", "  $bS655", false, out), Splice::kUnreadableDirectory);
  EXPECT_EQ(out, broken);
}

// The shared folder of real records, or empty when it is not there.
fs::path SharedRecords() { return testing::SharedFolder("marc", SOURCE_DIR); }

// Every ISO 2709 file of the shared test suites, broken ones included, is
// split into records, each read or reported, without a crash or a lost byte.
TEST(MarcSharedRecords, EveryFileIsReadWithoutLosingARecord) {
  const fs::path root = SharedRecords();
  if (root.empty()) GTEST_SKIP() << "../shared/marc is not here: the real records are not read";
  std::size_t files = 0, records = 0, readable = 0;
  TextDecoder decoder;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".mrc" && ext != ".dat" && ext != ".marc") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    std::size_t covered = 0;
    Splitter splitter(data);
    for (RawRecord raw; splitter.Next(raw);) {
      ++records;
      EXPECT_GE(raw.offset, covered) << entry.path();
      covered = raw.offset + raw.bytes.size();
      Record r;
      if (!ParseRecord(raw.bytes, r).ok()) continue;
      ++readable;
      std::string warning;
      const Charset charset = DetectCharset(r, raw.bytes, warning);
      const Heading h = ChooseHeading(r, charset, decoder);
      EXPECT_LE(h.text.size(), raw.bytes.size() * 4) << entry.path();
      // Every readable record takes a new field with nothing else changed.
      std::string out;
      if (AddField(raw.bytes, "092", "  $bX123", false, out) == Splice::kAdded && r.warnings.empty()) {
        ExpectSplicedWith(raw.bytes, out, "092", "  $bX123");
      }
    }
  }
  EXPECT_GT(files, 20u);
  EXPECT_GT(readable, records * 9 / 10) << readable << " of " << records;

  // Every MARCXML file too, broken ones included: what is well formed is read.
  std::size_t xmlFiles = 0, xmlRecords = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++xmlFiles;
    const XmlFile xml = ReadMarcXml(data);
    for (const XmlRecord& r : xml.records) {
      ++xmlRecords;
      EXPECT_LT(r.offset, r.end) << entry.path();
      EXPECT_LE(r.end, data.size()) << entry.path();
      if (!r.problem.empty()) continue;
      const Heading h = ChooseHeading(r.record, Charset::kUtf8, decoder);
      std::string out;
      if (AddXmlField(data.substr(r.offset, r.end - r.offset), r, "092", 'b', "X1", false, out) == Splice::kKept) {
        EXPECT_EQ(out, data.substr(r.offset, r.end - r.offset)) << entry.path();  // it has a 092 already
      } else {
        EXPECT_NE(out.find("X1</"), std::string::npos) << entry.path();
      }
      (void)h;
    }
  }
  EXPECT_GT(xmlFiles, 10u);
  EXPECT_GT(xmlRecords, 50u);

  // And every MARC-in-JSON file, through the stream that the command reads:
  // every byte given back, the records of the sound ones read.
  std::size_t jsonFiles = 0, jsonRecords = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++jsonFiles;
    const StreamRead read = ReadThrough(OpenMarcJson, data, 0);
    EXPECT_EQ(read.copy, data) << entry.path();
    jsonRecords += read.headings.size();
  }
  EXPECT_GT(jsonFiles, 5u);
  EXPECT_GE(jsonRecords, 8u);
  std::printf("read %zu files, %zu records, %zu readable; %zu MARCXML files, %zu records\n", files, records,
              readable, xmlFiles, xmlRecords);
}

// marc4j/pride-and-prejudice-fixed.mrc: 383 records of one title, MARC-8.
TEST(MarcSharedRecords, OneTitleInManyRecords) {
  const fs::path root = SharedRecords();
  if (root.empty()) GTEST_SKIP() << "../shared/marc is not here";
  std::ifstream in(root / "marc4j" / "pride-and-prejudice-fixed.mrc", std::ios::binary);
  if (!in) GTEST_SKIP() << "marc4j/pride-and-prejudice-fixed.mrc is not there";
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TextDecoder decoder;
  std::size_t count = 0, austen = 0;
  Splitter splitter(data);
  for (RawRecord raw; splitter.Next(raw);) {
    ++count;
    Record r;
    ASSERT_TRUE(ParseRecord(raw.bytes, r).ok());
    std::string warning;
    const Heading h = ChooseHeading(r, DetectCharset(r, raw.bytes, warning), decoder);
    austen += h.tag == "100" && h.text.rfind("Austen, Jane", 0) == 0;
  }
  EXPECT_EQ(count, 383u);
  EXPECT_GT(austen, 300u);
}

}  // namespace
}  // namespace shelfkey::marc
