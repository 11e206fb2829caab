#include "args.h"

#include <algorithm>
#include <cstring>

namespace shelfkey::cli {

bool Args::Has(const std::string& name) const {
  return values.count(name) != 0 || std::find(flags.begin(), flags.end(), name) != flags.end();
}

std::optional<std::string> Args::Value(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> Args::Values(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? std::vector<std::string>{} : it->second;
}

std::optional<std::string> ParseArgs(std::span<const char* const> args, std::span<const Option> options, Args& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      out.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const Option* option = nullptr;
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      const std::size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      if (eq != std::string::npos) inlineValue = arg.substr(eq + 1);
      for (const Option& o : options) {
        if (o.name != nullptr && name == o.name) option = &o;
      }
    } else if (arg.size() >= 2) {
      for (const Option& o : options) {
        if (o.name != nullptr && o.shortName != 0 && arg[1] == o.shortName) option = &o;
      }
      if (option != nullptr && arg.size() > 2) {
        if (option->value == nullptr) return "unknown option '" + arg + "'";
        inlineValue = arg.substr(2);
      }
    }
    if (option == nullptr) return "unknown option '" + arg + "'";
    if (option->value == nullptr) {
      if (inlineValue) return "option '--" + std::string(option->name) + "' takes no value";
      out.flags.push_back(option->name);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 == args.size()) return "option '" + arg + "' needs a value";
      inlineValue = args[++i];
    }
    out.values[option->name].push_back(*inlineValue);
  }
  return std::nullopt;
}

std::string Lower(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

std::string Plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace shelfkey::cli
