// A small command-line parser: long options with "--name value" or
// "--name=value", short options with "-x value", "--" ends the options, and a
// lone "-" is an operand (standard input).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shelfkey::cli {

struct Option {
  // The long name without "--"; nullptr for a line of the help that heads
  // the options after it ("The sheet:"), which is then help.
  const char* name;
  char shortName;     // 0 when there is none
  const char* value;  // the value's name in the help ("FILE"); nullptr: the option takes none
  const char* help;
};

struct Args {
  std::vector<std::string> operands;
  std::map<std::string, std::string> values;  // options with a value, by long name (the last given)
  std::map<std::string, std::vector<std::string>> lists;  // every value of each option, in order
  std::vector<std::string> flags;             // options without one, by long name

  bool Has(const std::string& name) const;
  std::optional<std::string> Value(const std::string& name) const;
};

// An option's word in small letters: option words are taken in any case
// (--table Sanborn, -e UTF-8).
std::string Lower(std::string word);

// "1 entry", "2 entries": a count with its noun.
std::string Plural(std::uint64_t n, const char* one, const char* many);

// Parses args by the options (headings among them are passed over), or
// returns a message that names the offending argument.
std::optional<std::string> ParseArgs(std::span<const char* const> args,
                                     std::span<const Option> options, Args& out);

}  // namespace shelfkey::cli
