/*
 * Reads MARCXML with expat into records laid out like parsed ISO 2709, and keeps the byte
 * positions of each record and data field so that a field can later be spliced into the text.
 * Reader handles expat's callbacks. Text is collected only inside a leader, control field or
 * subfield, and a record's end tag moves the gathered tags, field data and leader into that
 * record's own storage. A parse error keeps earlier records and drops the one it cut off.
 * AddXmlField copies a record's text with a new datafield element inserted, or put in place of an
 * existing one.
 */
#include "marcxml.h"

#include <expat.h>

#include <cstring>

namespace shelfkey::marc {
namespace {

// The local part of a name that expat gives as "namespace-URI local".
std::string_view Local(const char* name) {
  // Without a namespace there is no separator, and the whole name is the local part.
  const char* space = std::strrchr(name, ' ');
  return space != nullptr ? std::string_view(space + 1) : std::string_view(name);
}

const char* Attribute(const char** attributes, const char* name) {
  // expat gives attributes as name, value pairs ending in a null name; names are compared by local
  // part, so namespaced attributes match too.
  for (const char** a = attributes; *a != nullptr; a += 2) {
    if (Local(a[0]) == name) return a[1];
  }
  return nullptr;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  XmlFile Run() {
    // The space separator makes expat report namespaced names as URI, space, local name, which
    // Local splits.
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Reader::Start, &Reader::End);
    XML_SetCharacterDataHandler(parser, &Reader::Text);
    if (XML_Parse(parser, text_.data(), static_cast<int>(text_.size()), XML_TRUE) == XML_STATUS_ERROR) {
      file_.problem = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                      XML_ErrorString(XML_GetErrorCode(parser));
      if (inRecord_) file_.records.pop_back();  // the record that the error cut off
    }
    XML_ParserFree(parser);
    return std::move(file_);
  }

 private:
  static void XMLCALL Start(void* data, const char* name, const char** attributes) {
    static_cast<Reader*>(data)->OnStart(Local(name), attributes);
  }
  static void XMLCALL End(void* data, const char* name) { static_cast<Reader*>(data)->OnEnd(Local(name)); }
  static void XMLCALL Text(void* data, const char* text, int length) {
    auto* self = static_cast<Reader*>(data);
    if (self->collecting_) self->text_buffer_.append(text, static_cast<std::size_t>(length));
  }

