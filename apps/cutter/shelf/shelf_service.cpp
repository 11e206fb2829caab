#include "shelf_service.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "callnumber/call_number.h"
#include "callnumber/rules.h"
#include "shelflist/fit.h"
#include "shelflist/shelf_list.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"

namespace cutter::shelf {
namespace shelflist = shelfkey::shelflist;
namespace callnumber = shelfkey::callnumber;
using platform::ShelfAnswer;
using platform::ShelfQuery;
using platform::ShelfRow;

namespace {

// A file's size and time of change, to tell when it must be read again.
bool FileStamp(const std::string& path, std::uint64_t& size, std::time_t& modified) {
  std::error_code error;
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  const auto bytes = std::filesystem::file_size(p, error);
  if (error) return false;
  const auto time = std::filesystem::last_write_time(p, error);
  if (error) return false;
  size = bytes;
  modified = static_cast<std::time_t>(time.time_since_epoch().count());
  return true;
}

std::string BasisText(shelflist::Basis basis) {
  switch (basis) {
    case shelflist::Basis::kTable:
      return "The table's number: it files in its place and nobody holds it.";
    case shelflist::Basis::kFitted:
      return "The table's number is taken or out of place: this one fits between its neighbours.";
    case shelflist::Basis::kAuthor:
      return "Beside the author's other works.";
    case shelflist::Basis::kEdition:
      return "Another edition of a work on the shelf.";
  }
  return {};
}

}  // namespace

ShelfAnswerer::ShelfAnswerer(ShelfOptions options) : options_(options) {}
ShelfAnswerer::~ShelfAnswerer() = default;

void ShelfAnswerer::Forget() {
  shelf_.reset();
  source_.clear();
}

shelfkey::Status ShelfAnswerer::Open(const std::string& source) {
  const bool catalogue = shelflist::IsCatalogue(source);
  std::uint64_t size = 0;
  std::time_t modified = 0;
  const bool stamped = !catalogue && FileStamp(source, size, modified);
  if (shelf_ != nullptr && source == source_) {
    // A store sees its own changes; a file read at once is read again once
    // it has changed.
    if (shelf_->FollowsItsSource()) return shelfkey::Status::Ok();
    if (stamped && size == size_ && modified == modified_) return shelfkey::Status::Ok();
  }
  Forget();
  shelflist::SourceOptions options;
  options.scheme = lc_ ? callnumber::Classification::kLc : callnumber::Classification::kDewey;
  shelflist::CatalogueOptions catalogueOptions;
  catalogueOptions.timeoutSeconds = options_.timeoutSeconds;
  std::unique_ptr<shelflist::ShelfList> opened;
  if (shelfkey::Status s = shelflist::OpenShelfList(source, nullptr, options, catalogueOptions, opened); !s.ok()) {
    return s;
  }
  shelf_ = std::move(opened);
  source_ = source;
  size_ = size;
  modified_ = modified;
  return shelfkey::Status::Ok();
}

ShelfAnswer ShelfAnswerer::Answer(const ShelfQuery& query) {
  ShelfAnswer answer;
  answer.serial = query.serial;
  const callnumber::Classification scheme =
      query.lc ? callnumber::Classification::kLc : callnumber::Classification::kDewey;
  if (shelfkey::Status s = shelflist::CheckClass(query.classText, scheme); !s.ok()) {
    // The table chooses the scheme: say which a class of the other takes.
    answer.message =
        s.message() +
        (query.lc ? "; a Dewey class takes a four-figure table" : "; an LC class takes the LC Cutter Table") + ".";
    return answer;
  }
  if (query.tableCutter.empty()) {
    answer.message = "The table gives no number for this heading.";
    return answer;
  }
  // A file is read for the scheme that is asked; read again when it changes.
  if (query.lc != lc_) {
    lc_ = query.lc;
    Forget();
  }
  shelflist::MemoryShelfList none;
  shelflist::ShelfList* shelf = &none;
  std::string trouble;
  if (!query.source.empty()) {
    if (shelfkey::Status opened = Open(query.source); !opened.ok()) {
      trouble = "The shelf list cannot be used: " + opened.message();
    } else {
      // The fit and its neighbours see one state of the list.
      if (shelfkey::Status held = shelf_->BeginReading(); held.ok()) {
        shelf = shelf_.get();
      } else {
        trouble = "The shelf list cannot be read: " + held.message();
        Forget();
      }
    }
  }

  shelflist::FitRequest request;
  request.scheme = scheme;
  request.classText = query.classText;
  request.heading = query.heading;
  request.title = query.title;
  request.tableCutter = query.tableCutter;
  shelflist::FitResult result;
  shelflist::Surroundings around;
  shelfkey::Status fitted = shelflist::Fit(*shelf, request, result);
  if (fitted.ok() && shelf != &none) fitted = shelflist::Around(*shelf, request, result, options_.neighbours, around);
  if (!fitted.ok() && fitted.code() != shelfkey::Status::Code::kInvalidArgument && shelf != &none) {
    // The shelf list failed (a catalogue that did not answer, a damaged
    // store): the table's number alone, and why.
    trouble = "The shelf list did not answer: " + fitted.message();
    Forget();
    shelf = &none;
    fitted = shelflist::Fit(none, request, result);
  }
  if (shelf != &none) shelf->EndReading();  // writers may go on
  if (!fitted.ok()) {
    answer.message = fitted.message();
    return answer;
  }

  answer.callNumber = result.callNumber;
  answer.basis = shelflist::BasisName(result.basis);
  if (!trouble.empty()) {
    answer.message = trouble;
  } else if (query.source.empty()) {
    answer.message = "No shelf list is open: this is the table's number alone.";
  } else {
    answer.message = BasisText(result.basis);
    for (const std::string& note : result.notes) answer.message += " " + note;
  }
  if (shelf == &none) return answer;  // nothing of the library's to show

  const shelflist::NeighbourMarker marker(request, result);
  auto row = [&](const shelflist::ShelfEntry& e) {
    ShelfRow r;
    r.callNumber = e.callNumber;
    r.heading = e.heading;
    r.title = e.title;
    switch (marker.Of(e)) {
      case shelflist::NeighbourKind::kAuthor:
        r.mark = ShelfRow::Mark::kAuthor;
        break;
      case shelflist::NeighbourKind::kHoldsTableNumber:
        r.mark = ShelfRow::Mark::kTaken;
        break;
      case shelflist::NeighbourKind::kOther:
        break;
    }
    return r;
  };
  for (const shelflist::ShelfEntry& e : around.before) answer.rows.push_back(row(e));
  answer.rows.push_back({ShelfRow::Mark::kProposal, result.callNumber, query.heading, query.title});
  for (const shelflist::ShelfEntry& e : around.after) answer.rows.push_back(row(e));
  return answer;
}

struct ShelfService::State {
  UiPoster post;
  ShelfAnswerer answerer;
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<std::pair<ShelfQuery, std::function<void(const ShelfAnswer&)>>> pending;
  bool stopping = false;
  bool askingCatalogue = false;
  std::thread worker;

