// Filing keys: the normalised form of a heading that the tables are searched with.
#pragma once

#include <cstddef>

namespace shelfkey {

// A key has 1 to 63 characters ("A"-"Z", "0"-"9", single spaces), first a
// capital, followed by its terminating zero.
inline constexpr std::size_t kFilingKeySize = 64;
inline constexpr std::size_t kFilingKeyMaxLength = kFilingKeySize - 1;

using FilingKey = char[kFilingKeySize];

// Builds the filing key of a zero-terminated heading into key and returns its
// length. Every heading, the empty one included, yields a key. Bytes after
// the key's terminating zero are left as they were.
std::size_t MakeFilingKey(const char* heading, FilingKey& key);

// The same, and whether the heading gave the key any character of its own:
// a heading of Greek or Cyrillic bytes, of punctuation alone or of an
// insertion alone gives the key of nothing ("A 0"), which files nowhere in
// particular. This is the one answer to "has the heading anything to file
// under", whatever the program.
std::size_t MakeFilingKey(const char* heading, FilingKey& key, bool& filesUnderSomething);

}  // namespace shelfkey
