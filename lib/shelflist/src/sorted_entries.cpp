#include "shelflist/sorted_entries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <queue>
#include <string>

#include "base/files.h"

namespace shelfkey::shelflist {
namespace {

bool Before(const ShelfEntry& a, const ShelfEntry& b) { return a.sortKey < b.sortKey; }

void Put(std::string& out, const std::string& text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out += text;
}

// One set-aside batch, read back an entry at a time.
class Run {
 public:
  Run(std::FILE* file, std::uint64_t count) : file_(file), left_(count) {}

  // The next entry into e; false at the run's end or on a read error
  // (failed then set).
  bool Next(ShelfEntry& e, bool& failed) {
    if (left_ == 0) return false;
    --left_;
    std::uint8_t scheme = 0;
    bool ok = std::fread(&scheme, 1, 1, file_) == 1;
    e.scheme = scheme == 1 ? callnumber::Scheme::kDewey : callnumber::Scheme::kLc;
    for (std::string* field : {&e.callNumber, &e.sortKey, &e.classPart, &e.cutter, &e.heading, &e.headingKey,
                               &e.title, &e.titleKey}) {
      std::uint32_t size = 0;
      ok = ok && std::fread(&size, sizeof size, 1, file_) == 1;
      if (!ok) break;
      field->resize(size);
      ok = size == 0 || std::fread(field->data(), 1, size, file_) == size;
    }
    if (!ok) failed = true;
    return ok;
  }

 private:
  std::FILE* file_;
  std::uint64_t left_;
};

}  // namespace

SortedEntries::~SortedEntries() {
  for (auto& run : runs_) std::fclose(run.first);
}

cutter::Status SortedEntries::Add(ShelfEntry entry) {
  memory_.push_back(std::move(entry));
  if (memory_.size() >= batch_) return SetAside();
  return cutter::Status::Ok();
}

cutter::Status SortedEntries::SetAside() {
  std::FILE* file = cutter::files::ScratchFile();
  if (file == nullptr) {
    return cutter::Status::IoError(std::string("cannot make a temporary file to sort the call numbers in: ") +
                                   std::strerror(errno));
  }
  runs_.emplace_back(file, memory_.size());
  // The order sorted rather than the entries: far less to move about.
  std::vector<std::uint32_t> order(memory_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return memory_[a].sortKey < memory_[b].sortKey; });
  std::string out;
  for (const std::uint32_t i : order) {
    const ShelfEntry& e = memory_[i];
    out.clear();
    out += static_cast<char>(e.scheme == callnumber::Scheme::kDewey ? 1 : 0);
    for (const std::string* field : {&e.callNumber, &e.sortKey, &e.classPart, &e.cutter, &e.heading, &e.headingKey,
                                     &e.title, &e.titleKey}) {
      Put(out, *field);
    }
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
      return cutter::Status::IoError(std::string("cannot write the temporary file that the call numbers are sorted "
                                                 "in: ") +
                                     std::strerror(errno));
    }
  }
  memory_.clear();
  return cutter::Status::Ok();
}

cutter::Status SortedEntries::TakeAll(const Take& take) {
  if (runs_.empty()) {
    // All of them at hand: sorted where they are.
    std::stable_sort(memory_.begin(), memory_.end(), Before);
    cutter::Status s = memory_.empty() ? cutter::Status::Ok() : take(memory_);
    memory_.clear();
    return s;
  }
  if (!memory_.empty()) {
    if (cutter::Status s = SetAside(); !s.ok()) return s;
  }
  // The batches merged: the least key next, of the earliest batch at a tie.
  std::vector<Run> runs;
  std::vector<ShelfEntry> heads(runs_.size());
  for (const auto& [file, count] : runs_) {
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
      return cutter::Status::IoError(std::string("cannot write the temporary file that the call numbers are sorted "
                                                 "in: ") +
                                     std::strerror(errno));
    }
    runs.emplace_back(file, count);
  }
  auto later = [&](std::size_t a, std::size_t b) {
    return heads[b].sortKey < heads[a].sortKey || (heads[b].sortKey == heads[a].sortKey && b < a);
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
  bool failed = false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].Next(heads[i], failed)) next.push(i);
  }
  std::vector<ShelfEntry> out;
  out.reserve(batch_);
  while (!next.empty() && !failed) {
    const std::size_t i = next.top();
    next.pop();
    out.push_back(std::move(heads[i]));
    if (runs[i].Next(heads[i], failed)) next.push(i);
    if (out.size() >= batch_) {
      if (cutter::Status s = take(out); !s.ok()) return s;
      out.clear();
    }
  }
  if (failed) return cutter::Status::IoError("cannot read back the temporary file that the call numbers are sorted in");
  cutter::Status s = out.empty() ? cutter::Status::Ok() : take(out);
  for (auto& run : runs_) std::fclose(run.first);
  runs_.clear();
  return s;
}

}  // namespace shelfkey::shelflist
