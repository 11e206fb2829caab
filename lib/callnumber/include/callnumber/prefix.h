// A library's prefix before a call number: REF 813.54 S355, J PZ7.S5,
// FIC 813.54 S355, Oversize QA76.73.J38 S55. It is no part of the call
// number: it names the collection the book stands in, shelved as a group of
// its own, and it stands on a line of its own above the call number on the
// spine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "callnumber/call_number.h"

namespace shelfkey::callnumber {

// The prefixes that every run knows, in capitals: REF, J, FIC, OVERSIZE.
std::span<const std::string_view> KnownPrefixes();

// The known prefixes and the library's own, from lists separated by commas
// ("BIO,DVD"), in capitals. kInvalidArgument for an empty name or one with
// a space.
shelfkey::Status ReadPrefixes(std::span<const std::string> lists, std::vector<std::string>& out);

// The prefix (in capitals) and the call number after it, where text begins
// with one of prefixes and a space. Before a number of one or two digits a
// prefix of class letters is LC's class written with a space (J 82), not a
// prefix.
bool SplitPrefix(std::string_view text, std::span<const std::string> prefixes, std::string& prefix,
                 std::string_view& rest);

// Keys of a prefix's group begin with this byte, after every call number's
// key (which begins with a letter or digit).
constexpr char kPrefixedKey = '|';

// Appends the shelf-order key of a call number that may have a prefix: the
// call numbers without one first, then each prefix's group by the prefix,
// each in shelf order. Where what follows a prefix is no call number, the
// text is read whole. scheme: else each call number's own (DetectClassification).
// On failure out is as it was, and the message says why.
shelfkey::Status AppendShelfKey(std::string_view text, std::optional<Classification> scheme,
                                std::span<const std::string> prefixes, std::string& out);

}  // namespace shelfkey::callnumber