  State(UiPoster p, ShelfOptions options) : post(std::move(p)), answerer(options) {}

  static void Run(const std::shared_ptr<State>& self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      self->wake.wait(lock, [&] { return self->stopping || self->pending.has_value(); });
      if (self->stopping) return;
      auto [query, reply] = std::move(*self->pending);
      self->pending.reset();
      self->askingCatalogue = shelflist::IsCatalogue(query.source);
      lock.unlock();
      ShelfAnswer answer = self->answerer.Answer(query);
      lock.lock();
      self->askingCatalogue = false;
      // Posted under the lock: once the service is gone nothing more is.
      if (!self->stopping && !self->pending) {
        self->post([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
      }
    }
  }
};

ShelfService::ShelfService(UiPoster post, ShelfOptions options)
    : state_(std::make_shared<State>(std::move(post), options)) {
  state_->worker = std::thread([state = state_] { State::Run(state); });
}

ShelfService::~ShelfService() {
  bool wait = true;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->pending.reset();
    wait = !state_->askingCatalogue;
  }
  state_->wake.notify_all();
  // The thread holds the state: a catalogue left asking ends on its own.
  if (wait) {
    state_->worker.join();
  } else {
    state_->worker.detach();
  }
}

void ShelfService::Ask(const ShelfQuery& query, std::function<void(const ShelfAnswer&)> answer) {
  {
    std::lock_guard lock(state_->mutex);
    state_->pending.emplace(query, std::move(answer));
  }
  state_->wake.notify_one();
}

}  // namespace cutter::shelf
