// The records of the catalogue tests: a few classes of our own (Austen's
// and Bronte's works in PR, two Dewey authors in 823.7) and a class larger
// than one scan of an index gives (301 call numbers in QA76.9), as ISO 2709
// in UTF-8. The Zebra server serves them; the same records in a file give
// what the catalogue must give.
#pragma once

#include <string>

#include "marc_records.h"

namespace shelfkey::testing {

// A class of 301 call numbers, more than one scan of the index gives, each
// whole in 050 $a: QA76.9.A20 Aaa, Al ... QA76.9.Y31 Yal, Al, and
// QA76.9.K99 Kzzy, Al.
inline std::string LargeClass() {
  std::string records;
  for (int i = 0; i < 300; ++i) {
    const char letter = static_cast<char>('A' + i / 12);
    const int j = i % 12;
    const std::string heading = std::string(1, letter) + "a" + static_cast<char>('a' + j) + ", Al";
    records += MakeRecord({{"050", "00$aQA76.9." + std::string(1, letter) + std::to_string(20 + j)},
                           {"100", "1 $a" + heading},
                           {"245", "10$aWork " + std::to_string(i)}},
                          'a');
  }
  return records + MakeRecord({{"050", "00$aQA76.9.K99"}, {"100", "1 $aKzzy, Al"}, {"245", "10$aLast"}}, 'a');
}

inline std::string Records() {
  return MakeRecord({{"050", "00$aPR4034$b.E5 1985"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aEmma"}}, 'a') +
         MakeRecord({{"050", "00$aPR4034$b.P7 1990"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aPride and prejudice"}},
                    'a') +
         MakeRecord({{"050", "00$aPR4034$b.S4 1995"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aSense and sensibility"}},
                    'a') +
         MakeRecord({{"050", "00$aPR4167$b.J3 1990"}, {"100", "1 $aBront\xC3\xAB, Charlotte"}, {"245", "10$aJane Eyre"}},
                    'a') +
         MakeRecord({{"082", "04$a823.7$bB167b"}, {"100", "1 $aBaker, Ann"}, {"245", "10$aBlue days"}}, 'a') +
         MakeRecord({{"082", "04$a823.7$bB285"}, {"100", "1 $aBarton, Sue"}, {"245", "10$aHouses"}}, 'a') +
         LargeClass();
}

}  // namespace shelfkey::testing
