#include "marc8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "marc8_tables.h"

namespace shelfkey::marc {
namespace {

using marc8::Entry;

// A designated set: a table of 94 codes, or the East Asian set of three
// bytes a character.
struct Set {
  const Entry* table = nullptr;
  bool wide = false;
};

Set SetOf(char final) {
  switch (final) {
    case 'B': case 's': return {marc8::kSet_B, false};
    case 'E': return {marc8::kSet_E, false};
    case '2': return {marc8::kSet_2, false};
    case '3': return {marc8::kSet_3, false};
    case '4': return {marc8::kSet_4, false};
    case '5': return {marc8::kSet_5, false};
    case '6': return {marc8::kSet_6, false};
    case 'N': return {marc8::kSet_N, false};
    case 'Q': return {marc8::kSet_Q, false};
    case 'S': return {marc8::kSet_S, false};
    case 'g': return {marc8::kSet_g, false};
    case 'b': return {marc8::kSet_b, false};
    case 'p': return {marc8::kSet_p, false};
    case '1': return {nullptr, true};
    default: return {};
  }
}

// An escape sequence at the start of text (which begins with ESC): its
// length, and the set it designates into G0 or G1; 0 when MARC-8 does not
// define it.
std::size_t ReadEscape(std::string_view text, Set& g0, Set& g1) {
  if (text.size() < 2) return 0;
  const char c = text[1];
  if (c == 'g' || c == 'b' || c == 'p' || c == 's') {  // Greek symbols, subscripts, superscripts, ASCII
    g0 = SetOf(c);
    return 2;
  }
  std::size_t at = 1;
  bool multibyte = false;
  if (text[at] == '$') {
    multibyte = true;
    ++at;
    if (at < text.size() && text[at] == '1') {  // ESC $ 1: East Asian into G0
      g0 = SetOf('1');
      return at + 1;
    }
  }
  if (at >= text.size() || std::strchr("(,)-", text[at]) == nullptr || text[at] == '\0') return 0;
  const bool intoG1 = text[at] == ')' || text[at] == '-';
  ++at;
  char final = '\0';
  std::size_t length = 0;
  if (at + 1 < text.size() && text[at] == '!' && text[at + 1] == 'E') {  // extended Latin
    final = 'E';
    length = at + 2;
  } else if (at < text.size() &&
             (multibyte ? text[at] == '1'
                        : text[at] != '\0' && std::strchr("BE23456NQSbgps", text[at]) != nullptr)) {
    final = text[at];
    length = at + 1;
  } else {
    return 0;
  }
  (intoG1 ? g1 : g0) = SetOf(final);
  return length;
}

// Bytes outside the graphic ranges, in the order of the controls' table.
const Entry* ControlEntry(unsigned char c) {
  if (c < 0x20) return &marc8::kControls[c];
  if (c == 0x7F) return &marc8::kControls[0x20];
  if (c >= 0x80 && c <= 0xA0) return &marc8::kControls[0x21 + (c - 0x80)];
  return &marc8::kControls[0x21 + 0x21];  // 0xFF
}

const Entry* WideEntry(std::uint32_t code) {
  const auto* end = marc8::kEacc + std::size(marc8::kEacc);
  const auto* at = std::lower_bound(marc8::kEacc, end, code,
                                    [](const marc8::Wide& w, std::uint32_t c) { return w.code < c; });
  static thread_local Entry entry;
  if (at == end || at->code != code) return nullptr;
  entry = {at->text, at->kind};
  return &entry;
}

}  // namespace

std::string DecodeMarc8(std::string_view text, std::size_t& invalid) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  Set g0 = SetOf('B'), g1 = SetOf('E');
  std::vector<std::string_view> marks;  // combining marks waiting for their letter
  bool escapedSince = false;             // an escape sequence came after the last of them
  auto letter = [&](std::string_view t) {
    out += t;
    for (std::string_view m : marks) out += m;
    marks.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B) {
      const std::size_t n = ReadEscape(text.substr(i), g0, g1);
      if (n == 0) {
        ++invalid;  // an escape that MARC-8 does not define is left out
        continue;
      }
      escapedSince = !marks.empty();
      i += n - 1;
      continue;
    }
    escapedSince = false;
    if (c == 0x20) {
      letter(" ");
      continue;
    }
    const Entry* entry = nullptr;
    if ((c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE)) {
      const bool high = c >= 0x80;
      const Set& set = high ? g1 : g0;
      if (set.wide) {
        // Three bytes, each read without its high bit. A code that EACC does
        // not assign, or fewer than three bytes at the end, cost the first
        // byte alone, and reading goes on from the next, as YAZ reads it.
        // It stands where a letter would, for the marks before it.
        if (i + 2 >= text.size()) {
          letter("");
          continue;
        }
        const std::uint32_t code = (static_cast<std::uint32_t>(c & 0x7F) << 16) |
                                   (static_cast<std::uint32_t>(text[i + 1] & 0x7F) << 8) |
                                   static_cast<std::uint32_t>(text[i + 2] & 0x7F);
        entry = WideEntry(code);
        if (entry == nullptr) {
          letter("");
          continue;
        }
        i += 2;
      } else if (set.table == nullptr) {
        ++invalid;
        continue;
      } else {
        entry = &set.table[(c & 0x7F) - 0x21];
      }
    } else {
      entry = ControlEntry(c);
    }
    switch (entry->kind) {
      case 0:  // nothing to show, but where a letter would stand
        letter("");
        break;
      case 1:
        letter(entry->text);
        break;
      case 2:
        marks.push_back(entry->text);
        break;
      default:
        ++invalid;
        break;
    }
  }
  // Marks without a letter after them go as they are, but for the last,
  // which is left out, unless an escape sequence closed the text.
  if (!marks.empty()) {
    for (std::size_t k = 0; k + 1 < marks.size(); ++k) out += marks[k];
    if (escapedSince) {
      out += marks.back();
    } else {
      ++invalid;
    }
  }
  return out;
}

}  // namespace shelfkey::marc
