#include "marc/marcjson.h"

#include "text/utf8.h"

namespace shelfkey::marc {
namespace {

// Reads JSON from a text that may end early: each step fails either because
// the text ends (NeedMore) or because it is not JSON (Error).
class Scanner {
 public:
  Scanner(std::string_view text, std::uint64_t base) : text_(text), base_(base) {}

  bool NeedMore() const { return needMore_; }
  const std::string& Error() const { return error_; }
  std::size_t Pos() const { return pos_; }
  std::uint64_t Offset() const { return base_ + pos_; }
  bool RawControl() const { return rawControl_; }

  bool Fail(const std::string& why) {
    if (!needMore_ && error_.empty()) error_ = "byte " + std::to_string(Offset()) + ": " + why;
    return false;
  }
  bool End() {
    needMore_ = true;
    return false;
  }
  // Skips white space; false when the text ends.
  bool Space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
    return pos_ < text_.size() || End();
  }
  bool Peek(char& c) {
    if (!Space()) return false;
    c = text_[pos_];
    return true;
  }
  bool Expect(char c) {
    char got;
    if (!Peek(got)) return false;
    if (got != c) return Fail(std::string("expected '") + c + "'");
    ++pos_;
    return true;
  }
  // Just inside an array or object: more = false when it closes at once
  // (and the closing bracket is read).
  bool Open(char close, bool& more) {
    char c;
    if (!Peek(c)) return false;
    more = c != close;
    if (!more) ++pos_;
    return true;
  }
  // After a value inside an array or object: true and more = true at a
  // comma, more = false at the closing bracket.
  bool Next(char close, bool& more) {
    char c;
    if (!Peek(c)) return false;
    if (c != ',' && c != close) return Fail(std::string("expected ',' or '") + close + "'");
    ++pos_;
    more = c == ',';
    return true;
  }

  bool String(std::string& out) {
    out.clear();
    if (!Expect('"')) return false;
    for (;;) {
      if (pos_ >= text_.size()) return End();
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) rawControl_ = true;  // JSON wants it escaped; kept
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return End();
      const char e = text_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t code = 0;
          if (!Hex(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {  // a surrogate pair
            if (pos_ + 2 > text_.size()) return End();
            char32_t low = 0;
            if (text_[pos_] != '\\' || text_[pos_ + 1] != 'u') return Fail("a lone surrogate");
            pos_ += 2;
            if (!Hex(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return Fail("a lone surrogate");
          }
          out += shelfkey::text::EncodeUtf8(std::u32string(1, code));
          break;
        }
        default:
          return Fail("an unknown escape");
      }
    }
  }

  // Any value, read and forgotten: strings, numbers, true, false, null,
  // arrays and objects, nested to any depth without recursion.
  bool Skip() {
    std::string open;  // the brackets still open
    std::string ignored;
    for (;;) {
      char c;
      if (!Peek(c)) return false;
      if (c == '"') {
        if (!String(ignored)) return false;
      } else if (c == '{' || c == '[') {
        open += c == '{' ? '}' : ']';
        ++pos_;
        if (!Peek(c)) return false;
        if (c == open.back()) {
          ++pos_;
          open.pop_back();
        } else {
          if (open.back() == '}' && !Key()) return false;
          continue;
        }
      } else if (!Scalar()) {
        return false;
      }
      // After a value: its container goes on or closes.
      for (;;) {
        if (open.empty()) return true;
        bool more = false;
        if (!Next(open.back(), more)) return false;
        if (more) {
          if (open.back() == '}' && !Key()) return false;
          break;
        }
        open.pop_back();
      }
    }
  }

 private:
  bool Key() {
    std::string ignored;
    return String(ignored) && Expect(':');
  }
  bool Scalar() {
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' || c == '.' || c == 'E')) break;
      ++pos_;
    }
    if (pos_ == text_.size()) return End();  // a number may go on
    const std::string_view word = text_.substr(start, pos_ - start);
    if (word == "true" || word == "false" || word == "null") return true;
    if (!word.empty() && (word[0] == '-' || (word[0] >= '0' && word[0] <= '9'))) return true;
    return Fail("expected a value");
  }
  bool Hex(char32_t& code) {
    if (pos_ + 4 > text_.size()) return End();
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      code <<= 4;
      if (h >= '0' && h <= '9') code |= static_cast<char32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') code |= static_cast<char32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') code |= static_cast<char32_t>(h - 'A' + 10);
      else return Fail("a bad \\u escape");
    }
    return true;
  }

  std::string_view text_;
  std::uint64_t base_;
  std::size_t pos_ = 0;
  bool needMore_ = false, rawControl_ = false;
  std::string error_;
};