  // Here is the byte index where the event being handled starts, the beginning of its tag;
  // AfterHere adds the event's length, giving the byte just after the tag.
  std::uint64_t Here() const { return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_)); }
  std::uint64_t AfterHere() const { return Here() + static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_)); }

  void OnStart(std::string_view name, const char** attributes) {
    if (name == "record" && inRecord_) {
      // Not MARCXML: the outer record is reported, the inner one is part of it.
      file_.records.back().problem = "a record inside a record";
      ++nested_;
      return;
    }
    if (name == "record") {
      inRecord_ = true;
      file_.records.emplace_back();
      XmlRecord& r = file_.records.back();
      r.offset = Here();
      // expat gives only the namespace URI, so the prefix is read from the raw text: for
      // "<marc:record ...", the name up to the first space, slash or '>' is "marc:record", and the
      // prefix becomes "marc:".
      const std::string_view tag = text_.substr(r.offset + 1, text_.find_first_of(" \t\r\n/>", r.offset) - r.offset - 1);
      const std::size_t colon = tag.find(':');
      if (colon != std::string_view::npos) r.prefix = std::string(tag.substr(0, colon + 1));
      return;
    }
    if (!inRecord_) return;
    XmlRecord& r = file_.records.back();
    if (name == "leader" || name == "controlfield") {
      collecting_ = true;
      text_buffer_.clear();
      const char* tag = Attribute(attributes, "tag");
      tag_ = name == "leader" ? "LDR" : tag != nullptr ? tag : "";
      if (name == "controlfield" && (tag == nullptr || std::strlen(tag) != 3)) {
        r.problem = "a control field has no three-character tag";
      }
      fieldStart_ = Here();
    } else if (name == "datafield") {
      const char* tag = Attribute(attributes, "tag");
      const char* ind1 = Attribute(attributes, "ind1");
      const char* ind2 = Attribute(attributes, "ind2");
      if (tag == nullptr || std::strlen(tag) != 3) r.problem = "a data field has no three-character tag";
      tag_ = tag != nullptr ? tag : "";
      // Missing or empty indicators become blanks, so data field text always starts with two
      // indicator bytes.
      field_.assign(1, ind1 != nullptr && *ind1 != '\0' ? *ind1 : ' ');
      field_ += ind2 != nullptr && *ind2 != '\0' ? *ind2 : ' ';
      fieldStart_ = Here();
      inDataField_ = true;
    } else if (name == "subfield" && inDataField_) {
      const char* code = Attribute(attributes, "code");
      if (code == nullptr || *code == '\0') r.problem = "a subfield has no code";
      // A subfield without a code is still kept, under '?', and the record also gets a problem.
      field_ += kSubfieldDelimiter;
      field_ += code != nullptr && *code != '\0' ? *code : '?';
      collecting_ = true;
      text_buffer_.clear();
    }
  }

  void OnEnd(std::string_view name) {
    if (!inRecord_) return;
    XmlRecord& r = file_.records.back();
    if (name == "record" && nested_ > 0) {
      --nested_;
      return;
    }
    if (name == "record") {
      r.closeTag = Here();
      r.end = AfterHere();
      // Each view is taken only after its string is pushed into the deque, and push_back on a
      // deque does not move existing elements, so earlier views stay valid.
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        r.storage.push_back(tags_[i]);
        const std::string& tag = r.storage.back();
        r.storage.push_back(fields_[i]);
        r.record.fields.push_back({tag, r.storage.back()});
      }
      r.storage.push_back(leader_);
      r.record.leader = r.storage.back();
      if (leader_.size() != kLeaderSize && r.problem.empty()) r.problem = "its leader is not 24 characters long";
      fields_.clear();
      tags_.clear();
      leader_.clear();
      inRecord_ = false;
    } else if (name == "leader") {
      leader_ = text_buffer_;
      collecting_ = false;
    } else if (name == "controlfield") {
      tags_.push_back(tag_);
      fields_.push_back(text_buffer_);
      // Control fields get an empty span, so AddXmlField never replaces them or inserts before
      // them.
      r.spans.emplace_back(0, 0);
      collecting_ = false;
    } else if (name == "subfield" && inDataField_) {
      field_ += text_buffer_;
      collecting_ = false;
    } else if (name == "datafield") {
      tags_.push_back(tag_);
      fields_.push_back(field_);
      r.spans.emplace_back(fieldStart_, AfterHere());
      inDataField_ = false;
    }
  }

  std::string_view text_;
  XML_Parser parser_ = nullptr;
  XmlFile file_;
  bool inRecord_ = false, inDataField_ = false, collecting_ = false;
  std::string text_buffer_, tag_, field_, leader_;
  std::uint64_t fieldStart_ = 0;
  int nested_ = 0;  // records opened inside the current one
  std::vector<std::string> tags_, fields_;
};

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

XmlFile ReadMarcXml(std::string_view text) { return Reader(text).Run(); }

Splice AddXmlField(std::string_view text, const XmlRecord& record, std::string_view tag, char code,
                   std::string_view value, bool replace, std::string& out) {
  const std::string_view original = text.substr(record.offset, record.end - record.offset);
  out.assign(original);
  // existing stays at fields.size() when no data field with the tag is found; control fields with
  // the same tag are passed over.
  std::size_t existing = record.record.fields.size();
  for (std::size_t i = 0; i < record.record.fields.size(); ++i) {
    if (record.record.fields[i].tag == tag && record.spans[i].second > 0) {
      existing = i;
      break;
    }
  }
  // Without replace, an existing field is left alone, and out holds the record's text as read.
  if (existing != record.record.fields.size() && !replace) return Splice::kKept;
  const std::string& p = record.prefix;
  const std::string element = "<" + p + "datafield tag=\"" + Escaped(tag) + "\" ind1=\" \" ind2=\" \"><" + p +
                              "subfield code=\"" + std::string(1, code) + "\">" + Escaped(value) + "</" + p +
                              "subfield></" + p + "datafield>";
  std::uint64_t from = record.closeTag, to = record.closeTag;
  if (existing != record.record.fields.size()) {
    from = record.spans[existing].first;
    to = record.spans[existing].second;
  } else {
    for (std::size_t i = 0; i < record.record.fields.size(); ++i) {
      // Tags compare as strings, so a new "090" goes before the first data field, in record order,
      // whose tag is greater, such as "100"; with none, it goes before the end tag.
      if (record.spans[i].second > 0 && record.record.fields[i].tag > tag) {
        from = to = record.spans[i].first;
        break;
      }
    }
  }
  // The text before from and the text from to onward are copied as they are; the bytes between
  // them, the old field when replacing, give way to the new element.
  out.assign(text.substr(record.offset, from - record.offset));
  out += element;
  out += text.substr(to, record.end - to);
  return existing != record.record.fields.size() ? Splice::kReplaced : Splice::kAdded;
}

}  // namespace shelfkey::marc
