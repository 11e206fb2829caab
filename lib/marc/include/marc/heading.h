// The heading that a record files under, chosen as cataloguers choose it:
// the main entry's name (100, 110 or 111 $a), else the uniform title (130
// $a), else the title proper (245 $a) without its nonfiling characters.
// Never an 880 field and never another subfield.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "marc/charset.h"
#include "marc/iso2709.h"

namespace shelfkey::marc {

// A field and subfield to take instead: "600$a".
struct HeadingSource {
  std::string tag;
  char code = 'a';
};
std::optional<HeadingSource> ParseHeadingSource(const std::string& text);

struct Heading {
  std::string tag;     // where it came from; empty when the record has none
  std::string text;    // UTF-8
  std::string title;   // 245 $a after its nonfiling characters, for the work mark
  std::vector<std::string> warnings;
  std::size_t invalid = 0;  // bytes that could not be decoded
  // Why the heading cannot be trusted, when the record's directory does not
  // let the main entry be read: an entry of a field that would come first
  // cannot be read, or the chosen field's entry points elsewhere.
  std::string damaged;
};

// withTitle: fill in title even when the heading is not the title.
Heading ChooseHeading(const Record& record, Charset charset, TextDecoder& decoder,
                      const std::optional<HeadingSource>& source = std::nullopt, bool withTitle = true);

}  // namespace shelfkey::marc
