#include "marc/marcxml.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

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
  // delta: what turns the parser's byte index into the file's offset (the
  // parser may start further into the file); lines: the same for lines.
  Handler(XmlReader& owner, std::int64_t delta, std::int64_t lines)
      : owner_(owner), parser_(XML_ParserCreateNS(nullptr, ' ')), delta_(delta), lines_(lines) {
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Handler::Start, &Handler::End);
    XML_SetCharacterDataHandler(parser_, &Handler::Text);
    XML_SetSkippedEntityHandler(parser_, &Handler::Skipped);
    // External entities are never fetched; one that is used is said.
    XML_SetExternalEntityRefHandler(parser_, &Handler::External);
    XML_SetExternalEntityRefHandlerArg(parser_, this);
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
    owner_.Broken("line " + std::to_string(static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser_)) + lines_) +
                      ": " + XML_ErrorString(XML_GetErrorCode(parser_)),
                  inRecord_ ? current_.offset : Here());
    inRecord_ = false;  // the record that the error cut off is dropped
    return false;
  }

  // The record being read, if one is: its start.
  std::optional<std::uint64_t> RecordStart() const {
    return inRecord_ ? std::optional<std::uint64_t>(current_.offset) : std::nullopt;
  }
  // Forgets the record being read (it is passed on as a stretch).
  void DropRecord() {
    inRecord_ = inDataField_ = collecting_ = false;
    text_buffer_ = std::string();
    field_ = std::string();
    fields_.clear();
    tags_.clear();
  }

 private:
  static void XMLCALL Start(void* data, const char* name, const char** attributes) {
    static_cast<Handler*>(data)->OnStart(Local(name), attributes);
  }
  static void XMLCALL End(void* data, const char* name) { static_cast<Handler*>(data)->OnEnd(Local(name)); }
  static void XMLCALL Text(void* data, const char* text, int length) {
    auto* self = static_cast<Handler*>(data);
    // Beyond a record's largest size the text is not kept: the record goes
    // on as a stretch.
    if (self->collecting_ && self->text_buffer_.size() < kMaxRecordText) {
      self->text_buffer_.append(text, static_cast<std::size_t>(length));
    }
  }
  // An entity whose text is not read: the record's text is not all there.
  static void XMLCALL Skipped(void* data, const char* name, int parameter) {
    if (parameter == 0) static_cast<Handler*>(data)->NotRead(std::string("the entity &") + name + ";");
  }
  static int XMLCALL External(XML_Parser arg, const char* /*context*/, const char* /*base*/, const char* systemId,
                              const char* /*publicId*/) {
    reinterpret_cast<Handler*>(arg)->NotRead(std::string("the external entity '") +
                                             (systemId != nullptr ? systemId : "") + "'");
    return XML_STATUS_OK;
  }
  void NotRead(const std::string& what) {
    if (inRecord_ && current_.problem.empty()) {
      current_.problem = "line " + std::to_string(Line()) + ": " + what +
                         " is not read, so the record's text is not all there";
    }
  }

  std::int64_t Line() const { return static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser_)) + lines_; }
  std::uint64_t Here() const {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(XML_GetCurrentByteIndex(parser_)) + delta_);
  }
  std::uint64_t AfterHere() const { return Here() + static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_)); }

  void OnStart(std::string_view name, const char** attributes) {
    XmlRecord& r = current_;
    ++depth_;
    if (depth_ == 1 && name != "record" && owner_.opening_.empty()) {
      // What a parser needs to read on after a break: the prolog (its entity
      // declarations) and the root's start tag (its namespaces).
      owner_.opening_ = std::string(owner_.Text(0, AfterHere()));
      if (owner_.opening_.size() > kMaxStretch) owner_.opening_ = std::string(owner_.Text(Here(), AfterHere()));
    }
    if (name == "record" && inRecord_) {
      // The record before has no end tag: it is passed on as it stands, and
      // this one is read for itself.
      owner_.PushStretch(r.offset, Here(),
                         "line " + std::to_string(Line()) +
                             ": a record starts before the one before it ends (its end tag is missing)");
      inRecord_ = false;
    }
    if (name == "record") {
      owner_.EndSkipping(Here());
      inRecord_ = true;
      r = XmlRecord{};
      fields_.clear();  // what a record without an end tag left
      tags_.clear();
      leader_.clear();
      inDataField_ = collecting_ = false;
      r.offset = Here();
      // The start tag's name, as written: its prefix is the new field's.
      const std::string_view startTag = owner_.Text(r.offset + 1, AfterHere());
      const std::string_view tag = startTag.substr(0, startTag.find_first_of(" \t\r\n/>"));
      const std::size_t colon = tag.find(':');
      if (colon != std::string_view::npos) r.prefix = std::string(tag.substr(0, colon + 1));
      if (!owner_.sawRecord_) {
        owner_.sawRecord_ = true;
        owner_.recordPrefix_ = r.prefix;
      }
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
    --depth_;
    if (!inRecord_) return;
    XmlRecord& r = current_;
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
      owner_.lastEnd_ = r.end;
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
  std::int64_t delta_, lines_;
  XmlRecord current_;
  bool inRecord_ = false, inDataField_ = false, collecting_ = false;
  std::string text_buffer_, tag_, field_, leader_;
  std::uint64_t fieldStart_ = 0;
  int depth_ = 0;  // elements open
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

XmlReader::XmlReader() : handler_(std::make_unique<Handler>(*this, 0, 0)) {}

XmlReader::~XmlReader() = default;

bool XmlReader::Feed(std::string_view bytes, bool final) {
  buffer_.append(bytes);
  if (!broken_) handler_->Parse(bytes, final);
  while (broken_ && Resume(final)) {
  }
  if (broken_) {
    // No record starts after the break yet: what is held of the broken
    // stretch goes on in pieces, all of it at the end.
    if (final) {
      const std::string_view rest = Text(lastEnd_, End());
      if (!OnlyEndTags(rest)) PushStretch(lastEnd_, End(), brokenProblem_);
    } else if (End() - lastEnd_ > kMaxStretch) {
      PushStretch(lastEnd_, End() - kKeep, brokenProblem_);
    }
  } else if (const auto start = handler_->RecordStart(); start && End() - *start > kMaxRecordText) {
    // A record without an end in sight: passed on, and what follows it up
    // to the next record in pieces.
    handler_->DropRecord();
    skipping_ = "a record of more than " + std::to_string(kMaxRecordText) + " bytes: passed on as it is";
    PushStretch(*start, End(), skipping_);
  } else if (!skipping_.empty() && End() - lastEnd_ > kMaxStretch) {
    PushStretch(lastEnd_, End(), skipping_);
  }
  return problem_.empty();
}

void XmlReader::PushStretch(std::uint64_t from, std::uint64_t to, const std::string& problem) {
  from = std::max(from, lastEnd_);
  if (to <= from) return;
  XmlRecord stretch;
  stretch.offset = from;
  stretch.end = stretch.closeTag = to;
  stretch.problem = problem;
  ready_.push_back(std::move(stretch));
  lastEnd_ = to;
  if (problem_.empty()) problem_ = problem;
}

void XmlReader::EndSkipping(std::uint64_t at) {
  if (skipping_.empty()) return;
  PushStretch(lastEnd_, at, skipping_);
  skipping_.clear();
}

void XmlReader::Broken(std::string problem, std::uint64_t at) {
  broken_ = true;
  brokenProblem_ = "the XML is not well formed: " + problem;
  brokenAt_ = at;
  skipping_.clear();
}

bool XmlReader::OnlyEndTags(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (text.substr(at, 2) == "</") {
      const std::size_t close = text.find('>', at);
      if (close == std::string_view::npos) return false;
      at = close + 1;
    } else {
      return false;
    }
  }
  return true;
}

bool XmlReader::Resume(bool final) {
  // The next record's start tag after the break, as the file writes it.
  const std::uint64_t from = std::max({brokenAt_ + 1, lastEnd_, base_});
  const std::string_view held(buffer_);
  std::size_t found = std::string_view::npos;
  for (const std::string& name : {"<" + recordPrefix_ + "record", std::string("<record")}) {
    for (std::size_t at = held.find(name, static_cast<std::size_t>(from - base_)); at != std::string_view::npos;
         at = held.find(name, at + 1)) {
      const std::size_t after = at + name.size();
      if (after >= held.size()) break;  // its next byte is yet to come
      const char c = held[after];
      if (c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/') {
        found = std::min(found, at);
        break;
      }
    }
  }
  if (found == std::string_view::npos) return false;
  const std::uint64_t resumeAt = base_ + found;
  PushStretch(lastEnd_, resumeAt, brokenProblem_);
  broken_ = false;
  // A new parser from there, inside the root element as the file opened it,
  // so that its entities and namespaces hold.
  const std::string opening = opening_;
  std::int64_t line = 1;
  for (const char c : held.substr(0, found)) line += c == '\n' ? 1 : 0;
  std::int64_t openingLines = 0;
  for (const char c : opening) openingLines += c == '\n' ? 1 : 0;
  handler_ = std::make_unique<Handler>(*this, static_cast<std::int64_t>(resumeAt) - static_cast<std::int64_t>(opening.size()),
                                       linesBefore_ + line - 1 - openingLines);
  if (!opening.empty()) handler_->Parse(opening, false);
  handler_->Parse(held.substr(found), final);
  return true;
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
  for (std::size_t i = 0; i < n; ++i) linesBefore_ += buffer_[i] == '\n' ? 1 : 0;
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
  // Elements that an entity made stand in the file as the entity's name:
  // the new field would go outside the record, so the record stays as it is.
  if (from < record.offset || at(from) >= recordText.size() || recordText[at(from)] != '<' ||
      recordText.substr(0, 1) != "<") {
    out.assign(recordText);
    return Splice::kFromEntity;
  }
  out.assign(recordText.substr(0, at(from)));
  out += element;
  out += recordText.substr(at(to));
  return existing != record.record.fields.size() ? Splice::kReplaced : Splice::kAdded;
}

}  // namespace shelfkey::marc
