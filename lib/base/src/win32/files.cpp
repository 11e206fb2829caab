// Reading whole files and replacing files safely on Windows, with the
// guarantees of the POSIX side: a temporary file beside the target, written
// and flushed to the disk, then put in the target's place (ReplaceFileW,
// which keeps the target's attributes and security, else MoveFileExW with
// write-through), so that readers see the old file or the new one whole.
// Device names (NUL, CON, COM1 ...), folders and read-only files are refused.
#include "base/files.h"

#include <windows.h>
#undef ReplaceFile  // ours, not the macro for ReplaceFileW

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "base/wide.h"
#include "../files_platform.h"

namespace shelfkey::files {
namespace {

// The system's text for an error, without its closing full stop and line end.
std::string Reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : L"error " + std::to_wstring(error);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' ||
                              message.back() == L' ')) {
    message.pop_back();
  }
  return Narrow(message);
}

Status CantCreate(const std::string& message, DWORD error) {
  return Status::CantCreate(message + Reason(error)).WithSystemError(static_cast<int>(error));
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string NameOf(const std::string& path) {
  const std::size_t sep = LastSeparator(path);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// NUL, CON, PRN, AUX, COM1-9 and LPT1-9, in any case and with any
// extension, name a device in every folder.
bool IsDeviceName(const std::string& path) {
  std::string name = NameOf(path);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX" || name == "CONIN$" || name == "CONOUT$") {
    return true;
  }
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
}

// Temporary files are hidden and carry a marker that no user file is likely
// to have, so that cleaning up never touches anything else.
std::string TempPrefix(const std::string& name) { return "." + name + ".tmp."; }

// A temporary file left by a writer that was killed: older than this, and
// deletable (a writer holds its file open without sharing).
constexpr ULONGLONG kStaleTicks = 2ULL * 10000000ULL;  // 2 s in 100 ns units

void RemoveStaleTemps(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW found;
  const std::wstring pattern = Widen(folder + "\\" + TempPrefix(name) + "*");
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime;
  GetSystemTimeAsFileTime(&nowTime);
  const ULONGLONG now = (static_cast<ULONGLONG>(nowTime.dwHighDateTime) << 32) | nowTime.dwLowDateTime;
  do {
    const std::wstring entry = found.cFileName;
    if (entry.size() != Widen(TempPrefix(name)).size() + 6 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      continue;
    }
    const ULONGLONG written = (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                              found.ftLastWriteTime.dwLowDateTime;
    if (now - written >= kStaleTicks) DeleteFileW(Widen(folder + "\\").append(entry).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The temporary files of replacements under way, for a console control
// handler to remove.
constexpr int kPendingSlots = 8;
wchar_t pendingPaths[kPendingSlots][1024];
std::atomic<int> pendingUsed[kPendingSlots];

int Remember(const std::wstring& path) {
  if (path.size() >= 1024) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingUsed[i].load() == 0) {
      std::wmemcpy(pendingPaths[i], path.c_str(), path.size() + 1);
      pendingUsed[i].store(1);
      return i;
    }
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0) pendingUsed[slot].store(0);
}

bool WriteAll(HANDLE file, std::string_view bytes, DWORD& error) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) {
      error = GetLastError();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}


}  // namespace

int RemovePendingTemporaries() noexcept {
  int removed = 0;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingUsed[i].exchange(0) != 0 && DeleteFileW(pendingPaths[i])) ++removed;
  }
  return removed;
}

std::string FolderOf(const std::string& path) {
  const std::size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return ".";
  return sep == 0 || (sep == 2 && path[1] == ':') ? path.substr(0, sep + 1) : path.substr(0, sep);
}

std::string FollowLinks(const std::string& path) { return path; }  // the system follows links itself

namespace platform {

std::FILE* OpenForReading(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return nullptr;
  }
  return _wfopen(wide.c_str(), L"rb");
}

bool IsFolder(std::FILE*, const std::string&) { return false; }  // a folder does not open

std::uint64_t RegularFileSize(std::FILE* file) {
  struct _stat64 st {};
  if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool MayWrite(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

Status RewriteInPlace(const std::string& target, const std::string& shown, std::string_view bytes) {
  HANDLE file = CreateFileW(Widen(target).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return CantCreate("cannot replace '" + shown + "': ", GetLastError());
  DWORD error = 0;
  bool ok = WriteAll(file, bytes, error) && SetEndOfFile(file) && FlushFileBuffers(file);
  if (!ok && error == 0) error = GetLastError();
  CloseHandle(file);
  if (!ok) return CantCreate("cannot write '" + shown + "': ", error);
  return Status::Ok();
}

}  // namespace platform

namespace {

// A file's identity: its volume's serial number and its index on the volume
// (the C runtime's st_ino is 0 on Windows).
bool Identity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info) != 0;
}

bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool got = Identity(file, info);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return got;
}

}  // namespace

