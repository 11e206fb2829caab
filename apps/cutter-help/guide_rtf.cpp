#include "guide_rtf.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "text/utf8.h"

namespace cutter::win32 {
namespace {

class Writer {
 public:
  explicit Writer(std::map<std::string, long>& anchors) : anchors_(anchors) {}
  // A named place: the position of the next character written.
  void Anchor(const std::string& name) { pending_.push_back(name); }
  // Visible text: runs of white space become one space, none at a paragraph's start.
  void Text(std::u32string_view text) {
    for (char32_t c : text) {
      if (c == U' ' || c == U'\n' || c == U'\r' || c == U'\t') {
        pendingSpace_ = !atLineStart_;
        continue;
      }
      if (pendingSpace_) Put(U' ');
      pendingSpace_ = false;
      atLineStart_ = false;
      Put(c);
    }
  }
  void Control(const char* word) {  // an RTF control word or group brace
    if (word[0] == '{' && pendingSpace_) {  // the space before a styled word is plain
      Put(U' ');
      pendingSpace_ = false;
    }
    rtf_ += word;
  }
  void Paragraph(const char* format) {  // ends the paragraph, formats the next
    if (!atLineStart_ || started_) {
      rtf_ += "\\par";
      ++position_;
    }
    rtf_ += "\\pard";
    rtf_ += format;
    rtf_ += ' ';
    started_ = true;
    atLineStart_ = true;
    pendingSpace_ = false;
  }
  void Bullet() {
    Place();
    rtf_ += "\\bullet\\tab ";
    position_ += 2;
    atLineStart_ = true;
  }
  std::string Take() {
    Place();
    return std::move(rtf_);
  }

 private:
  void Place() {
    for (const std::string& name : pending_) anchors_[name] = position_;
    pending_.clear();
  }
  void Put(char32_t c) {
    Place();
    if (c == U'\\' || c == U'{' || c == U'}') {
      rtf_ += '\\';
      rtf_ += static_cast<char>(c);
      ++position_;
    } else if (c < 0x80) {
      rtf_ += static_cast<char>(c);
      ++position_;
    } else {
      // \uN with N a signed 16-bit value, then "?" for readers without Unicode.
      auto unit = [&](unsigned u) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<short>(u)));
        rtf_ += buf;
        ++position_;
      };
      if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(static_cast<unsigned>(c));
      }
    }
  }

  std::map<std::string, long>& anchors_;
  std::vector<std::string> pending_;
  std::string rtf_;
  long position_ = 0;
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
  bool started_ = false;
};

// The text of a character reference without its & and ;, or nothing.
std::u32string Reference(std::string_view name) {
  if (name == "amp") return U"&";
  if (name == "lt") return U"<";
  if (name == "gt") return U">";
  if (name == "quot") return U"\"";
  if (name == "apos") return U"'";
  if (name == "nbsp") return U"\u00A0";
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (!digits.empty() && *end == '\0' && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      return std::u32string(1, static_cast<char32_t>(code));
    }
  }
  return {};
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// The value of attribute name in a tag's inside, or "".
std::string Attribute(std::string_view tag, std::string_view name) {
  const std::string lower = Lower(tag);
  const std::size_t at = lower.find(std::string(name) + "=");
  if (at == std::string::npos) return {};
  std::size_t from = at + name.size() + 1;
  if (from >= tag.size()) return {};
  const char quote = tag[from];
  if (quote == '"' || quote == '\'') {
    const std::size_t end = tag.find(quote, from + 1);
    return std::string(tag.substr(from + 1, end == std::string_view::npos ? std::string_view::npos : end - from - 1));
  }
  const std::size_t end = tag.find_first_of(" \t\r\n", from);
  return std::string(tag.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

}  // namespace

Guide GuideToRtf(std::string_view utf8) {
  Guide guide;
  Writer w(guide.anchors);
  w.Control("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1\\fmodern Consolas;}}"
            "\\fs20\\sa120 ");
  bool inHead = false, inTitle = false;
  std::u32string title;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char c = utf8[i];
    if (c == '<') {
      const std::size_t end = utf8.find('>', i);
      if (end == std::string_view::npos) break;
      std::string_view inside = utf8.substr(i + 1, end - i - 1);
      i = end + 1;
      if (inside.starts_with("!")) continue;  // doctype, comment
      const bool closing = inside.starts_with("/");
      if (closing) inside.remove_prefix(1);
      const std::size_t nameEnd = inside.find_first_of(" \t\r\n/");
      const std::string name = Lower(inside.substr(0, nameEnd));
      if (name == "head") inHead = !closing;
      if (name == "title") inTitle = !closing;
      if (inHead) continue;
      if (name == "h1") {
        if (!closing) {
          w.Paragraph("\\sb120\\sa120");
          w.Control("{\\b\\fs32 ");
        } else {
          w.Control("}");
        }
      } else if (name == "h2") {
        if (!closing) {
          w.Paragraph("\\sb240\\sa80");
          w.Control("{\\b\\fs26 ");
        } else {
          w.Control("}");
        }
      } else if (name == "p") {
        if (!closing) w.Paragraph("\\sa120");
      } else if (name == "li") {
        if (!closing) {
          w.Paragraph("\\fi-240\\li360\\tx360\\sa60");
          w.Bullet();
        }
      } else if (name == "dt") {
        if (!closing) {
          w.Paragraph("\\sa40");
          w.Control("{\\b ");
        } else {
          w.Control("}");
        }
      } else if (name == "dd") {
        if (!closing) w.Paragraph("\\li360\\sa120");
      } else if (name == "br") {
        w.Control("\\line ");
      } else if (name == "b" || name == "strong") {
        w.Control(closing ? "}" : "{\\b ");
      } else if (name == "i" || name == "em") {
        w.Control(closing ? "}" : "{\\i ");
      } else if (name == "tt" || name == "code") {
        w.Control(closing ? "}" : "{\\f1 ");
      } else if (name == "a" && !closing) {
        const std::string anchor = Attribute(inside, "name");
        if (!anchor.empty()) w.Anchor(anchor);
      }
      continue;
    }
    // Text up to the next tag, with its character references decoded.
    std::size_t next = utf8.find('<', i);
    if (next == std::string_view::npos) next = utf8.size();
    std::u32string text;
    const std::u32string decoded = shelfkey::text::DecodeUtf8(utf8.substr(i, next - i));
    for (std::u32string_view run = decoded; !run.empty();) {
      const std::size_t amp = run.find(U'&');
      text += run.substr(0, amp);
      if (amp == std::u32string_view::npos) break;
      run.remove_prefix(amp);
      const std::size_t semi = run.find(U';');
      std::u32string referenced;
      if (semi != std::u32string_view::npos && semi < 12) {
        referenced = Reference(shelfkey::text::EncodeUtf8(run.substr(1, semi - 1)));
      }
      if (referenced.empty()) {
        text += U'&';
        run.remove_prefix(1);
      } else {
        text += referenced;
        run.remove_prefix(semi + 1);
      }
    }
    i = next;
    if (inTitle) {
      title += text;
    } else if (!inHead) {
      w.Text(text);
    }
  }
  w.Control("\\par}");
  guide.title = shelfkey::text::EncodeUtf8(title);
  guide.rtf = w.Take();
  return guide;
}

}  // namespace cutter::win32
