#include "marc/marcxml.h"

#include <expat.h>

#include <algorithm>
#include <cstring>

namespace shelfkey::marc {
namespace {

// The local part of a name that expat gives as "namespace-URI local".
std::string_view Local(const char* name) {
  const char* space = std::strrchr(name, ' ');
  return space != nullptr ? std::string_view(space + 1) : std::string_view(name);
}

const char* Attribute(const char** attributes, const char* name) {
  for (const char** a = attributes; *a != nullptr; a += 2) {
    if (Local(a[0]) == name) return a[1];
  }
  return nullptr;
}

}  // namespace

class XmlReader::Handler {
 public:
  explicit Handler(XmlReader& owner) : owner_(owner), parser_(XML_ParserCreateNS(nullptr, ' ')) {
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Handler::Start, &Handler::End);
    XML_SetCharacterDataHandler(parser_, &Handler::Text);
  }
  ~Handler() { XML_ParserFree(parser_); }
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  bool Parse(std::string_view bytes, bool final) {
    constexpr std::size_t kPiece = 1 << 24;  // expat takes an int's worth at a time
    bool ok = true;
    do {
      const std::string_view piece = bytes.substr(0, kPiece);
      bytes.remove_prefix(piece.size());
      ok = XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()),
                     final && bytes.empty() ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR;
    } while (ok && !bytes.empty());
    if (ok) return true;
    owner_.problem_ = "line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                      XML_ErrorString(XML_GetErrorCode(parser_));
    inRecord_ = false;  // the record that the error cut off is dropped
    return false;
  }

 private:
  static void XMLCALL Start(void* data, const char* name, const char** attributes) {
    static_cast<Handler*>(data)->OnStart(Local(name), attributes);
  }
  static void XMLCALL End(void* data, const char* name) { static_cast<Handler*>(data)->OnEnd(Local(name)); }
  static void XMLCALL Text(void* data, const char* text, int length) {
    auto* self = static_cast<Handler*>(data);
    if (self->collecting_) self->text_buffer_.append(text, static_cast<std::size_t>(length));
  }

  std::uint64_t Here() const { return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_)); }
  std::uint64_t AfterHere() const { return Here() + static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_)); }

  void OnStart(std::string_view name, const char** attributes) {
    XmlRecord& r = current_;
    if (name == "record" && inRecord_) {
      // Not MARCXML: the outer record is reported, the inner one is part of it.
      r.problem = "a record inside a record";
      ++nested_;
      return;
    }
    if (name == "record") {
      inRecord_ = true;
      r = XmlRecord{};
      r.offset = Here();
      // The start tag's name, as written: its prefix is the new field's.
      const std::string_view startTag = owner_.Text(r.offset + 1, AfterHere());
      const std::string_view tag = startTag.substr(0, startTag.find_first_of(" \t\r\n/>"));
      const std::size_t colon = tag.find(':');
      if (colon != std::string_view::npos) r.prefix = std::string(tag.substr(0, colon + 1));
      return;
    }
    if (!inRecord_) return;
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
      field_.assign(1, ind1 != nullptr && *ind1 != '\0' ? *ind1 : ' ');
      field_ += ind2 != nullptr && *ind2 != '\0' ? *ind2 : ' ';
      fieldStart_ = Here();
      inDataField_ = true;
    } else if (name == "subfield" && inDataField_) {
      const char* code = Attribute(attributes, "code");
      if (code == nullptr || *code == '\0') r.problem = "a subfield has no code";
      field_ += kSubfieldDelimiter;
      field_ += code != nullptr && *code != '\0' ? *code : '?';
      collecting_ = true;
      text_buffer_.clear();
    }
  }

  void OnEnd(std::string_view name) {
    if (!inRecord_) return;
    XmlRecord& r = current_;
    if (name == "record" && nested_ > 0) {
      --nested_;
      return;
    }
    if (name == "record") {
      r.closeTag = Here();
      r.end = AfterHere();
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
      owner_.ready_.push_back(std::move(r));
    } else if (name == "leader") {
      leader_ = text_buffer_;
      collecting_ = false;
    } else if (name == "controlfield") {
      tags_.push_back(tag_);
      fields_.push_back(text_buffer_);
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

  XmlReader& owner_;
  XML_Parser parser_;
  XmlRecord current_;
  bool inRecord_ = false, inDataField_ = false, collecting_ = false;
  std::string text_buffer_, tag_, field_, leader_;
  std::uint64_t fieldStart_ = 0;
  int nested_ = 0;  // records opened inside the current one
  std::vector<std::string> tags_, fields_;
};

namespace {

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

XmlReader::XmlReader() : handler_(std::make_unique<Handler>(*this)) {}

XmlReader::~XmlReader() = default;

bool XmlReader::Feed(std::string_view bytes, bool final) {
  if (!problem_.empty()) return false;
  buffer_.append(bytes);
  return handler_->Parse(bytes, final);
}

std::string_view XmlReader::Text(std::uint64_t from, std::uint64_t to) const {
  from = std::max(from, base_);
  to = std::min(to, End());
  if (from >= to) return {};
  return std::string_view(buffer_).substr(static_cast<std::size_t>(from - base_),
                                          static_cast<std::size_t>(to - from));
}

void XmlReader::Release(std::uint64_t upTo) {
  if (upTo <= base_) return;
  const auto n = static_cast<std::size_t>(std::min(upTo, End()) - base_);
  if (n * 2 < buffer_.size()) return;  // later, with more: few bytes are moved
  buffer_.erase(0, n);
  base_ += n;
}

XmlFile ReadMarcXml(std::string_view text) {
  XmlReader reader;
  XmlFile file;
  reader.Feed(text, true);
  file.problem = reader.Problem();
  file.records = std::move(reader.Ready());
  return file;
}

Splice AddXmlField(std::string_view recordText, const XmlRecord& record, std::string_view tag,
                   std::span<const Subfield> subfields, bool replace, std::string& out) {
  // Offsets in the file, from the record's start.
  auto at = [&](std::uint64_t offset) { return static_cast<std::size_t>(offset - record.offset); };
  out.assign(recordText);
  std::size_t existing = record.record.fields.size();
  for (std::size_t i = 0; i < record.record.fields.size(); ++i) {
    if (record.record.fields[i].tag == tag && record.spans[i].second > 0) {
      existing = i;
      break;
    }
  }
  if (existing != record.record.fields.size() && !replace) return Splice::kKept;
  const std::string& p = record.prefix;
  std::string element = "<" + p + "datafield tag=\"" + Escaped(tag) + "\" ind1=\" \" ind2=\" \">";
  for (const Subfield& s : subfields) {
    element += "<" + p + "subfield code=\"" + Escaped(std::string_view(&s.code, 1)) + "\">" + Escaped(s.value) + "</" +
               p + "subfield>";
  }
  element += "</" + p + "datafield>";
  std::uint64_t from = record.closeTag, to = record.closeTag;
  if (existing != record.record.fields.size()) {
    from = record.spans[existing].first;
    to = record.spans[existing].second;
  } else {
    for (std::size_t i = 0; i < record.record.fields.size(); ++i) {
      if (record.spans[i].second > 0 && record.record.fields[i].tag > tag) {
        from = to = record.spans[i].first;
        break;
      }
    }
  }
  out.assign(recordText.substr(0, at(from)));
  out += element;
  out += recordText.substr(at(to));
  return existing != record.record.fields.size() ? Splice::kReplaced : Splice::kAdded;
}

}  // namespace shelfkey::marc