bool IsSameFile(const std::string& a, std::FILE* stream, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia {}, ib {};
  const bool gotA = a == "-" ? Identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), ia)
                             : IdentityOf(a, ia);
  return gotA && IdentityOf(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  if (handle_ != nullptr) {
    CloseHandle(static_cast<HANDLE>(handle_));
    DeleteFileW(Widen(temp_).c_str());
    Forget(slot_);
  }
}

Status FileReplacement::Begin() {
  target_ = path_;
  if (IsDeviceName(path_)) {
    return Status::CantCreate("'" + path_ + "' names a device, not a file: nothing is written to it");
  }
  const DWORD attributes = GetFileAttributesW(Widen(target_).c_str());
  exists_ = attributes != INVALID_FILE_ATTRIBUTES;
  attributes_ = exists_ ? attributes : 0;
  if (exists_ && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Status::CantCreate("'" + path_ + "' is a folder, not a regular file: it is left as it is");
  }
  if (exists_ && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return Status::CantCreate("cannot replace '" + path_ + "': it is read-only, and is left as it is");
  }
  const std::string folder = FolderOf(target_);
  const std::string name = NameOf(target_);
  RemoveStaleTemps(folder, name);
  // A name that cannot be guessed, made only if nothing has it.
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  ULONGLONG seed = GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 20) ^
                   reinterpret_cast<ULONGLONG>(this);
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    temp_ = (folder == "." ? std::string() : folder + "\\") + TempPrefix(name) + suffix;
    // Not shared while it is written: nobody takes it for a stale one.
    HANDLE file = CreateFileW(Widen(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      slot_ = Remember(Widen(temp_));
      return Status::Ok();
    }
    error = GetLastError();
  }
  noTemporary_ = true;
  return CantCreate(Verb(), error);
}

bool FileReplacement::Write(std::string_view bytes) {
  if (handle_ == nullptr || error_ != 0) return false;
  DWORD error = 0;
  if (!WriteAll(static_cast<HANDLE>(handle_), bytes, error)) error_ = static_cast<int>(error);
  return error_ == 0;
}

Status FileReplacement::Commit() {
  if (handle_ == nullptr) return Status::CantCreate(Verb() + "it was not begun");
  HANDLE file = static_cast<HANDLE>(handle_);
  if (error_ == 0 && !FlushFileBuffers(file)) error_ = static_cast<int>(GetLastError());
  CloseHandle(file);
  handle_ = nullptr;
  const std::wstring temp = Widen(temp_), target = Widen(target_);
  if (error_ != 0) {
    DeleteFileW(temp.c_str());
    Forget(slot_);
    // A full disk or a failing device: an input/output error, not a file that cannot be made.
    return Status::IoError("cannot write '" + path_ + "': " + Reason(static_cast<DWORD>(error_)))
        .WithSystemError(error_);
  }
  bool placed = exists_ && ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                        nullptr, nullptr);
  if (!placed) {
    placed = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!placed) {
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    Forget(slot_);
    return CantCreate(Verb(), error);
  }
  Forget(slot_);
  // Hidden, system, archive ...: as the file had them (MoveFileExW, and some
  // systems' ReplaceFileW, give the new file its own).
  if (exists_) SetFileAttributesW(target.c_str(), attributes_ == 0 ? FILE_ATTRIBUTE_NORMAL : attributes_);
  return Status::Ok();
}

std::string FileReplacement::Verb() const {
  return (exists_ ? "cannot replace '" : "cannot create '") + path_ + "': ";
}

std::FILE* ScratchFile() {
  // The C runtime's tmpfile() writes to the root of the current drive, which
  // an ordinary user may not: the user's temporary folder instead.
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"shk", 0, name) == 0) {
    errno = EACCES;
    return nullptr;
  }
  // T: kept in memory where it can be; D: removed when closed.
  std::FILE* file = _wfopen(name, L"w+bTD");
  if (file == nullptr) DeleteFileW(name);
  return file;
}

}  // namespace shelfkey::files
