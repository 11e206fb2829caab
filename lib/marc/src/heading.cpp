#include "marc/heading.h"

#include "text/utf8.h"

namespace shelfkey::marc {
namespace {

bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // Letters and marks of other scripts; general punctuation is not.
  return !(c >= 0x2000 && c <= 0x206F) && c != 0xA0 && !(c >= 0xA1 && c <= 0xBF);
}

std::string Decode(const Field& field, char code, Charset charset, TextDecoder& decoder, std::size_t& invalid) {
  const auto raw = field.Subfield(code);
  return raw ? decoder.ToUtf8(*raw, charset, invalid) : std::string();
}

// The title proper without the number of nonfiling characters that the
// second indicator gives, where they end at a word boundary.
std::string FilingTitle(const std::string& title, char indicator, std::vector<std::string>& warnings) {
  if (indicator < '1' || indicator > '9') return title;
  const std::size_t skip = static_cast<std::size_t>(indicator - '0');
  const std::u32string chars = shelfkey::text::DecodeUtf8(title);
  if (skip >= chars.size() || (IsWordCharacter(chars[skip - 1]) && IsWordCharacter(chars[skip]))) {
    warnings.push_back("245's second indicator says " + std::to_string(skip) +
                       " nonfiling characters, which do not end at a word boundary: the whole title is used");
    return title;
  }
  std::size_t from = skip;
  while (from < chars.size() && chars[from] == U' ') ++from;
  return shelfkey::text::EncodeUtf8(std::u32string_view(chars).substr(from));
}

}  // namespace

std::optional<HeadingSource> ParseHeadingSource(const std::string& text) {
  if (text.size() != 5 || text[3] != '$') return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  }
  if (text.substr(0, 2) == "00") return std::nullopt;  // control fields have no subfields
  return HeadingSource{text.substr(0, 3), text[4]};
}

namespace {

// Where a tag stands among the fields that a heading is taken from: the
// main entry, the uniform title, the title; others after them.
int Rank(std::string_view tag) {
  if (tag == "100" || tag == "110" || tag == "111") return 0;
  if (tag == "130") return 1;
  if (tag == "245") return 2;
  return 3;
}

// Says in h.damaged why the heading cannot be trusted, if it cannot.
void CheckDamage(const Record& record, const std::optional<HeadingSource>& source, const Field* chosen, Heading& h) {
  if (chosen != nullptr && !chosen->terminated) {
    h.damaged = "the directory entry of " + std::string(chosen->tag) +
                " does not point at a whole field, so its heading cannot be trusted";
    return;
  }
  const int rank = source ? 0 : chosen != nullptr ? Rank(chosen->tag) : 3;
  for (const std::string& tag : record.unreadable) {
    const bool before = source ? (chosen == nullptr && tag == source->tag) : Rank(tag) < rank;
    if (before) {
      h.damaged = "the directory entry of " + tag + " cannot be read, so the heading cannot be";
      return;
    }
  }
}

}  // namespace

Heading ChooseHeading(const Record& record, Charset charset, TextDecoder& decoder,
                      const std::optional<HeadingSource>& source, bool withTitle) {
  Heading h;
  const Field* chosen = nullptr;
  const Field* title = record.Find("245");
  auto readTitle = [&] {
    if (title != nullptr && title->Subfield('a')) {
      h.title = FilingTitle(Decode(*title, 'a', charset, decoder, h.invalid), title->Indicator(1), h.warnings);
    }
  };
  if (withTitle) readTitle();
  auto take = [&](const Field& f, char code) {
    chosen = &f;
    h.tag = std::string(f.tag);
    h.text = Decode(f, code, charset, decoder, h.invalid);
  };
  [&] {
    if (source) {
      for (const Field& f : record.fields) {
        if (f.tag == source->tag && f.Subfield(source->code)) {
          take(f, source->code);
          return;
        }
      }
      return;
    }
    for (const Field& f : record.fields) {
      if ((f.Is("100") || f.Is("110") || f.Is("111")) && f.Subfield('a')) {
        take(f, 'a');
        return;
      }
    }
    if (const Field* uniform = record.Find("130"); uniform != nullptr && uniform->Subfield('a')) {
      take(*uniform, 'a');
      return;
    }
    if (title != nullptr && title->Subfield('a')) {
      if (!withTitle) readTitle();
      chosen = title;
      h.tag = "245";
      h.text = h.title;
    }
  }();
  CheckDamage(record, source, chosen, h);
  return h;
}

}  // namespace shelfkey::marc
