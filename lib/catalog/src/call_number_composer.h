// The parts of a record's call number that only the cataloguer needs: its
// class from the record and the work marks of a run (the whole call number
// is put together by Compose, in catalog/record_outcome.h).
//
//   LC     090 $a PR4034.P7 $b A97 1993      class from 050 $a, else 090 $a
//   Dewey  092 $a 823.7 $b Au7p 1993         class from 082 $a (without its
//                                            segmentation marks), else 092 $a
#pragma once

#include <map>
#include <string>

#include "base/status.h"
#include "callnumber/call_number.h"
#include "catalog/record_outcome.h"
#include "marc/charset.h"
#include "marc/iso2709.h"

namespace shelfkey::catalog {

// The record's class number for the scheme, in its usual form, and the tag
// it came from. kNotFound when the record has none; kInvalidArgument when
// the field holds something that is not a class of the scheme.
shelfkey::Status RecordClass(const marc::Record& record, callnumber::Classification scheme, marc::Charset charset,
                             marc::TextDecoder& decoder, std::string& classPart);

// Work marks of one run: the first letter of the title's first filing word,
// grown by letters (g, gr, gra) where the same author already has that mark
// for another title in the same class. The same title gets the same mark.
class WorkMarks {
 public:
  // The mark for a title (UTF-8) under an author mark in a class; empty when
  // the title has no letter. allTaken is set when every mark the title could
  // have is another title's (the longest is given).
  std::string Assign(const std::string& classPart, const std::string& authorMark, const std::string& title,
                     bool& allTaken);

 private:
  // class and author mark -> work mark -> the title's filing letters
  std::map<std::string, std::map<std::string, std::string>> marks_;
};

}  // namespace shelfkey::catalog
