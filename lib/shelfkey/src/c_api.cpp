// The API for new hosts: UTF-8 headings, the caller's buffer and its size,
// status codes, nothing static that a call writes, no exception that leaves.
#include <cstring>
#include <new>
#include <string_view>

#include "shelfkey.h"
#include "shelfkey/cutter_number.h"
#include "shelfkey/filing_key.h"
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

int Cutter(int scheme, const char* tableFile, const char* heading, char* out, std::size_t capacity) {
  using shelfkey::Table;
  if (out == nullptr || heading == nullptr) return SHELFKEY_BAD_ARGUMENT;
  Table table;
  switch (scheme) {
    case SHELFKEY_SCHEME_CUTTER:
      table = Table::Cut4Fig;
      break;
    case SHELFKEY_SCHEME_SANBORN:
      table = Table::Cs4Fig;
      break;
    default:
      return SHELFKEY_UNKNOWN_SCHEME;
  }
  if (tableFile == nullptr) return SHELFKEY_BAD_ARGUMENT;

  // The heading in the engine's single-byte form: ASCII as it is.
  const std::string_view text(heading);
  cutter::text::EngineText converted;
  const char* engine = heading;
  if (!IsAscii(text)) {
    converted = cutter::text::ToEngineBytes(text);
    if (converted.invalidSequences > 0) return SHELFKEY_BAD_ARGUMENT;
    engine = converted.bytes.c_str();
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
  const std::size_t n = std::strlen(number);
  if (n >= capacity) return SHELFKEY_BUFFER_TOO_SMALL;
  std::memcpy(out, number, n + 1);
  return static_cast<int>(n);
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
    default:
      return "unknown status";
  }
}
