#include "catalog/record_outcome.h"

#include <iterator>

#include "catalog/work_mark.h"

namespace shelfkey::catalog {

const char* StatusName(RecordStatus status) {
  // By RecordStatus, in its order.
  constexpr const char* kNames[] = {"ok", "unreadable", "no-heading", "no-latin-letter", "bad-text"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(RecordStatus::kBadText) + 1);
  const auto at = static_cast<std::size_t>(status);
  return at < std::size(kNames) ? kNames[at] : "?";
}

void RecordOutcome::Clear() {
  for (std::string* text : {&file, &control, &tag, &heading, &key, &cutter, &message}) text->clear();
  record = offset = 0;
  status = RecordStatus::kOk;
}

void RecordOutcome::Say(const std::string& more) {
  if (more.empty()) return;
  if (!message.empty()) message += "; ";
  message += more;
}

RecordCataloguer::RecordCataloguer(const DecodedTable* table, Scheme scheme,
                                   std::optional<marc::HeadingSource> source, bool workMark)
    : computer_(Encoding::kUtf8, table, scheme), source_(std::move(source)), workMark_(workMark) {}

void RecordCataloguer::Catalogue(const marc::Record& record, marc::Charset charset, RecordOutcome& out) {
  for (const std::string& w : record.warnings) out.Say(w);
  if (const marc::Field* control = record.Find("001")) out.control.assign(control->data);
  const marc::Heading heading = marc::ChooseHeading(record, charset, decoder_, source_, workMark_);
  for (const std::string& w : heading.warnings) out.Say(w);
  out.tag = heading.tag;
  out.heading = heading.text;
  if (heading.tag.empty()) {
    out.status = RecordStatus::kNoHeading;
    out.Say(source_ ? "the record has no " + source_->tag + " $" + std::string(1, source_->code)
                    : std::string("the record has no 100, 110, 111, 130 or 245 $a"));
    return;
  }
  const HeadingComputer::Result computed = computer_.Compute(heading.text.c_str(), heading.text.size());
  out.key.assign(computed.key, computed.keyLength);
  if (heading.invalid > 0 || computed.invalid > 0) {
    out.status = RecordStatus::kBadText;
    out.Say(decoder_.Failure().empty() ? "the heading holds bytes that cannot be decoded" : decoder_.Failure());
    return;
  }
  if (!computed.fileable) {
    out.key.clear();  // the engine's key of nothing to file under says nothing
    out.status = RecordStatus::kNoLatinLetter;
    out.Say("the heading holds no Latin letter or digit");
    return;
  }
  out.cutter.assign(computed.cutter, computed.cutterLength);
  if (workMark_ && !heading.title.empty()) {
    if (const char mark = WorkMark(heading.title)) out.cutter += mark;
  }
  out.status = RecordStatus::kOk;
}

}  // namespace shelfkey::catalog
