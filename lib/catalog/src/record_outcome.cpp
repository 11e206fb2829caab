#include "catalog/record_outcome.h"

#include <iterator>

#include "call_number_composer.h"
#include "catalog/work_mark.h"

namespace shelfkey::catalog {

const char* StatusName(RecordStatus status) {
  // By RecordStatus, in its order.
  constexpr const char* kNames[] = {"ok", "unreadable", "no-heading", "no-latin-letter", "bad-text", "no-class",
                                     "no-room", "bad-entry", "not-written"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(RecordStatus::kNotWritten) + 1);
  const auto at = static_cast<std::size_t>(status);
  return at < std::size(kNames) ? kNames[at] : "?";
}

void RecordOutcome::Clear() {
  for (std::string* text : {&file, &control, &tag, &heading, &key, &cutter, &callNumber, &classPart, &itemPart, &title,
                             &date, &basis, &message}) {
    text->clear();
  }
  record = offset = 0;
  status = RecordStatus::kOk;
}

void RecordOutcome::Say(const std::string& more) {
  if (more.empty()) return;
  if (!message.empty()) message += "; ";
  message += more;
}

RecordCataloguer::RecordCataloguer(const DecodedTable* table, CutterTable cutterTable, CataloguingOptions options)
    : computer_(Encoding::kUtf8, table, cutterTable),
      cutterTable_(cutterTable),
      options_(std::move(options)),
      workMarks_(std::make_unique<WorkMarks>()) {}

RecordCataloguer::~RecordCataloguer() = default;

void RecordCataloguer::Catalogue(const marc::Record& record, marc::Charset charset, RecordOutcome& out) {
  for (const std::string& w : record.warnings) out.Say(w);
  if (const marc::Field* control = record.Find("001")) out.control.assign(control->data);
  // Dewey call numbers have work marks, and a call number fitted to a shelf
  // list goes by its title.
  const marc::Heading heading =
      marc::ChooseHeading(record, charset, decoder_, options_.heading, options_.workMark || options_.callNumber);
  for (const std::string& w : heading.warnings) out.Say(w);
  out.tag = heading.tag;
  out.heading = heading.text;
  if (!heading.damaged.empty()) {
    out.status = RecordStatus::kBadEntry;
    out.Say(heading.damaged);
    return;
  }
  if (heading.tag.empty()) {
    out.status = RecordStatus::kNoHeading;
    out.Say(options_.heading ? "the record has no " + options_.heading->tag + " $" + std::string(1, options_.heading->code)
                             : std::string("the record has no 100, 110, 111, 130 or 245 $a"));
    return;
  }
  if (heading.text.find('\0') != std::string::npos) {
    // The engine reads a heading up to its first NUL: the rest would be lost.
    out.status = RecordStatus::kBadText;
    out.Say("the heading holds a NUL byte");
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
  if (options_.workMark && !heading.title.empty()) {
    if (const char mark = WorkMark(heading.title)) out.cutter += mark;
  }
  out.status = RecordStatus::kOk;
  if (options_.callNumber) ComposeCallNumber(record, charset, heading.title, out);
}

void RecordCataloguer::ComposeCallNumber(const marc::Record& record, marc::Charset charset,
                                         const std::string& title, RecordOutcome& out) {
  const callnumber::Classification scheme = ClassificationOf(cutterTable_);
  std::string classPart;
  if (shelfkey::Status found = RecordClass(record, scheme, charset, decoder_, classPart); !found.ok()) {
    out.status = RecordStatus::kNoClass;
    out.Say(found.message());
    return;
  }
  std::string workMark;
  if (scheme == callnumber::Classification::kDewey) {
    bool allTaken = false;
    workMark = workMarks_->Assign(classPart, out.cutter, title, allTaken);
    if (allTaken) out.Say("every work mark of this title is another title's under " + out.cutter + ": " + workMark);
  }
  std::string date;
  if (options_.date) {
    if (auto year = RecordDate(record)) {
      date = *year;
    } else {
      out.Say("no date in 264, 260 or 008");
    }
  }
  const ComposedCallNumber composed = Compose(scheme, classPart, out.cutter, workMark, date);
  out.title = title;
  out.date = date;
  out.callNumber = composed.whole;
  out.classPart = composed.classPart;
  out.itemPart = composed.itemPart;
}

}  // namespace shelfkey::catalog
