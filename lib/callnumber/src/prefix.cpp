/*
 * Recognizes shelving prefixes such as REF or J and files call numbers that carry them.
 * ReadPrefixes builds the accepted list from the built-in names plus comma-separated lists.
 * SplitPrefix uses that list to take a prefix word off a call number. AppendShelfKey writes a
 * marker and the prefix before the rest's own sort key, and falls back to the key of the unsplit
 * text when the split fails or the rest will not key.
 */
#include "callnumber/prefix.h"

#include <algorithm>

namespace shelfkey::callnumber {
namespace {

constexpr std::string_view kKnown[] = {"REF", "J", "FIC", "OVERSIZE"};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::span<const std::string_view> KnownPrefixes() { return kKnown; }

shelfkey::Status ReadPrefixes(std::span<const std::string> lists, std::vector<std::string>& out) {
  out.assign(std::begin(kKnown), std::end(kKnown));
  for (const std::string& list : lists) {
    // The loop runs up to and including the end, so the name after the last comma is read too. An
    // empty list or a trailing comma yields an empty name and is rejected. Names are upper-cased,
    // and repeats of built-in names are appended as given.
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      const std::string name = Upper(std::string_view(list).substr(at, comma - at));
      if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
        return shelfkey::Status::InvalidArgument("prefixes are names separated by commas, not '" + list + "'");
      }
      out.push_back(name);
      at = comma + 1;
    }
  }
  return {};
}

bool SplitPrefix(std::string_view text, std::span<const std::string> prefixes, std::string& prefix,
                 std::string_view& rest) {
  std::size_t at = 0;
  while (at < text.size() && Blank(text[at])) ++at;
  std::size_t end = at;
  while (end < text.size() && !Blank(text[end])) ++end;
  if (end == at || end >= text.size()) return false;
  const std::string word = Upper(text.substr(at, end - at));
  if (std::find(prefixes.begin(), prefixes.end(), word) == prefixes.end()) return false;
  std::size_t from = end;
  while (from < text.size() && Blank(text[from])) ++from;
  if (from == text.size()) return false;
  std::size_t digits = from;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const bool letters = std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  // A short all-letter word followed by one or two digits reads as LC class letters and number,
  // not as a prefix. In "J 82 .S5" the J stays part of the class, while "J 823 S" splits into J
  // and "823 S".
  if (letters && word.size() <= 3 && digits > from && digits - from < 3) return false;
  prefix = word;
  rest = text.substr(from);
  return true;
}

shelfkey::Status AppendShelfKey(std::string_view text, std::optional<Classification> scheme,
                                std::span<const std::string> prefixes, std::string& out) {
  const std::size_t was = out.size();
  std::string prefix;
  std::string_view rest;
  if (SplitPrefix(text, prefixes, prefix, rest)) {
    if (const std::optional<Classification> restScheme = scheme ? scheme : DetectClassification(rest)) {
      out += kPrefixedKey;
      out += prefix;
      out += ' ';
      if (AppendSortKey(rest, *restScheme, out).ok()) return {};
      // Drops the marker and prefix written above, so the fallback appends to the caller's text as
      // it was.
      out.resize(was);
    }
  }
  const std::optional<Classification> textScheme = scheme ? scheme : DetectClassification(text);
  if (!textScheme) {
    return shelfkey::Status::InvalidArgument("no call number: it begins with neither a letter nor a digit");
  }
  return AppendSortKey(text, *textScheme, out);
}

}  // namespace shelfkey::callnumber