bool IsTag(const std::string& tag) { return tag.size() == 3; }

// A string where the record wants one; another value is sound JSON, so it
// is read past and makes the record's problem.
bool Text(Scanner& s, std::string& out, JsonRecord& record, const std::string& what) {
  char c;
  if (!s.Peek(c)) return false;
  if (c == '"') return s.String(out);
  out.clear();
  if (record.problem.empty()) record.problem = what + " is not a string";
  return s.Skip();
}

// One element of the fields array: {"001": "..."} or {"245": {...}}.
bool ReadField(Scanner& s, JsonRecord& out, std::vector<std::pair<std::string, std::string>>& fields) {
  if (!s.Expect('{')) return false;
  std::string tag, text, key;
  if (!s.String(tag) || !s.Expect(':')) return false;
  if (!IsTag(tag) && out.problem.empty()) out.problem = "a field's tag \"" + tag + "\" is not three characters";
  char c;
  if (!s.Peek(c)) return false;
  if (c == '"') {
    if (!s.String(text)) return false;
    fields.emplace_back(tag, text);
  } else if (c == '{') {
    std::string data = "  ";
    bool more = false;
    if (!s.Expect('{') || !s.Open('}', more)) return false;
    while (more) {
      if (!s.String(key) || !s.Expect(':')) return false;
      if (key == "ind1" || key == "ind2") {
        if (!Text(s, text, out, "an indicator of field " + tag)) return false;
        data[key == "ind1" ? 0 : 1] = text.empty() ? ' ' : text[0];
      } else if (key == "subfields") {
        bool item = false;
        if (!s.Expect('[') || !s.Open(']', item)) return false;
        while (item) {
          bool member = false;
          if (!s.Expect('{') || !s.Open('}', member)) return false;
          while (member) {
            if (!s.String(key) || !s.Expect(':') || !Text(s, text, out, "a subfield of field " + tag)) return false;
            if (key.size() != 1 && out.problem.empty()) {
              out.problem = "field " + tag + " has a subfield code \"" + key + "\" that is not one character";
            }
            data += kSubfieldDelimiter;
            data += key.empty() ? '?' : key[0];
            data += text;
            if (!s.Next('}', member)) return false;
          }
          if (!s.Next(']', item)) return false;
        }
      } else if (!s.Skip()) {
        return false;
      }
      if (!s.Next('}', more)) return false;
    }
    fields.emplace_back(tag, data);
  } else {
    if (out.problem.empty()) out.problem = "field " + tag + " is neither a string nor an object";
    if (!s.Skip()) return false;
  }
  // One field an element: a record with more cannot say which is which.
  bool more = false;
  if (!s.Next('}', more)) return false;
  if (more && out.problem.empty()) out.problem = "a field element holds more than one field";
  while (more) {
    if (!s.String(key) || !s.Expect(':') || !s.Skip() || !s.Next('}', more)) return false;
  }
  return true;
}

}  // namespace

