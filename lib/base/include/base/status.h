// The one error type of the libraries: what went wrong, a message for the
// user that names the thing concerned, and, where the call says so, where in
// its input the problem shows. Libraries return it and never print; the
// programs decide how a Status reaches the user and what exit status it gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace shelfkey {

class Status {
 public:
  enum class Code {
    kOk,
    kInvalidArgument,  // the caller's request cannot be carried out as asked
    kNotFound,         // a file or an entry is not there (or cannot be opened)
    kDamaged,          // data breaks the rules of its format
    kIoError,          // reading or writing failed (a full disk, a broken pipe)
    kCantCreate,       // an output file cannot be made or replaced
    kUnsupported,      // valid data of a kind or version that this build does not handle
    kUnavailable,      // a service (a catalogue server) cannot be reached or refuses
  };

  Status() = default;
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  static Status Ok() { return {}; }
  static Status InvalidArgument(std::string message) { return {Code::kInvalidArgument, std::move(message)}; }
  static Status NotFound(std::string message) { return {Code::kNotFound, std::move(message)}; }
  static Status Damaged(std::string message) { return {Code::kDamaged, std::move(message)}; }
  static Status IoError(std::string message) { return {Code::kIoError, std::move(message)}; }
  static Status CantCreate(std::string message) { return {Code::kCantCreate, std::move(message)}; }
  static Status Unsupported(std::string message) { return {Code::kUnsupported, std::move(message)}; }
  static Status Unavailable(std::string message) { return {Code::kUnavailable, std::move(message)}; }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

  // Where the problem shows, in the unit that the call names: a byte
  // offset, a line number, an entry's index.
  std::optional<std::uint64_t> where() const { return where_; }
  Status& At(std::uint64_t where) {
    where_ = where;
    return *this;
  }
  // The system's error number behind a failed system call, or 0.
  int systemError() const { return systemError_; }
  Status& WithSystemError(int error) {
    systemError_ = error;
    return *this;
  }

 private:
  Code code_ = Code::kOk;
  std::string message_;
  std::optional<std::uint64_t> where_;
  int systemError_ = 0;
};

}  // namespace shelfkey
