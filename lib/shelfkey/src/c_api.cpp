// The API for new hosts: UTF-8 headings, the caller's buffer and its size,
// status codes, nothing static that a call writes, no exception that leaves.
#include <cstring>
#include <new>
#include <string_view>

#include "shelfkey.h"
#include "shelfkey/cutter_number.h"
#include "shelfkey/filing_key.h"
#include "shelfkey/lc_cutter.h"
#include "text/engine_text.h"

#ifndef SHELFKEY_VERSION
#error "SHELFKEY_VERSION must be defined by the build"
#endif

namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Copies a number into the caller's buffer, or says that it does not fit.
int CopyToCaller(std::string_view number, char* out, std::size_t capacity) {
  if (number.size() >= capacity) return SHELFKEY_BUFFER_TOO_SMALL;
  std::memcpy(out, number.data(), number.size());
  out[number.size()] = '\0';
  return static_cast<int>(number.size());
}

int Cutter(int scheme, const char* tableFile, const char* heading, char* out, std::size_t capacity) {
  using shelfkey::Table;
  if (out == nullptr || heading == nullptr) return SHELFKEY_BAD_ARGUMENT;
  Table table = Table::Cut4Fig;
  switch (scheme) {
    case SHELFKEY_SCHEME_CUTTER:
      table = Table::Cut4Fig;
      break;
    case SHELFKEY_SCHEME_SANBORN:
      table = Table::Cs4Fig;
      break;
    case SHELFKEY_SCHEME_LC:
      break;
    default:
      return SHELFKEY_UNKNOWN_SCHEME;
  }
  if (tableFile == nullptr && scheme != SHELFKEY_SCHEME_LC) return SHELFKEY_BAD_ARGUMENT;

  // The heading in the engine's single-byte form: ASCII as it is.
  const std::string_view text(heading);
  shelfkey::text::EngineText converted;
  const char* engine = heading;
  if (!IsAscii(text)) {
    converted = shelfkey::text::ToEngineBytes(text);
    if (converted.invalidSequences > 0) return SHELFKEY_BAD_ARGUMENT;
    engine = converted.bytes.c_str();
  }
  if (scheme == SHELFKEY_SCHEME_LC) {
    const std::string cutter = shelfkey::lc::Cutter(shelfkey::lc::FilingForm(engine));
    if (cutter.empty()) return SHELFKEY_NOTHING_TO_FILE;
    return CopyToCaller(cutter, out, capacity);
  }
  shelfkey::FilingKey key;
  shelfkey::MakeFilingKey(engine, key);
  char number[shelfkey::kCutterNumberSize];
  switch (shelfkey::LookupCutterNumber(table, key, tableFile, number)) {
    case shelfkey::LookupOutcome::kNotFound:
      return SHELFKEY_TABLE_NOT_FOUND;
    case shelfkey::LookupOutcome::kDamaged:
      return SHELFKEY_TABLE_DAMAGED;
    case shelfkey::LookupOutcome::kFound:
      break;
  }
  return CopyToCaller(number, out, capacity);
}

}  // namespace

extern "C" int SHELFKEY_CALL shelfkey_cutter(int scheme, const char* table_file, const char* heading_utf8,
                                             char* out, size_t capacity) {
  if (out != nullptr && capacity > 0) out[0] = '\0';
  try {
    return Cutter(scheme, table_file, heading_utf8, out, capacity);
  } catch (const std::bad_alloc&) {
    return SHELFKEY_INTERNAL_ERROR;
  } catch (...) {
    return SHELFKEY_INTERNAL_ERROR;
  }
}

extern "C" const char* SHELFKEY_CALL shelfkey_version(void) { return SHELFKEY_VERSION; }

extern "C" const char* SHELFKEY_CALL shelfkey_status_text(int status) {
  if (status >= 0) return "the Cutter number was written";
  switch (status) {
    case SHELFKEY_TABLE_NOT_FOUND:
      return "the table index file cannot be opened";
    case SHELFKEY_TABLE_DAMAGED:
      return "the table index file is damaged";
    case SHELFKEY_BUFFER_TOO_SMALL:
      return "the output buffer is too small";
    case SHELFKEY_BAD_ARGUMENT:
      return "a null pointer, or a heading that is not UTF-8";
    case SHELFKEY_UNKNOWN_SCHEME:
      return "unknown scheme";
    case SHELFKEY_INTERNAL_ERROR:
      return "the library could not finish (out of memory)";
    case SHELFKEY_NOTHING_TO_FILE:
      return "the heading has no letter or digit to file under";
    default:
      return "unknown status";
  }
}