JsonStatus ReadJsonRecord(std::string_view text, std::uint64_t base, JsonRecord& out, std::string& error) {
  out = JsonRecord{};
  out.offset = base;
  Scanner s(text, base);
  std::vector<std::pair<std::string, std::string>> fields;
  std::string leader, key;
  bool hasLeader = false, more = false;
  bool ok = s.Expect('{') && s.Open('}', more);
  while (ok && more) {
    ok = s.String(key) && s.Expect(':');
    if (!ok) break;
    if (key == "leader") {
      ok = Text(s, leader, out, "the leader");
      hasLeader = true;
    } else if (key == "fields") {
      bool item = false;
      ok = s.Expect('[') && s.Space();
      out.fieldsOpen = s.Offset();  // at the first element or the "]"
      ok = ok && s.Open(']', item);
      while (ok && item) {
        ok = s.Space();
        const std::uint64_t start = s.Offset();
        ok = ok && ReadField(s, out, fields);
        if (ok) out.spans.emplace_back(start, s.Offset());
        ok = ok && s.Next(']', item);
      }
    } else {
      ok = s.Skip();
    }
    ok = ok && s.Next('}', more);
  }
  if (!ok) {
    if (s.NeedMore()) return JsonStatus::kNeedMore;
    error = s.Error();
    return JsonStatus::kBroken;
  }
  out.end = s.Offset();
  if (s.RawControl()) out.warning = "a string holds a control character that JSON wants escaped";
  // The record, with its texts in its own storage.
  out.storage.push_back(leader);
  out.record.leader = out.storage.back();
  for (const auto& [tag, data] : fields) {
    out.storage.push_back(tag);
    const std::string& storedTag = out.storage.back();
    out.storage.push_back(data);
    out.record.fields.push_back({storedTag, out.storage.back()});
  }
  if (out.problem.empty() && !hasLeader) out.problem = "it has no leader";
  if (out.problem.empty() && leader.size() != kLeaderSize) out.problem = "its leader is not 24 characters long";
  if (out.problem.empty() && out.fieldsOpen == 0) out.problem = "it has no fields";
  return JsonStatus::kRecord;
}

namespace {

void AppendJson(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

Splice AddJsonField(std::string_view recordText, const JsonRecord& record, std::string_view tag,
                    std::span<const Subfield> subfields, bool replace, std::string& out) {
  out.assign(recordText);
  if (record.fieldsOpen == 0) return Splice::kUnreadableDirectory;
  auto at = [&](std::uint64_t offset) { return static_cast<std::size_t>(offset - record.offset); };
  const std::vector<Field>& fields = record.record.fields;
  std::size_t existing = fields.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].tag == tag && !fields[i].IsControl()) {
      existing = i;
      break;
    }
  }
  if (existing != fields.size() && !replace) return Splice::kKept;
  std::string element = "{";
  AppendJson(element, tag);
  element += ":{\"ind1\":\" \",\"ind2\":\" \",\"subfields\":[";
  for (std::size_t i = 0; i < subfields.size(); ++i) {
    element += i == 0 ? "{" : ",{";
    AppendJson(element, std::string_view(&subfields[i].code, 1));
    element += ':';
    AppendJson(element, subfields[i].value);
    element += '}';
  }
  element += "]}}";

  std::size_t from, to;
  if (existing != fields.size()) {
    from = at(record.spans[existing].first);
    to = at(record.spans[existing].second);
  } else {
    std::size_t before = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!fields[i].IsControl() && fields[i].tag > tag) {
        before = i;
        break;
      }
    }
    if (before < fields.size()) {
      from = to = at(record.spans[before].first);
      element += ',';
    } else if (!fields.empty()) {
      from = to = at(record.spans.back().second);
      element.insert(0, ",");
    } else {
      from = to = at(record.fieldsOpen);
    }
  }
  out.assign(recordText.substr(0, from));
  out += element;
  out += recordText.substr(to);
  return existing != fields.size() ? Splice::kReplaced : Splice::kAdded;
}

}  // namespace shelfkey::marc
