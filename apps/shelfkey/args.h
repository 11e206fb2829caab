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
  // Every value of each option that takes one, by long name, in order.
  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> flags;  // options without one, by long name

  bool Has(const std::string& name) const;
  // The option's value (the last given), or nothing.
  std::optional<std::string> Value(const std::string& name) const;
  // Each value given for an option that may be repeated (--file), in order.
  std::vector<std::string> Values(const std::string& name) const;
};

// An option's word in small letters: option words are taken in any case
// (--table Sanborn, -e UTF-8).
std::string Lower(std::string word);

// "1 entry", "2 entries": a count with its noun.
std::string Plural(std::uint64_t n, const char* one, const char* many);

// Parses args by the options (headings among them are passed over), or
// returns a message that names the offending argument.
std::optional<std::string> ParseArgs(std::span<const char* const> args, std::span<const Option> options, Args& out);

}  // namespace shelfkey::cli
